// The compiler tool: chooser, device prompt, compilation with progress and Esc.
#pragma once
#include "console/console.h"

namespace tola {
// Runs the compiler from a cleared state; returns when the shell is to restart.
void run_compiler_tool(Console& console);
}  // namespace tola
