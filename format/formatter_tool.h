// The formatter tool: chooser, then the indented (and, on the printer, paged) listing.
#pragma once
#include "console/console.h"

namespace tola {
// Runs the formatter from a cleared state; returns when the shell is to restart.
void run_formatter_tool(Console& console);
}  // namespace tola
