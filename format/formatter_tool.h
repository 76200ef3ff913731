// The formatter tool: chooser, then the indented (and, on the printer, paged) listing.
#pragma once
#include "console/console.h"
#include "shell/chooser.h"
#include "shell/session.h"

namespace tola {

// Runs the formatter from a cleared state; returns when the shell is to restart.
void run_formatter_tool(Console& console);

// The part after the chooser: clears the screen, opens the chosen source and device,
// writes the listing and closes both. Its failures end in the tool's error handler
// (bell, message 11 or 9, a key wait); it returns when the shell is to restart.
void format_chosen_source(Session& session, const ChooserResult& choice);

}  // namespace tola
