// The compiler tool: chooser, device prompt, compilation with progress and Esc.
#pragma once
#include <string>

#include "console/console.h"
#include "shell/session.h"

namespace tola {

struct CompilerTables;

// Runs the compiler from a cleared state; returns when the shell is to restart.
void run_compiler_tool(Console& console);

// The part after the chooser: clears the screen, compiles the source with its listing
// on the device, shows progress and takes Esc, reports run-time failures, and waits for
// a key after a listing on the screen.
void compile_to_device(Session& session, const CompilerTables& tables, const std::string& source,
                       const std::string& device);

}  // namespace tola
