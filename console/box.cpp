/*
 * Builds the lines of a frame as strings and places them by row and column, writing through the
 * console so that on_write receives them too.
 */
#include "console/box.h"

namespace tola::box {

std::string rule(char left, char fill, int inner, char right) {
  std::string s(1, left);
  s.append(static_cast<std::size_t>(inner), fill);
  s += right;
  return s;
}

void draw_frame(Console& console, int top, int bottom, int left, int inner) {
  Screen& screen = console.screen();
  const std::string middle = side_row(std::string(static_cast<std::size_t>(inner), ' '));
  for (int row = top; row <= bottom; ++row) {
    screen.locate(row, left);
    console.write(middle);
  }
  // Replaces the side rows just drawn at top and bottom.
  screen.locate(top, left);
  console.write(top_rule(inner));
  screen.locate(bottom, left);
  console.write(bottom_rule(inner));
}

}  // namespace tola::box
