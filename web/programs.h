// The programs the shell starts, in the page (no processes in a browser): tcode runs
// inside this module on the same console, Edit opens the page's own text editor.
#pragma once
#include <string>
#include <vector>

#include "console/console.h"
#include "console/process.h"
#include "shell/last_compile.h"
#include "shell/shell.h"

namespace tola::web {

// The names the shell is given for the interpreter and the editor.
inline constexpr const char* tcode_name = "tcode";
inline constexpr const char* editor_name = "editor";

// Given the last compilation, the editor marks the lines of its errors in their file.
ProgramServices program_services(const LastCompile* last = nullptr);

// Runs argv as the shell asks: {"tcode", FILE.BAS, "/F:n"} or {"editor", ["+LINE"],
// [FILE]}; any other program is not started.
RunResult run_in_page(Console& console, const std::vector<std::string>& argv, const LastCompile* last = nullptr);

// Runs a compiled program on the console, as tcode does on a terminal: a fresh
// screen, its last screen kept until a key, then the caller's screen back.
// Returns tcode's exit status (0 normal end, 1 stopped by an error, 2 not T-Code).
// debug: under the debugger (F8 in eXecute's box), which says how the run ended.
int run_tcode(Console& console, const std::string& path, int max_files, bool debug = false);

}  // namespace tola::web
