// The compiler tool: chooser, device prompt, compilation with progress and Esc.
#pragma once
#include <string>

#include "console/console.h"
#include "shell/last_compile.h"
#include "shell/session.h"

namespace tola {

struct CompilerTables;

// Runs the compiler from a cleared state; returns when the shell is to restart. Given
// `last`, it is set to what this compilation leaves for Edit and eXecute.
void run_compiler_tool(Console& console, LastCompile* last = nullptr);

// The part after the chooser: clears the screen, compiles the source with its listing
// on the device, shows progress and takes Esc, reports run-time failures, and waits for
// a key after a listing on the screen. Before that key wait the screen says where the
// first error is and how to get there (or, after a clean compilation, how to run it).
void compile_to_device(Session& session, const CompilerTables& tables, const std::string& source,
                       const std::string& device, LastCompile* last = nullptr);

}  // namespace tola
