// The cross-reference tool: key.dat, the chooser and the device prompt, then the table
// of the chosen source on the chosen device (paged on the screen), and back to the shell.
#pragma once
#include "console/console.h"
#include "language/tables.h"
#include "shell/chooser.h"
#include "shell/session.h"

namespace tola {

// Runs the cross-referencer from a cleared state; returns when the shell is to restart.
void run_xref_tool(Console& console);

// The part after the chooser: clears the screen, opens the source and the device,
// reads the whole source, then writes the listing and closes both. Its failures end in
// the tool's error handler (bell, an empty line, message 11 or 9, a key wait); Esc at a
// full screen of the listing ends it. Returns when the shell is to restart.
void xref_chosen_source(Session& session, const KeywordTable& keywords, const ChooserResult& choice);

}  // namespace tola
