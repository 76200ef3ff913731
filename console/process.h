// External programs, run as an argument vector (never through a shell), with the
// terminal released before and redrawn after.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace tola {

struct RunResult {
  bool started = false;  // false: the program could not be started (not found, ...)
  int status = 0;        // exit status when started
};

// Runs argv[0] found on PATH (or as a path when it holds a "/"), waits for it.
// Every argument reaches the program as it is (no shell). An argv[0] with blanks
// that names no program ("emacs -nw") is split on blanks into words.
RunResult run_program(Console& console, const std::vector<std::string>& argv);

// The project's tcode: beside the running executable, else on PATH.
std::optional<std::string> find_tcode();
// The text editor: $VISUAL, $EDITOR, else the first of editor, nano, vi on PATH.
std::optional<std::string> find_editor();
// The argument vector that edits file: the editor's words, then the file.
// Empty when there is no editor.
std::vector<std::string> editor_command(const std::string& file);
// An executable on PATH, or nullopt.
std::optional<std::string> find_on_path(const std::string& program);

}  // namespace tola
