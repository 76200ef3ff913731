/*
 * Edits one line of text in a screen field that may be narrower than the text. A key goes through
 * handle, which changes the text and the cursor and then shifts the first shown character so that
 * the cursor's cell stays inside the field; draw paints that stretch with its marks. edit loops
 * over the two, and read_input_line wraps it for a field at the cursor. A refused character sets a
 * flag that stays until set_text or clear_refused, so callers can read it after the line has
 * ended.
 */
#include "shell/input_line.h"

#include <algorithm>

#include "console/keys.h"

namespace tola {

namespace {

constexpr unsigned char hidden_left_mark = 0xAE;   // «
constexpr unsigned char hidden_right_mark = 0xAF;  // »

}  // namespace

InputLine::InputLine(Field field, int max_length, bool esc_cancels)
    : field_(field), max_length_(std::max(1, max_length)), esc_cancels_(esc_cancels) {
  // The width is cut at the right edge of the screen: at column 70 of 80, a width of 20 becomes
  // 11.
  field_.width = std::max(1, std::min(field_.width, screen_cols - field_.col + 1));
}

void InputLine::set_text(std::string text) {
  if (static_cast<int>(text.size()) > max_length_) text.resize(static_cast<std::size_t>(max_length_));
  text_ = std::move(text);
  cursor_ = static_cast<int>(text_.size());
  first_shown_ = 0;
  refused_ = false;
  keep_cursor_in_view();
}

// The field shows width characters from first_shown_; the cursor may stand one past
// the last character, so a full field keeps that cell free as well.
void InputLine::keep_cursor_in_view() {
  if (cursor_ < first_shown_) first_shown_ = cursor_;
  // With width 5 and the cursor at 5 behind five characters, first_shown_ becomes 1: characters 1
  // to 4 show and the fifth cell is left for the cursor.
  if (cursor_ > first_shown_ + field_.width - 1) first_shown_ = cursor_ - field_.width + 1;
  first_shown_ = std::max(0, first_shown_);
}

InputLine::State InputLine::handle(const Key& k, Screen& screen) {
  const int length = static_cast<int>(text_.size());
  if (k.extended) {
    switch (k.code) {
      case key::left: cursor_ = std::max(0, cursor_ - 1); break;
      case key::right: cursor_ = std::min(length, cursor_ + 1); break;
      case key::home: cursor_ = 0; break;
      case key::end: cursor_ = length; break;
      case key::del:
        if (cursor_ < length) text_.erase(static_cast<std::size_t>(cursor_), 1);
        break;
      default: break;
    }
  } else if (k.code == key::enter) {
    return State::entered;
  } else if (k.code == key::esc) {
    if (esc_cancels_) return State::cancelled;
    text_.clear();
    cursor_ = 0;
  } else if (k.code == key::backspace) {
    // The cursor steps back before the erase, so the character to its left goes and the cursor
    // takes its place.
    if (cursor_ > 0) text_.erase(static_cast<std::size_t>(--cursor_), 1);
  } else if (k.code >= 32 && k.code != 127) {
    if (length >= max_length_) {
      refused_ = true;
      screen.ring_bell();
    } else {
      text_.insert(static_cast<std::size_t>(cursor_++), 1, static_cast<char>(k.code));
    }
  }
  keep_cursor_in_view();
  // Deleting near the end may leave room on the left: show as much as fits.
  const int room = static_cast<int>(text_.size()) + 1 - field_.width;
  // With 10 characters and width 5, room is 6: starting later than 6 would leave blank cells while
  // text is still hidden on the left.
  if (first_shown_ > std::max(0, room)) first_shown_ = std::max(0, room);
  keep_cursor_in_view();
  return State::editing;
}

void InputLine::draw(Screen& screen) {
  const int left_col = field_.col - 1, right_col = field_.col + field_.width;
  // The side cells are read once, before a mark can cover them; read again later, a mark would be
  // saved as background.
  if (!kept_sides_) {
    if (left_col >= 1) left_side_ = screen.cell(field_.row, left_col);
    if (right_col <= screen_cols) right_side_ = screen.cell(field_.row, right_col);
    kept_sides_ = true;
  }
  const unsigned char attr = screen.attribute();
  for (int i = 0; i < field_.width; ++i) {
    const std::size_t at = static_cast<std::size_t>(first_shown_ + i);
    const unsigned char ch = at < text_.size() ? static_cast<unsigned char>(text_[at]) : ' ';
    screen.put(field_.row, field_.col + i, ch, attr);
  }
  const bool hidden_left = first_shown_ > 0;
  const bool hidden_right = first_shown_ + field_.width < static_cast<int>(text_.size());
  if (left_col >= 1)
    screen.put(field_.row, left_col, hidden_left ? hidden_left_mark : left_side_.ch,
               hidden_left ? attr : left_side_.attr);
  if (right_col <= screen_cols)
    screen.put(field_.row, right_col, hidden_right ? hidden_right_mark : right_side_.ch,
               hidden_right ? attr : right_side_.attr);
  screen.locate(field_.row, field_.col + cursor_ - first_shown_);
}

InputLine::State InputLine::edit(Console& console) {
  Screen& screen = console.screen();
  State state = State::editing;
  draw(screen);
  while (state == State::editing) {
    state = handle(console.wait_key(), screen);
    draw(screen);
  }
  screen.locate(field_.row, 1);
  screen.newline();
  return state;
}

std::string too_long_text(int max_length) {
  return " Al massimo " + std::to_string(max_length) +
         " caratteri: quelli scritti in pi\x97 non sono stati presi. Invio conferma.";
}

std::string read_input_line(Console& console, int width, int max_length, bool* refused) {
  Screen& screen = console.screen();
  InputLine line({screen.row(), screen.col(), width}, max_length);
  line.edit(console);
  // The final state is not needed: without esc_cancels only Enter ends the edit.
  if (refused) *refused = line.refused();
  return line.text();
}

}  // namespace tola
