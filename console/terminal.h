// The terminal backend (ncursesw): draws only the cells that changed, maps CP437 to
// Unicode and the PC colours to the terminal, decodes keys into PC key codes, and
// restores the terminal on every way out (normal end, exception, SIGINT, SIGTERM, SIGHUP).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"

namespace tola {

// Takes over the terminal. Throws std::runtime_error with an Italian message when
// standard input/output is not a terminal, the terminal type is unknown or cannot
// place the cursor (TERM=dumb), or the terminal is smaller than 80 x 25. Also lets a
// write beyond the file-size limit fail as disk full (ignore_file_size_signal).
//
// When the terminal's input ends or fails (the window closed while SIGHUP is
// ignored), the next key read restores the terminal, calls the handler given to
// on_terminal_lost (to close the program's files) and ends the program with
// terminal_lost_status.
std::unique_ptr<Console> make_terminal_console();

// The lines that tell a terminal of cols x rows that it is too small, each at most
// cols wide and broken only between words; at widths where even that cannot be done
// a shorter text is used (none at width 1).
std::vector<std::string> size_message_lines(int cols, int rows);

inline constexpr int terminal_lost_status = 129;  // as a hang-up would end it
void on_terminal_lost(void (*handler)());

// Leaves the full-screen mode for good (also done by the console's destructor);
// text written to stdout afterwards stays in the user's terminal.
void end_terminal();

}  // namespace tola
