// The operations that change the document's text: F1 expands a slot into a template
// from a menu, F2 deletes the template after a slot, F3 fills a phrase word, F4
// changes a phrase or a comment. Every typed phrase passes the pair check.
#include <algorithm>
#include <optional>
#include <span>

#include "language/statement_forms.h"

#include "language/utilities.h"
#include "rir/editor.h"
#include "shell/list_chooser.h"

namespace tola::rir {

namespace {

using Lines = std::span<const std::string_view>;

// A menu entry's template: the one of a statement form (language/statement_forms.h),
// or one of its own for what is no single form.
struct MenuTemplate {
  std::optional<Statement> form;
  Lines own{};

  constexpr bool given() const { return form.has_value() || !own.empty(); }
  Lines lines() const { return form ? statement_form(*form).rir_template : own; }
};

constexpr std::string_view assignment_template[] = {"var=espressione", "{istruzione}"};
constexpr std::string_view seek_input_template[] = {"SEEK(lista)", "INPUT(lista)", "{istruzione}"};
constexpr std::string_view seek_print_template[] = {"SEEK(lista)", "PRINT(lista)", "{istruzione}"};
constexpr std::string_view procedure_call_template[] = {"nome(lista)", "{istruzione}"};
// A statement of one line and the slot after it.
constexpr int one_line_template_size = 2;

// The menus, item by item as rir.dat names them. To add a template: its entry here (a
// form's row with its template, or a template of its own), its text in rir.dat at the
// same place, and the menu's count in rir/document.h.
constexpr std::array<MenuTemplate, declaration_menu_items> declaration_menu = {{
    {Statement::dim},
    {Statement::function},
    {Statement::procedure},
    {Statement::exception},
    {Statement::forward},
}};
constexpr std::array<MenuTemplate, statement_menu_items> statement_menu = {{
    {Statement::if_then},
    {Statement::for_loop},
    {Statement::while_loop},
    {Statement::repeat_loop},
    {Statement::case_of},
    {Statement::exit_loop},
    {Statement::print},
    {Statement::input},
    {Statement::get},
    {Statement::open},
    {std::nullopt, assignment_template},
    {std::nullopt, seek_input_template},
    {std::nullopt, seek_print_template},
    {std::nullopt, procedure_call_template},
    {Statement::read},
    {Statement::data},
    {Statement::close},
    {Statement::call},
    {Statement::chain},
    {Statement::clear},
    {Statement::poke},
    {Statement::restore},
}};
static_assert(std::ranges::all_of(declaration_menu, &MenuTemplate::given), "a declaration without its template");
static_assert(std::ranges::all_of(statement_menu, &MenuTemplate::given), "a statement without its template");
// The column width of each menu's entries on the message rows.
constexpr int declaration_menu_width = 10;
constexpr int statement_menu_width = 8;

// Columns count from 1. A blank line gives its length plus one, so the result always points just
// past the leading blanks.
int first_non_blank(std::string_view line) {
  const std::size_t p = line.find_first_not_of(' ');
  return p == std::string_view::npos ? static_cast<int>(line.size()) + 1 : static_cast<int>(p) + 1;
}

// Where F4 finds a line's phrase: characters a..b, and the phrase word it stands for.
struct PhraseSpan {
  // Both ends count from 1 and are included. An empty phrase has b one below a: "PRINT()" gives 7
  // and 6.
  int a = 0, b = 0;
  int word = 0;  // 0: the line has no phrase
};

int word_index(std::string_view word) {
  for (int i = 1; i <= 5; ++i)
    if (phrase_words[static_cast<std::size_t>(i)] == word) return i;
  return 0;
}

PhraseSpan phrase_span(const std::string& line, int col) {
  const int len = static_cast<int>(line.size());
  const auto at = [&](std::string_view t) { return find_from(line, t); };
  const auto length = [](std::string_view t) { return static_cast<int>(t.size()); };
  // The position just after the text t of the line, 0 when the line has none.
  const auto after = [&](std::string_view t) {
    const int p = at(t);
    return p ? p + length(t) : 0;
  };
  const auto span = [](int a, int b, std::string_view word) { return PhraseSpan{a, b, word_index(word)}; };
  if (int p = after("PROGRAM ")) return span(p, len, "nome");
  if (int p = after("DIM ")) return span(p, len, "lista");
  if (int p = after("IF ")) return span(p, len, "condizione");
  if (int p = after("WHILE ")) return span(p, len, "condizione");
  if (int p = after("UNTIL ")) return span(p, len, "condizione");
  if (int p = after("CASE ")) return span(p, len - 3, "espressione");
  if (at("->") && !at("END ->")) return span(first_non_blank(line), len - 2, "lista");
  for (std::string_view text : {"PRINT(", "INPUT(", "POKE(", "GET(", "OPEN(", "SEEK(", "READ(", "DATA(", "CLOSE(",
                                "CALL(", "CHAIN("})
    if (int p = after(text)) return span(p, len - 1, "lista");
  for (std::string_view text : {"FUNCTION ", "PROCEDURE "}) {
    if (int p = after(text)) {
      const int q = at("(");
      if (q == 0) return span(p, len, "nome");  // a header without its list
      return col < q ? span(p, q - 1, "nome") : span(q + 1, len - 1, "lista");
    }
  }
  if (int p = after("FOR ")) {
    constexpr std::string_view to = " TO ", step = " STEP ";
    const int e = at("=");
    int t = at(to), s = at(step);
    if (t == 0) t = len + 1;
    if (s == 0) s = len + 1;
    if (col < e) return span(p, e - 1, "var");
    if (col < t) return span(e + 1, t - 1, "espressione");
    if (col < s) return span(t + length(to), s - 1, "espressione");
    return span(s + length(step), len, "espressione");
  }
  if (int e = at("=")) return col >= e ? span(e + 1, len, "espressione") : span(first_non_blank(line), e - 1, "var");
  if (int q = at("(")) return col >= q ? span(q + 1, len - 1, "lista") : span(first_non_blank(line), q - 1, "nome");
  return {};  // a keyword alone (CLEAR, ELSE, END IF, ...): nothing to change
}

}  // namespace

// ---- the template menu ----

void Editor::draw_menu(int first, int count, int width) {
  for (int i = 0; i < count; ++i) {
    const int item = first + i;
    const int offset = i * width;
    put_text(2 + offset / screen_cols, offset % screen_cols + 1,
             fit_to_width(menu_texts_[static_cast<std::size_t>(item)], static_cast<std::size_t>(width)),
             item == menu_selection_ ? cursor_attribute : plain_attribute);
  }
}

int Editor::template_menu(int first, int count, int width) {
  if (menu_selection_ < first || menu_selection_ >= first + count) menu_selection_ = first;
  ListChooser menu(count, ListChooser::Keys::left_right, menu_selection_ - first + 1);
  const std::optional<int> item = menu.choose(console_, [&](int selected, int) {
    menu_selection_ = first + selected - 1;
    draw_menu(first, count, width);
  });
  if (!item) menu_selection_ = first + count;  // Esc
  clear_message_area();
  return menu_selection_;
}

// ---- F1 ----

void Editor::expand_template() {
  const std::string& line = doc_.line(cur_line_);
  const SlotFind slot = find_slot(line, cursor_col_);
  if (!slot.position) {
    message_report(2);
    return;
  }
  Lines chosen;
  int grows_boundary = 0;
  if (slot.marker == declaration_slot) {
    const int item = template_menu(1, declaration_menu_items, declaration_menu_width);
    if (item > declaration_menu_items) return;  // Esc
    const MenuTemplate& choice = declaration_menu[static_cast<std::size_t>(item - 1)];
    // DIM and FUNCTION go into the declaration part, above the boundary; a procedure
    // or an exception block below it.
    const bool declaration_part = statement_form(*choice.form).part == Part::declaration;
    const bool allowed = declaration_part ? cur_line_ < doc_.decl_boundary : cur_line_ >= doc_.decl_boundary - 1;
    if (!allowed) {
      message_report(1);
      template_name_.clear();
      return;
    }
    chosen = choice.lines();
    if (declaration_part) grows_boundary = static_cast<int>(chosen.size());
  } else if (slot.marker == statement_slot) {
    const int item = template_menu(declaration_menu_items + 1, statement_menu_items, statement_menu_width);
    if (item > menu_item_count) return;  // Esc: nothing changes, not even the template name
    chosen = statement_menu[static_cast<std::size_t>(item - declaration_menu_items - 1)].lines();
  } else {
    chosen = statement_form(Statement::case_label).rir_template;
  }
  const std::string indent(static_cast<std::size_t>(line.find('{')), ' ');
  std::vector<std::string> buffer;
  for (std::string_view l : chosen) buffer.push_back(indent + std::string(l));
  doc_.insert_after(cur_line_, buffer);  // past 4000 lines: refused, nothing changed
  doc_.decl_boundary += grows_boundary;
  template_name_ = menu_selection_ >= 1 && menu_selection_ <= menu_item_count
                       ? fit_to_width(menu_texts_[static_cast<std::size_t>(menu_selection_)], 9)
                       : std::string();
  window_redraw(cur_line_, cursor_row_);
  clear_message_area();
  cursor_down();
}

// ---- F2 ----

// The number of lines of the template after slot line c, 0 when there is none to delete.
int Editor::lines_to_delete(int c) {
  const int last = doc_.line_count();
  const std::string& t = doc_.line(c + 1);
  const auto fits = [&](int n) { return c + n <= last ? n : 0; };
  const auto size_of = [](Statement form) { return static_cast<int>(statement_form(form).rir_template.size()); };
  if (holds(t, "EXIT ")) return fits(size_of(Statement::exit_loop));
  if (holds(t, "PROCEDURE ") && holds(doc_.line(c + 2), "FORWARD")) return fits(size_of(Statement::forward));
  if (holds(t, "FUNCTION ")) return fits(size_of(Statement::function));
  // A block that a template writes: up to the line that closes it, nested blocks of the
  // same form counted.
  for (const StatementForm& form : statement_forms()) {
    if (form.block != Block::opens || form.rir_template.empty()) continue;
    const std::string_view opening = form.text, closing = statement_form(form.closed_by).text;
    if (!holds(t, opening)) continue;
    int depth = 1;
    for (int i = c + 2; i <= last; ++i) {
      const std::string& l = doc_.line(i);
      if (holds(l, closing)) {
        if (--depth == 0) return i + 1 <= last ? i + 1 - c : 0;  // through the trailing slot
      } else if (holds(l, opening) && !holds(l, "EXIT ")) {
        ++depth;
      }
    }
    return 0;
  }
  if (holds(t, "SEEK")) return fits(static_cast<int>(std::size(seek_input_template)));
  for (std::string_view stop : {"END ", "BEGIN", "UNTIL ", "ELSE", "OTHERWISE", "->"})
    if (holds(t, stop)) return 0;
  return fits(one_line_template_size);
}

void Editor::delete_template() {
  const int c = cur_line_;
  if (!find_slot(doc_.line(c), cursor_col_).position || c >= doc_.line_count()) {
    message_report(4);
    return;
  }
  const int n = lines_to_delete(c);
  if (n == 0) {
    message_report(4);
    return;
  }
  doc_.erase(c + 1, n);
  // the boundary after the template moves up with it; one among its lines (a PROCEDURE
  // deleted, or BEGIN inside a block of a broken document) becomes the line after the slot
  if (doc_.decl_boundary > c + n) doc_.decl_boundary -= n;
  else if (doc_.decl_boundary > c) doc_.decl_boundary = c + 1;
  window_redraw(cur_line_ - cursor_row_ + window_first_row, window_first_row);
  show_cursor_cell();
}

// ---- the pair check, F3, F4 ----

int Editor::pair_check(const std::string& text) const {
  const int len = static_cast<int>(text.size());
  for (int j = 1; j <= len; ++j) {
    const int a = char_at(text, j);
    const int b = j == len ? 0 : char_at(text, j + 1);
    const bool a_ok = a >= 32 && a <= 95;
    const bool b_ok = j == len || (b >= 32 && b <= 95);
    // The range tests come first, so the table is asked only about codes 32 to 95, with 0 as the
    // successor of the last character. A bad second character is reported at the first of its
    // pair: "Ab" fails at 1.
    if (!a_ok || !b_ok || pairs_.forbidden(a, b)) return j;
  }
  return 0;
}

std::string Editor::checked_phrase(std::string text) {
  for (int j = pair_check(text); j != 0; j = pair_check(text)) {
    console_.bell();
    if (std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) show_capitals_hint();
    text = edit_line(text, j);
  }
  return text;
}

void Editor::expand_phrase() {
  const std::string line = doc_.line(cur_line_);
  int word = 0, at = 0;
  // The words are tried in table order from the cursor on, so the earlier word in the table wins
  // even when another stands nearer.
  for (int i = 1; i <= 5 && !at; ++i)
    if ((at = find_from(line, phrase_words[static_cast<std::size_t>(i)], cursor_col_))) word = i;
  if (!at) {
    message_report(3);
    return;
  }
  const std::string_view w = phrase_words[static_cast<std::size_t>(word)];
  const std::string text =
      checked_phrase(prompt(3, "Che " + std::string(w) + " inserisci ? "));
  if (!text.empty())
    doc_.set_line(cur_line_, line.substr(0, static_cast<std::size_t>(at - 1)) + text +
                                 line.substr(static_cast<std::size_t>(at - 1) + w.size()));
  clear_message_area();
  window_redraw(cur_line_ - cursor_row_ + window_first_row, window_first_row);
  show_cursor_cell();
}

void Editor::change_phrase() {
  const std::string line = doc_.line(cur_line_);
  if (doc_.line_count() == 0 || holds_slot(line)) {
    message_report(5);
    return;
  }
  const bool comment = line.starts_with("!");
  const PhraseSpan span = comment ? PhraseSpan{2, static_cast<int>(line.size()), 0} : phrase_span(line, cursor_col_);
  const std::string old_text = substring_between(line, span.a, span.b);
  // A phrase never filled in still reads as a phrase word.
  if (!comment && (span.word == 0 || word_index(old_text) != 0)) {
    message_report(5);
    return;
  }
  std::string text = edit_line(old_text, 1);
  // Comments are free text and skip the check, which would refuse lower-case letters.
  if (!comment) text = checked_phrase(text);
  if (text.empty() && comment) {
    doc_.erase(cur_line_, 1);
    if (doc_.decl_boundary >= cur_line_) --doc_.decl_boundary;
    if (cur_line_ > doc_.line_count() && doc_.line_count() > 0) {
      // the last line went: the cursor goes to the new last line
      --cur_line_;
      // Line and row drop together, so the window keeps its first line; on the top row only the
      // line drops and the window moves back by one.
      if (cursor_row_ > window_first_row) --cursor_row_;
    }
  } else {
    // The phrase word returns, so F3 can fill the phrase again.
    if (text.empty()) text = phrase_words[static_cast<std::size_t>(span.word)];
    // The phrase is replaced where it stands, when it stands at or after the cursor.
    if (span.a < cursor_col_) {
      message_report(5);
      return;
    }
    // Keeps the tail from starting before the phrase. "PRINT(" without its closing bracket gives
    // a=7 and b=5; raised to 6, the "(" is not written twice.
    const int b = std::max(span.b, span.a - 1);
    doc_.set_line(cur_line_, line.substr(0, static_cast<std::size_t>(span.a - 1)) + text +
                                 line.substr(std::min(line.size(), static_cast<std::size_t>(b))));
  }
  clear_message_area();
  window_redraw(cur_line_ - cursor_row_ + window_first_row, window_first_row);
  show_cursor_cell();
}

}  // namespace tola::rir
