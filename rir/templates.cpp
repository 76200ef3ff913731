// The operations that change the document's text: F1 expands a slot into a template
// from a menu, F2 deletes the template after a slot, F3 fills a phrase word, F4
// changes a phrase or a comment. Every typed phrase passes the pair check.
#include <algorithm>

#include "language/utilities.h"
#include "rir/editor.h"

namespace tola::rir {

namespace {

using Lines = std::vector<std::string_view>;

// The template table, by menu item (index 0 unused). To add a template: a line here,
// a text in rir.dat at the same place, and the menu's entry count in expand_template.
const std::array<Lines, menu_item_count + 1> template_table = {{
    {},
    {"DIM lista", "{dichiarazione}"},
    {"FUNCTION nome(lista)", "   nome=espressione", "END FUNCTION", "{dichiarazione}"},
    {"PROCEDURE nome(lista)", "   {istruzione}", "END PROCEDURE", "{dichiarazione}"},
    {"EXCEPTION", "   {istruzione}", "END EXCEPTION", "{dichiarazione}"},
    {"PROCEDURE nome(lista)", "   FORWARD", "{dichiarazione}"},
    {"IF condizione", "  THEN", "    {istruzione}", "  ELSE", "    {istruzione}", "END IF", "{istruzione}"},
    {"FOR var=espressione TO espressione STEP espressione", "  {istruzione}", "END FOR", "{istruzione}"},
    {"WHILE condizione", "  {istruzione}", "END WHILE", "{istruzione}"},
    {"REPEAT", "  {istruzione}", "UNTIL condizione", "{istruzione}"},
    {"CASE espressione OF", "  {case_label}", "  OTHERWISE", "    {istruzione}", "END CASE", "{istruzione}"},
    {"EXIT IF condizione", "{istruzione}"},
    {"PRINT(lista)", "{istruzione}"},
    {"INPUT(lista)", "{istruzione}"},
    {"GET(lista)", "{istruzione}"},
    {"OPEN(lista)", "{istruzione}"},
    {"var=espressione", "{istruzione}"},
    {"SEEK(lista)", "INPUT(lista)", "{istruzione}"},
    {"SEEK(lista)", "PRINT(lista)", "{istruzione}"},
    {"nome(lista)", "{istruzione}"},
    {"READ(lista)", "{istruzione}"},
    {"DATA(lista)", "{istruzione}"},
    {"CLOSE(lista)", "{istruzione}"},
    {"CALL(lista)", "{istruzione}"},
    {"CHAIN(lista)", "{istruzione}"},
    {"CLEAR", "{istruzione}"},
    {"POKE(lista)", "{istruzione}"},
    {"RESTORE", "{istruzione}"},
}};
const Lines case_label_template = {"lista->", "  {istruzione}", "END ->", "{case_label}"};

// Opening and closing texts of the blocks that F2 deletes up to their end.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> block_table = {{
    {"PROCEDURE ", "END PROCEDURE"},
    {"EXCEPTION", "END EXCEPTION"},
    {"IF ", "END IF"},
    {"WHILE ", "END WHILE"},
    {"REPEAT", "UNTIL "},
    {"FOR ", "END FOR"},
    {"CASE ", "END CASE"},
}};

bool holds(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

int first_non_blank(std::string_view line) {
  const std::size_t p = line.find_first_not_of(' ');
  return p == std::string_view::npos ? static_cast<int>(line.size()) + 1 : static_cast<int>(p) + 1;
}

std::string padded(std::string_view s, std::size_t width) {
  std::string t(s.substr(0, std::min(s.size(), width)));
  t.resize(width, ' ');
  return t;
}

// Where F4 finds a line's phrase: characters a..b, and the phrase word it stands for.
struct PhraseSpan {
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
  const auto span = [](int a, int b, std::string_view word) { return PhraseSpan{a, b, word_index(word)}; };
  if (int p = at("PROGRAM ")) return span(p + 8, len, "nome");
  if (int p = at("DIM ")) return span(p + 4, len, "lista");
  if (int p = at("IF ")) return span(p + 3, len, "condizione");
  if (int p = at("WHILE ")) return span(p + 6, len, "condizione");
  if (int p = at("UNTIL ")) return span(p + 6, len, "condizione");
  if (int p = at("CASE ")) return span(p + 5, len - 3, "espressione");
  if (at("->") && !at("END ->")) return span(first_non_blank(line), len - 2, "lista");
  for (auto [text, skip] : {std::pair<std::string_view, int>{"PRINT(", 6}, {"INPUT(", 6}, {"POKE(", 5},
                            {"GET(", 4}, {"OPEN(", 5}, {"SEEK(", 5}, {"READ(", 5}, {"DATA(", 5},
                            {"CLOSE(", 6}, {"CALL(", 5}, {"CHAIN(", 6}})
    if (int p = at(text)) return span(p + skip, len - 1, "lista");
  for (auto [text, skip] : {std::pair<std::string_view, int>{"FUNCTION ", 9}, {"PROCEDURE ", 10}}) {
    if (int p = at(text)) {
      const int q = at("(");
      if (q == 0) return span(p + skip, len, "nome");  // a header without its list
      return col < q ? span(p + skip, q - 1, "nome") : span(q + 1, len - 1, "lista");
    }
  }
  if (int p = at("FOR ")) {
    const int e = at("=");
    int t = at(" TO "), s = at(" STEP ");
    if (t == 0) t = len + 1;
    if (s == 0) s = len + 1;
    if (col < e) return span(p + 4, e - 1, "var");
    if (col < t) return span(e + 1, t - 1, "espressione");
    if (col < s) return span(t + 4, s - 1, "espressione");
    return span(s + 6, len, "espressione");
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
             padded(menu_texts_[static_cast<std::size_t>(item)], static_cast<std::size_t>(width)),
             item == menu_selection_ ? cursor_attribute : plain_attribute);
  }
}

int Editor::template_menu(int first, int count, int width) {
  if (menu_selection_ < first || menu_selection_ >= first + count) menu_selection_ = first;
  for (;;) {
    draw_menu(first, count, width);
    const Key k = console_.wait_key();
    if (k.is_extended(key::left)) {
      menu_selection_ = menu_selection_ == first ? first + count - 1 : menu_selection_ - 1;
    } else if (k.is_extended(key::right)) {
      menu_selection_ = menu_selection_ == first + count - 1 ? first : menu_selection_ + 1;
    } else if (k.is(key::enter)) {
      clear_message_area();
      return menu_selection_;
    } else if (k.is(key::esc)) {
      menu_selection_ = first + count;
      clear_message_area();
      return menu_selection_;
    }
  }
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
    const int item = template_menu(1, 5, 10);
    if (item == 6) return;
    const bool allowed = item <= 2 ? cur_line_ < doc_.decl_boundary : cur_line_ >= doc_.decl_boundary - 1;
    if (!allowed) {
      message_report(1);
      template_name_.clear();
      return;
    }
    chosen = template_table[static_cast<std::size_t>(item)];
    if (item <= 2) grows_boundary = static_cast<int>(chosen.size());
  } else if (slot.marker == statement_slot) {
    const int item = template_menu(6, 22, 8);
    if (item == 28) return;  // no choice: nothing changes, not even the template name
    chosen = template_table[static_cast<std::size_t>(item)];
  } else {
    chosen = case_label_template;
  }
  const std::string indent(static_cast<std::size_t>(line.find('{')), ' ');
  std::vector<std::string> buffer;
  for (std::string_view l : chosen) buffer.push_back(indent + std::string(l));
  doc_.insert_after(cur_line_, buffer);  // past 4000 lines: refused, nothing changed
  doc_.decl_boundary += grows_boundary;
  template_name_ = menu_selection_ >= 1 && menu_selection_ <= menu_item_count
                       ? padded(menu_texts_[static_cast<std::size_t>(menu_selection_)], 9)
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
  if (holds(t, "EXIT ")) return fits(2);
  if (holds(t, "PROCEDURE ") && holds(doc_.line(c + 2), "FORWARD")) return fits(3);
  if (holds(t, "FUNCTION ")) return fits(4);
  for (const auto& [opening, closing] : block_table) {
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
  if (holds(t, "SEEK")) return fits(3);
  for (std::string_view stop : {"END ", "BEGIN", "UNTIL ", "ELSE", "OTHERWISE", "->"})
    if (holds(t, stop)) return 0;
  return fits(2);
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
  if (doc_.decl_boundary > c + n) doc_.decl_boundary -= n;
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
  if (!comment) text = checked_phrase(text);
  if (text.empty() && comment) {
    doc_.erase(cur_line_, 1);
    if (doc_.decl_boundary >= cur_line_) --doc_.decl_boundary;
    if (cur_line_ > doc_.line_count() && doc_.line_count() > 0) {
      // the last line went: the cursor goes to the new last line
      --cur_line_;
      if (cursor_row_ > window_first_row) --cursor_row_;
    }
  } else {
    if (text.empty()) text = phrase_words[static_cast<std::size_t>(span.word)];
    // The phrase is replaced where it stands, when it stands at or after the cursor.
    if (span.a < cursor_col_) {
      message_report(5);
      return;
    }
    const int b = std::max(span.b, span.a - 1);
    doc_.set_line(cur_line_, line.substr(0, static_cast<std::size_t>(span.a - 1)) + text +
                                 line.substr(std::min(line.size(), static_cast<std::size_t>(b))));
  }
  clear_message_area();
  window_redraw(cur_line_ - cursor_row_ + window_first_row, window_first_row);
  show_cursor_cell();
}

}  // namespace tola::rir
