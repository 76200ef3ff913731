/*
 * Runs the full-screen editor: it asks for a name, opens or creates the document, draws the screen
 * and handles keys until ended_ is set. key_loop turns each key into a code and hands it on, and a
 * failure thrown by an operation is reported there without leaving the loop. The operations share
 * cur_line_, cursor_row_ and cursor_col_; line and row must move together, because the window's
 * top line is worked out from their difference. The cursor is just a coloured cell, so it is
 * hidden before those fields change and shown again after any redraw.
 */
#include "rir/editor.h"

#include <algorithm>
#include <new>

#include "console/box.h"
#include "console/data_files.h"
#include "console/failure.h"
#include "console/files.h"
#include "language/utilities.h"
#include "shell/input_line.h"
#include "shell/messages.h"

namespace tola::rir {

namespace {

// draw_key_bar cuts each text after three characters, key name first and label second, so a new
// text must keep that shape. Twelve characters of the label fit: F5 shows "Prep. Compil".
constexpr std::array<std::string_view, 10> key_labels = {
    "F1 Esp. Template", "F2 Canc. Template", "F3 Esp. Frase",       "F4 Canc. Frase",
    "F5 Prep. Compilaz.", "F6 Abbandona",    "F7 Ins. Direttiva",   "F8 Ins. Commento",
    "F9 Salva & Continua", "F0 Salva & Esci"};

}  // namespace

Editor::Editor(Session& session, HelpViewer help)
    : session_(session), console_(session.console()), help_(std::move(help)) {}

void Editor::run() {
  if (!enter()) return;
  draw_screen();
  key_loop();
}

// ---- entry ----

bool Editor::enter() {
  plain_colour();
  console_.screen().clear();
  try {
    menu_texts_ = load_menu_texts(data_file_path("rir.dat"));
    pairs_ = load_editor_pair_table(data_file_path("tavcomp.dat"));
  } catch (const Failure& f) {
    report_failure(f);
    return false;  // without its tables the editor cannot work
  }
  console_.screen().locate(1, 1);
  console_.write("Nome del file [.RIR]  :  ");
  std::string typed = typed_line();
  if (typed.empty()) return false;
  doc_name_ = document_file_name(typed);
  // A document kept under the doubled name (NUOVO.T.RIR, as older names were made)
  // still opens.
  if (doc_name_ != typed && doc_name_ != typed + ".RIR" && file_exists(disk_name(typed + ".RIR")))
    doc_name_ = typed + ".RIR";
  try {
    doc_ = read_document(disk_name(doc_name_));
  } catch (const Failure& f) {
    // A file that cannot be opened starts a new document under the chosen name; nothing is created
    // on disk at this point.
    if (f.context() != FailureContext::opening_file) {
      // A document that cannot be read whole (more than 4000 lines, a read error) is
      // not opened: editing a part of it and saving would lose the rest.
      report_failure(f);
      return false;
    }
    new_document();
  }
  return true;
}

void Editor::new_document() {
  console_.bell();
  console_.screen().locate(3, 1);
  console_.write(session_.message(msg::rir_library_question));
  const Key k = console_.wait_key();
  // S alone chooses a library; with any other key the document is a program.
  doc_ = (k.is('s') || k.is('S')) ? library_skeleton() : program_skeleton();
}

void run_rir_tool(Console& console, HelpViewer help) {
  Session session(console);
  Editor editor(session, std::move(help));
  editor.run();
}

// ---- the screen ----

void Editor::plain_colour() { session_.set_colour(7, 0); }

void Editor::put_text(int row, int col, std::string_view text, unsigned char attr) {
  Screen& s = console_.screen();
  // Text running past the right edge is dropped, not wrapped. The cast keeps character codes above
  // 127 positive where char is signed.
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) <= screen_cols; ++i)
    s.put(row, col + static_cast<int>(i), static_cast<unsigned char>(text[i]), attr);
}

void Editor::draw_screen() {
  plain_colour();
  console_.screen().clear();
  // The bar's colour is made current and then read back as the attribute for put_text;
  // plain_colour must follow, or later output would keep the bar's colour.
  session_.set_attribute(session_.bar_attribute());
  const auto bar = console_.screen().attribute();
  put_text(1, 1, blank_line, bar);
  put_text(1, 1, " Nome file : " + doc_name_, bar);
  put_text(1, 75, doc_.kind == DocKind::library ? "LIB" : "PRG", bar);
  write_status_line();
  draw_key_bar();
  plain_colour();
  std::string ruler;
  // A tee every second column, a cross every tenth: ─┴─┴─┴─┴─┼
  for (int col = 1; col <= screen_cols; ++col)
    ruler += col % 10 == 0 ? box::cross : col % 2 == 0 ? box::tee_up : box::horizontal;
  put_text(5, 1, ruler, plain_attribute);
  cur_line_ = 1;
  cursor_row_ = window_first_row;
  cursor_col_ = 1;
  window_redraw(1, window_first_row);
  show_cursor_cell();
  write_status_line();
}

void Editor::draw_key_bar() {
  for (int i = 0; i < 10; ++i) {
    const int row = i < 5 ? 25 : 24;
    // Five fields of 16 columns to a row, four for the key and twelve for its label. F1 to F5 lie
    // on row 25 and the rest above them: F8 (i = 7) starts at row 24, column 33.
    const int col = (i % 5) * 16 + 1;
    put_text(row, col, " " + std::string(key_labels[static_cast<std::size_t>(i)].substr(0, 3)),
             make_attribute(0, 7));
    put_text(row, col + 4, fit_to_width(key_labels[static_cast<std::size_t>(i)].substr(3), 12), make_attribute(1, 3));
  }
}

void Editor::write_status_line() {
  session_.set_attribute(session_.bar_attribute());
  const auto bar = console_.screen().attribute();
  // Blanking comes first because the template and line fields written below lie in the same
  // columns as the hint.
  if (hint_shown_) put_text(1, 28, std::string(screen_cols - 27, ' '), bar);  // the hint goes
  hint_shown_ = false;
  // An empty template name writes nothing after its label: the last text stays.
  put_text(1, 28, "   Template : " + (template_name_.empty() ? std::string() : fit_to_width(template_name_, 9)), bar);
  put_text(1, 55, "   Riga : " + number_text(cur_line_) + " " + "   ", bar);
  plain_colour();
}

void Editor::window_redraw(int first_line, int first_row) {
  // Repaints from first_row down, so an insertion can leave the rows above it alone. Rows past the
  // end of the document become blank. The cells get the plain attribute, which also wipes the
  // cursor if it stood there; callers show it again.
  int i = std::max(first_line, 1);
  for (int r = first_row; r <= window_last_row; ++r, ++i)
    put_text(r, 1, i <= doc_.line_count() ? full_line(doc_.line(i)) : blank_line, plain_attribute);
}

void Editor::show_cursor_cell() {
  console_.screen().set_cell_attribute(cursor_row_, std::clamp(cursor_col_, 1, screen_cols), cursor_attribute);
}

void Editor::hide_cursor_cell() {
  // Works on the position held now: called after the fields had changed, it would leave the old
  // cell highlighted.
  console_.screen().set_cell_attribute(cursor_row_, std::clamp(cursor_col_, 1, screen_cols), plain_attribute);
}

void Editor::clear_message_area() {
  plain_colour();
  // Rows 2 to 4 lie between the bar on row 1 and the ruler on row 5, and hold the prompts and
  // reports.
  for (int r = 2; r <= 4; ++r) put_text(r, 1, blank_line, plain_attribute);
}

// ---- the key loop ----

void Editor::key_loop() {
  write_status_line();
  while (!ended_) {
    const Key k = console_.wait_key();
    bool control = false;
    int code = k.code;
    if (!k.extended) {
      // Esc twice leaves as Ctrl+Q does; the other characters are not acted on.
      const bool twice = esc_prefix_ && k.is(key::esc);
      // The prefix lasts for one key: another character clears it, and so does the second Esc, so
      // that the next Esc begins a new pair.
      esc_prefix_ = k.is(key::esc) && !twice;
      if (twice) code = 17;  // Ctrl+Q
      if (!is_control_key(code)) continue;
      control = true;
    } else if (esc_prefix_) {
      // For terminals that send no Shift+F-keys: Esc, then F1, F2 or F10.
      if (code == key::fn(1)) code = key::shift_f1;
      else if (code == key::fn(2)) code = key::shift_f2;
      else if (code == key::f10) code = key::shift_f10;
      // Cleared after whatever extended key came, so Esc followed by F5 is plain F5.
      esc_prefix_ = false;
    }
    bool acted = false;
    try {
      acted = control ? act_on_control(code) : act_recorded(code);
    } catch (const Failure& f) {
      report_failure(f);
      // The operation may have moved the cursor or changed the document before it failed, so the
      // status line is written again.
      acted = true;
    } catch (const std::bad_alloc&) {
      report_failure(code::out_of_memory);
      acted = true;
    }
    if (acted && !ended_) write_status_line();
  }
}

bool Editor::act(int code) {
  switch (code) {
    case key::up: cursor_up(); break;
    case key::down: cursor_down(); break;
    case key::left:
      hide_cursor_cell();
      if (cursor_col_ > 1) --cursor_col_;
      show_cursor_cell();
      break;
    case key::right:
      hide_cursor_cell();
      if (cursor_col_ < screen_cols) ++cursor_col_;
      show_cursor_cell();
      break;
    case key::page_up: page_up(); break;
    case key::page_down: page_down(); break;
    case key::home: first_line(); break;
    case key::end: last_line(); break;
    case key::fn(1): expand_template(); break;
    case key::fn(2): delete_template(); break;
    case key::fn(3): expand_phrase(); break;
    case key::fn(4): change_phrase(); break;
    case key::fn(5): prepare_for_compilation(); break;
    case key::fn(6): abandon(); break;
    // Both keys put in a line beginning with "!"; the user types what follows it, directive or
    // comment.
    case key::fn(7):
    case key::fn(8): comment_line(); break;
    case key::fn(9): save(false); break;
    case key::f10: save(true); break;
    case key::shift_f1: print_document(); break;
    case key::shift_f2: search(); break;
    case key::shift_f10:
      if (help_) help_(session_);
      break;
    default: return false;
  }
  return true;
}

void Editor::cursor_up() {
  hide_cursor_cell();
  // On the top row the window scrolls and the row stays; elsewhere row and line go up together,
  // which keeps the window's top line the same.
  if (cursor_row_ == window_first_row && cur_line_ > 1) {
    --cur_line_;
    window_redraw(cur_line_, window_first_row);
  } else if (cursor_row_ > window_first_row && cur_line_ > 1) {
    --cursor_row_;
    --cur_line_;
  }
  show_cursor_cell();
}

void Editor::cursor_down() {
  hide_cursor_cell();
  if (cursor_row_ == window_last_row && cur_line_ < doc_.line_count()) {
    ++cur_line_;
    window_redraw(cur_line_ - (window_rows - 1), window_first_row);
  } else if (cursor_row_ < window_last_row && cur_line_ < doc_.line_count()) {
    ++cursor_row_;
    ++cur_line_;
  }
  show_cursor_cell();
}

void Editor::page_up() {
  if (cur_line_ <= 17) return;
  hide_cursor_cell();
  cur_line_ -= 17;
  window_redraw(cur_line_, window_first_row);
  cursor_row_ = window_first_row;
  show_cursor_cell();
}

void Editor::page_down() {
  if (cur_line_ >= doc_.line_count() - 17) return;
  hide_cursor_cell();
  cur_line_ += 17;
  window_redraw(cur_line_, window_first_row);
  cursor_row_ = window_first_row;
  show_cursor_cell();
}

void Editor::first_line() {
  hide_cursor_cell();
  cur_line_ = 1;
  window_redraw(1, window_first_row);
  cursor_row_ = window_first_row;
  cursor_col_ = 1;
  show_cursor_cell();
}

void Editor::last_line() {
  const int n = doc_.line_count();
  if (cur_line_ == n || n == 0) return;
  hide_cursor_cell();
  cur_line_ = n;
  cursor_col_ = 1;
  if (n <= 17) {
    window_redraw(1, window_first_row);
    cursor_row_ = n + 5;
  } else {
    window_redraw(n - 17, window_first_row);
    cursor_row_ = window_last_row;
  }
  show_cursor_cell();
}

// ---- search, comments, abandon ----

// Catalogue message 50 serves the failure report and the search prompt, written
// "failure / prompt": each use shows its own part (the whole text when it has no " / ").
namespace {
constexpr std::string_view shared_separator = " / ";
}

std::string Editor::report_text(int k) const {
  const std::string& text = session_.message(msg::rir_report_base + k);
  // Only the shared message is cut; another report that happens to contain the separator is
  // returned whole.
  if (msg::rir_report_base + k != msg::rir_search_text) return text;
  const std::size_t cut = text.find(shared_separator);
  return cut == std::string::npos ? text : text.substr(0, cut);
}

std::string Editor::search_prompt_text() const {
  const std::string& text = session_.message(msg::rir_search_text);
  const std::size_t cut = text.find(shared_separator);
  return cut == std::string::npos ? text : text.substr(cut + shared_separator.size());
}

std::string Editor::prompt(int row, std::string_view text) {
  plain_colour();
  console_.screen().locate(row, 1);
  console_.write(text);
  return typed_line();
}

// What the user types from the cursor to the end of the row, in a field that scrolls
// for a longer text (a path of up to 255 characters).
std::string Editor::typed_line() {
  // The width depends on where the cursor stands, so the prompt must be written before this is
  // called.
  return read_input_line(console_, screen_cols - console_.screen().col());
}

void Editor::search() {
  const std::string text = prompt(3, search_prompt_text());
  put_text(4, 1, blank_line, plain_attribute);
  const std::string direction = prompt(4, session_.message(msg::rir_search_direction));
  if (!text.empty() && doc_.line_count() > 0) {
    const bool backwards = direction == "-";
    int i = backwards ? cur_line_ : direction.empty() ? 1 : cur_line_;
    const int step = backwards ? -1 : 1;
    for (; i >= 1 && i <= doc_.line_count(); i += step) {
      // The search in a line always starts at column 1 and then moves to another line, so a line
      // with several matches is shown once, at the first.
      const int q = find_from(doc_.line(i), text);
      if (q == 0) continue;
      hide_cursor_cell();
      window_redraw(i, window_first_row);
      cur_line_ = i;
      cursor_row_ = window_first_row;
      cursor_col_ = std::min(q, screen_cols);  // a match beyond the screen: its last column
      show_cursor_cell();
      write_status_line();
      const Key k = console_.wait_key();
      // C goes on to the next matching line; any other key ends the search with the cursor left on
      // this match.
      if (!(k.is('c') || k.is('C'))) break;
    }
  }
  clear_message_area();
}

void Editor::comment_line() {
  const std::string text = prompt(3, session_.message(msg::rir_comment_prompt));
  const int c = std::min(cur_line_, doc_.line_count());
  doc_.insert_after(c, {"!" + text});
  // The rows above the cursor have not changed, so painting starts at the cursor's row;
  // cursor_down then moves to the new line, scrolling if need be.
  window_redraw(cur_line_, cursor_row_);
  clear_message_area();
  cursor_down();
  if (doc_.decl_boundary > c) ++doc_.decl_boundary;
}

void Editor::abandon() {
  plain_colour();
  console_.screen().locate(3, 1);
  console_.write_line(session_.message(msg::rir_abandon));
  const Key k = console_.wait_key();
  // Any key but S, Esc and Enter included, returns to editing.
  if (k.is('s') || k.is('S')) {
    end();
    return;
  }
  clear_message_area();
}

// ---- shared services ----

void Editor::message_report(int k, const std::string& insert, int position, const std::string& below) {
  plain_colour();
  console_.screen().locate(3, 1);
  console_.bell();
  const std::string text = report_text(k);
  // The insert takes the place of the single character at the 1-based position; an empty insert
  // leaves the catalogue text whole, without that character being replaced.
  console_.write_line(insert.empty() ? text : replace_char_at(text, position, insert));
  if (!below.empty()) {
    console_.screen().locate(4, 1);
    console_.write(full_line(below.substr(0, screen_cols - 1)));
  }
  session_.key_wait();  // its " T " stays on the key bar, which is drawn only once
  clear_message_area();
}

void Editor::report_failure(int failure_code, const std::string& reason) {
  // The failure's number goes into the first row and the reason below it; without a reason from
  // the caller, the general text for the number is used.
  message_report(9, number_text(failure_code), msg::rir_failure_code_at,
                 reason.empty() ? failure_reason(failure_code) : reason);
}

std::string Editor::edit_line(std::string text, int p) {
  clear_message_area();
  // Edits the text on row 3 with the cursor at column p and returns it on Enter, which is the sole
  // way out of the loop.
  p = std::clamp(p, 1, screen_cols - 1);
  const auto rewrite = [&] { put_text(3, 1, full_line(text), plain_attribute); };
  rewrite();
  bool insert_mode = false;
  Screen& s = console_.screen();
  for (;;) {
    s.set_cell_attribute(3, p, cursor_attribute);
    const Key k = console_.wait_key();
    // Uses p as it is at the call, so it has to run before p changes; the top of the loop then
    // highlights the new position.
    const auto plain_cell = [&] { s.set_cell_attribute(3, p, plain_attribute); };
    if (k.extended) {
      if (k.code == key::left && p > 1) plain_cell(), --p;
      else if (k.code == key::right && p < screen_cols - 1) plain_cell(), ++p;
      else if (k.code == key::insert) insert_mode = !insert_mode;
      continue;
    }
    if (k.code == key::enter) {
      plain_cell();
      return text;
    }
    if (k.code == key::backspace) {
      if (p > 1) {
        plain_cell();
        // With p = 3 in "abc" this removes the "b" and p becomes 2. When the cursor stands further
        // past the end than the next free position, nothing is erased and it only moves left.
        if (static_cast<std::size_t>(p - 1) <= text.size()) text.erase(static_cast<std::size_t>(p - 2), 1);
        --p;
        rewrite();
      }
      continue;
    }
    if (k.code == key::esc) {
      plain_cell();
      // Esc empties the field and stays in it; the earlier text is not restored.
      text.clear();
      p = 1;
      rewrite();
      continue;
    }
    // A control character (a line end, a tab, ...) is not text: in a line it would
    // break the line in two when the document is saved, so, as on the prompts, it is
    // not taken.
    if (k.code < 32 || k.code == 127) continue;
    // A character. Position 79 is the last one the field lets the cursor reach, and a
    // text is never made longer than the 80 columns that show it.
    const bool grows = insert_mode || static_cast<std::size_t>(p) > text.size();
    // Replacing a character stays possible in a full text, since it adds no length; only insertion
    // and typing past the end are held to the limit.
    if (p >= screen_cols - 1 || (grows && text.size() >= static_cast<std::size_t>(screen_cols))) {
      console_.bell();
      continue;
    }
    const char ch = static_cast<char>(k.code);
    const auto at = static_cast<std::size_t>(p - 1);
    if (insert_mode) text.insert(std::min(at, text.size()), 1, ch);
    else if (at < text.size()) text[at] = ch;
    else text.push_back(ch);
    plain_cell();
    rewrite();
    ++p;
  }
}

}  // namespace tola::rir
