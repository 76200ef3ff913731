// The terminal backend (ncursesw): draws only the cells that changed, maps CP437 to
// Unicode and the PC colours to the terminal, decodes keys into PC key codes, and
// restores the terminal on every way out (normal end, exception, SIGINT, SIGTERM, SIGHUP).
#pragma once
#include <memory>
#include <string>

#include "console/console.h"

namespace tola {

// Takes over the terminal. Throws std::runtime_error with an Italian message when
// standard input/output is not a terminal or the terminal is smaller than 80 x 25.
std::unique_ptr<Console> make_terminal_console();

// Leaves the full-screen mode for good (also done by the console's destructor);
// text written to stdout afterwards stays in the user's terminal.
void end_terminal();

}  // namespace tola
