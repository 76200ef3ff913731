/*
 * Supplies the backend-independent part of the console: blocking key input, an echoing line editor
 * and the clock. The editor takes keys from wait_key, which loops over the backend's timed wait,
 * and draws straight into the screen model.
 */
#include "console/console.h"

#include <ctime>

namespace tola {

Key Console::wait_key() {
  for (;;) {
    if (auto k = wait_key_for(500)) return *k;
  }
}

std::string Console::read_line(int max_length) {
  Screen& s = screen();
  const int start_row = s.row();
  const int start_col = s.col();
  // From column 11 of an 80-column screen this allows 69 characters, ending in column 79, so the
  // cursor still has a cell.
  if (max_length <= 0) max_length = screen_cols - start_col;
  std::string line;
  auto redraw = [&](std::size_t old_len) {
    s.locate(start_row, start_col);
    std::string shown = line;
    // Blanks cover the tail of a longer previous text after Backspace or Esc.
    if (old_len > line.size()) shown.append(old_len - line.size(), ' ');
    for (std::size_t i = 0; i < shown.size() && start_col + static_cast<int>(i) <= screen_cols; ++i)
      s.put(start_row, start_col + static_cast<int>(i), static_cast<unsigned char>(shown[i]), s.attribute());
    s.locate(start_row, std::min(screen_cols, start_col + static_cast<int>(line.size())));
  };
  for (;;) {
    Key k = wait_key();
    if (k.extended) continue;
    if (k.code == key::enter) break;
    std::size_t old_len = line.size();
    if (k.code == key::backspace) {
      if (!line.empty()) line.pop_back();
    } else if (k.code == key::esc) {
      line.clear();
    } else if (k.code >= 32 && k.code != 127 && static_cast<int>(line.size()) < max_length) {
      line += static_cast<char>(k.code);
    } else {
      continue;
    }
    redraw(old_len);
  }
  // put bypasses write, so a mirroring backend gets the finished line only here.
  on_write(line);
  on_write("\r");
  s.locate(start_row, 1);
  s.newline();
  return line;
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
