// The editor's keys beyond the function keys, for every terminal: Ctrl+Q (or Esc twice)
// leaves, asking whether to save; Ctrl+Z and Ctrl+Y undo and redo the changes of the
// document; Ctrl+N goes to the next slot or phrase word still to be filled. And the
// hint for a phrase typed in lower case, which the pair check refuses.
#include <algorithm>

#include "rir/editor.h"

namespace tola::rir {

namespace {

constexpr int ctrl_n = 14, ctrl_q = 17, ctrl_y = 25, ctrl_z = 26;
constexpr std::string_view leave_question_text = "Salvare il documento? (S/N/Esc)";
constexpr std::string_view capitals_hint = "lettere minuscole: TOLA si scrive in maiuscolo";

// The keys that change the document, whose changes the undo history keeps.
bool changes_document(int code) {
  return code == key::fn(1) || code == key::fn(2) || code == key::fn(3) || code == key::fn(4) ||
         code == key::fn(7) || code == key::fn(8);
}

// The first column at or after col where line holds a slot marker or a phrase word; 0
// when none. Comment lines hold none (their text is free).
int first_to_fill(const std::string& line, int col) {
  if (line.starts_with("!")) return 0;
  int best = 0;
  const auto consider = [&](std::string_view what) {
    const int p = find_from(line, what, col);
    if (p > 0 && (best == 0 || p < best)) best = p;
  };
  for (std::string_view marker : {declaration_slot, statement_slot, case_label_slot}) consider(marker);
  for (int i = 1; i <= 5; ++i) consider(phrase_words[static_cast<std::size_t>(i)]);
  return best;
}

}  // namespace

bool Editor::is_control_key(int code) {
  return code == ctrl_n || code == ctrl_q || code == ctrl_y || code == ctrl_z;
}

bool Editor::act_on_control(int code) {
  switch (code) {
    case ctrl_q: leave_question(); return true;
    case ctrl_z: go_to(undo_.undo(doc_)); return true;
    case ctrl_y: go_to(undo_.redo(doc_)); return true;
    case ctrl_n: next_to_fill(); return true;
    default: return false;
  }
}

bool Editor::act_recorded(int code) {
  if (!changes_document(code)) return act(code);
  const Document before = doc_;
  const EditorPlace place{cur_line_, cursor_row_, cursor_col_};
  bool acted = false;
  try {
    acted = act(code);
  } catch (...) {
    // A failed operation leaves the document as it left it: that too can be undone.
    undo_.record(before, place, doc_, {cur_line_, cursor_row_, cursor_col_});
    throw;
  }
  undo_.record(before, place, doc_, {cur_line_, cursor_row_, cursor_col_});
  return acted;
}

// The cursor to a place after an undo or a redo, the window redrawn around it; the
// bell when there was nothing to undo or redo.
void Editor::go_to(std::optional<EditorPlace> place) {
  if (!place) {
    console_.bell();
    return;
  }
  hide_cursor_cell();
  const int n = std::max(doc_.line_count(), 1);
  cur_line_ = std::clamp(place->line, 1, n);
  cursor_row_ = std::clamp(place->row, window_first_row, std::min(window_last_row, window_first_row + cur_line_ - 1));
  cursor_col_ = std::clamp(place->col, 1, screen_cols);
  window_redraw(cur_line_ - (cursor_row_ - window_first_row), window_first_row);
  show_cursor_cell();
}

void Editor::leave_question() {
  plain_colour();
  clear_message_area();
  console_.screen().locate(3, 1);
  console_.write_line(leave_question_text);
  for (;;) {
    const Key k = console_.wait_key();
    if (k.is('s') || k.is('S')) {
      clear_message_area();
      save(true);  // as F0
      return;
    }
    if (k.is('n') || k.is('N')) {
      end();  // as F6 answered yes
      return;
    }
    if (k.is(key::esc)) {
      clear_message_area();
      return;
    }
  }
}

// From the cursor on (wrapping to the first line), the next slot or phrase word.
void Editor::next_to_fill() {
  const int n = doc_.line_count();
  for (int step = 0; step <= n; ++step) {
    const int line = (cur_line_ - 1 + step) % std::max(n, 1) + 1;
    const int from = step == 0 ? cursor_col_ + 1 : 1;
    const int col = first_to_fill(doc_.line(line), from);
    if (col == 0) continue;
    hide_cursor_cell();
    const int top = cur_line_ - (cursor_row_ - window_first_row);
    cur_line_ = line;
    cursor_col_ = std::min(col, screen_cols);
    if (line >= top && line < top + window_rows) {
      cursor_row_ = window_first_row + (line - top);
    } else {
      cursor_row_ = window_first_row;
      window_redraw(line, window_first_row);
    }
    show_cursor_cell();
    return;
  }
  console_.bell();  // the document is complete
}

void Editor::show_capitals_hint() {
  session_.set_attribute(session_.bar_attribute());
  const auto bar = console_.screen().attribute();
  std::string text = "   " + std::string(capitals_hint);
  text.resize(screen_cols - 27, ' ');
  put_text(1, 28, text, bar);
  hint_shown_ = true;
  plain_colour();
}

}  // namespace tola::rir
