// A line of input in a field of a box: the text may be longer than the field (up to
// max_length characters, 255 by default) and scrolls horizontally to keep the cursor in
// view, so nothing typed is cut. Marks beside the field (0xAE, 0xAF) tell of text hidden
// to the left or the right.
//
// Keys: printable characters are inserted at the cursor; Backspace and Del delete;
// Left, Right, Home and End move; Esc empties the line (or, with esc_cancels, gives up);
// Enter ends it. A character typed when the line is full is refused with the bell and
// remembered (refused()), so the caller can say so before it uses the text.
//
// The widget works key by key (handle, draw) for a caller that has its own loop, and
// edit() runs the loop on a console.
#pragma once
#include <string>

#include "console/console.h"

namespace tola {

inline constexpr int max_input_length = 255;

class InputLine {
 public:
  // The field: its row, first column and width on the screen.
  struct Field {
    int row = 1;
    int col = 1;
    int width = 20;
  };
  enum class State { editing, entered, cancelled };

  explicit InputLine(Field field, int max_length = max_input_length, bool esc_cancels = false);

  // Starting text (cut to max_length), cursor at its end.
  void set_text(std::string text);
  const std::string& text() const { return text_; }
  int cursor() const { return cursor_; }        // 0-based position in text()
  int first_shown() const { return first_shown_; }  // the first character the field shows
  int max_length() const { return max_length_; }
  // True when a character was refused because the line was full (since set_text).
  bool refused() const { return refused_; }
  void clear_refused() { refused_ = false; }

  // One key. Returns entered on Enter, cancelled on Esc with esc_cancels, else editing.
  // Rings the bell on the screen for a refused character.
  State handle(const Key& k, Screen& screen);

  // Paints the field in the screen's current colour with the marks beside it, and
  // places the cursor. The cells beside the field are kept on the first draw and put
  // back where no mark is needed.
  void draw(Screen& screen);

  // Draws, then reads keys until Enter (or Esc with esc_cancels); the cursor is then
  // at the start of the next row, as after the console's line input. Returns the state
  // it ended in.
  State edit(Console& console);

 private:
  void keep_cursor_in_view();

  Field field_;
  int max_length_;
  bool esc_cancels_;
  std::string text_;
  int cursor_ = 0;
  int first_shown_ = 0;
  bool refused_ = false;
  bool kept_sides_ = false;
  Cell left_side_{}, right_side_{};
};

// What a caller shows when the line was full and a character was refused (CP437).
std::string too_long_text(int max_length);

// The usual use: an input line at the cursor, `width` cells wide, Esc empties. Returns
// the text; refused tells whether a character was refused at the limit.
std::string read_input_line(Console& console, int width, int max_length = max_input_length,
                            bool* refused = nullptr);

}  // namespace tola
