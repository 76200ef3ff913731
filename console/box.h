// The box-drawing characters of code page 437, once for every screen and listing, and
// the frames that the screens draw with them.
#pragma once
#include <string>
#include <string_view>

#include "console/console.h"

namespace tola::box {

// Single lines: the menus, the chooser, the device box, the help viewer, the colours.
inline constexpr char top_left = '\xDA', top_right = '\xBF', bottom_left = '\xC0', bottom_right = '\xD9';
inline constexpr char horizontal = '\xC4', vertical = '\xB3';
inline constexpr char tee_left = '\xB4', tee_right = '\xC3', tee_up = '\xC1', cross = '\xC5';
// Double lines: the cross-referencer's tables and the rule under a printed page header.
inline constexpr char double_horizontal = '\xCD', double_vertical = '\xBA';
inline constexpr char double_top_left = '\xC9', double_top_right = '\xBB', double_top_tee = '\xCB';
inline constexpr char double_left_tee = '\xCC', double_right_tee = '\xB9', double_cross = '\xCE';
inline constexpr char double_bottom_left = '\xC8', double_bottom_right = '\xBC', double_bottom_tee = '\xCA';

// left, `inner` times fill, right.
std::string rule(char left, char fill, int inner, char right);
// The top and the bottom line of a single frame with `inner` columns inside.
inline std::string top_rule(int inner) { return rule(top_left, horizontal, inner, top_right); }
inline std::string bottom_rule(int inner) { return rule(bottom_left, horizontal, inner, bottom_right); }
// A row of a single frame: the sides around the text.
inline std::string side_row(std::string_view inside) {
  return vertical + std::string(inside) + vertical;
}

// A single frame in the current colour over rows top..bottom from column `left`, with
// `inner` blank columns inside: the sides and the blanks row by row, then the top and
// the bottom line.
void draw_frame(Console& console, int top, int bottom, int left, int inner);

}  // namespace tola::box
