/*
 * Implements the blocking key wait, line editing and the local-time clock on top of the backend's
 * wait_key_for. The line editor keeps the text, the cursor and the first visible character, and
 * redraws its one-row window after each key it accepts.
 */
#include "console/console.h"

#include <algorithm>
#include <ctime>

namespace tola {

Key Console::wait_key() {
  for (;;) {
    // An empty result is only a timeout, so the wait starts again.
    if (auto k = wait_key_for(500)) return *k;
  }
}

Console::LineInput Console::input_line(int max_length) {
  Screen& s = screen();
  const int start_row = s.row();
  const int start_col = s.col();
  // If screen_cols is 80, starting at column 71 gives a limit of 9 characters and a window of 10
  // cells.
  if (max_length <= 0) max_length = screen_cols - start_col;
  const std::size_t limit = static_cast<std::size_t>(std::max(1, max_length));
  // The row from start_col shows `width` characters from first_shown; the cursor may
  // stand one past the last character, so that cell is kept free as well.
  const std::size_t width = static_cast<std::size_t>(screen_cols - start_col + 1);
  LineInput input;
  std::string& line = input.text;
  std::size_t cursor = 0, first_shown = 0;
  bool overwrite = false;
  const auto draw = [&] {
    if (cursor < first_shown) first_shown = cursor;
    // Scrolls just far enough: with width 10, cursor 10 moves first_shown from 0 to 1.
    if (cursor >= first_shown + width) first_shown = cursor - width + 1;
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t at = first_shown + i;
      const unsigned char ch = at < line.size() ? static_cast<unsigned char>(line[at]) : ' ';
      s.put(start_row, start_col + static_cast<int>(i), ch, s.attribute());
    }
    s.locate(start_row, std::min(screen_cols, start_col + static_cast<int>(cursor - first_shown)));
  };
  for (;;) {
    const Key k = wait_key();
    if (k.extended) {
      switch (k.code) {
        case key::left: if (cursor > 0) --cursor; break;
        case key::right: if (cursor < line.size()) ++cursor; break;
        case key::home: cursor = 0; break;
        case key::end: cursor = line.size(); break;
        case key::del: if (cursor < line.size()) line.erase(cursor, 1); break;
        case key::insert: overwrite = !overwrite; break;
        // Continues the outer loop, skipping the redraw.
        default: continue;
      }
    } else if (k.code == key::enter) {
      break;
    } else if (k.code == key::ctrl_c) {
      // Text typed so far stays in the result.
      input.interrupted = true;
      break;
    } else if (k.code == key::backspace) {
      if (cursor > 0) line.erase(--cursor, 1);
    } else if (k.code == key::esc) {
      line.clear();
      cursor = 0;
    } else if (k.code >= 32 && k.code != 127) {
      // Overwriting does not lengthen the line, so it still works at the limit; at the line's end
      // typing inserts instead.
      if (overwrite && cursor < line.size()) line[cursor++] = static_cast<char>(k.code);
      else if (line.size() < limit) line.insert(cursor++, 1, static_cast<char>(k.code));
      else continue;
    } else {
      continue;
    }
    draw();
  }
  // The line as it stays on the screen: from its start.
  cursor = 0;
  first_shown = 0;
  draw();
  // draw() fills screen cells directly, so on_write first receives the text here, finished and
  // without the editing steps.
  on_write(line);
  on_write("\r");
  s.locate(start_row, 1);
  s.newline();
  return input;
}

ClockReading Console::clock() const {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char date[16], time[16];
  std::strftime(date, sizeof date, "%m-%d-%Y", &tm);
  std::strftime(time, sizeof time, "%H:%M:%S", &tm);
  return {date, time};
}

}  // namespace tola
