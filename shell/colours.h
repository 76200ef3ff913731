// The colour set-up: a grid of every foreground/background pair of the colours 0-7,
// a blinking cursor moved with the arrows (or 8, 2, 4, 6), "M" and "B" to choose the
// menu and bar attributes (optionally bright), "C" to take the current ones, Enter to
// save them in tola.ini, Esc to leave. Called from the command loop and returns to it.
#pragma once
#include <string>

#include "shell/session.h"

namespace tola {

// The choices shown under "NUOVI". A fresh shell starts them at 0; the shell keeps
// them from one use of the set-up to the next.
struct ColourChoice {
  int menu_attribute = 0;
  int bar_attribute = 0;
};

// The grid's geometry: foreground = row - 9, background = (column - 9) / 8.
inline constexpr int grid_first_row = 9, grid_last_row = 16;
inline constexpr int grid_first_col = 10, grid_last_col = 66, grid_cell_width = 8;

// The one line of tola.ini without its line end: each attribute printed with its sign
// place and a trailing blank, the second from the next 14-column print zone.
std::string settings_line(int menu_attribute, int bar_attribute);

// Runs the set-up. On a saved choice tola.ini (in the current directory) is replaced
// atomically and then the session takes the new attributes; a file that cannot be
// written throws tola::Failure and leaves the session's colours as they were.
void colour_setup(Session& session, ColourChoice& choice);
// The same, starting from the choices of a fresh shell.
void colour_setup(Session& session);

}  // namespace tola
