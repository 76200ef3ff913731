// What the last compilation in the menus left for the commands after it: after errors,
// the file of the first error and its line (Comandi, Edit opens it there); after a clean
// compilation, the program's name (Comandi, eXecute runs it). The restart loop keeps one
// of these for the whole run, so it outlives the compiler tool and the shells after it.
#pragma once
#include <string>
#include <vector>

namespace tola {

struct LastCompile {
  enum class Outcome { none, errors, clean };
  Outcome outcome = Outcome::none;
  // After errors: the file of the first error, as on disk and as the Edit box shows it
  // (CP437), its line (0 when the line is not known) and every line of that file that
  // an error was reported on, ascending, without repeats.
  std::string error_file;
  std::string error_file_text;
  int error_line = 0;
  std::vector<int> error_lines;
  // After a clean compilation: what the eXecute box holds (CP437), the program's name
  // without ".BAS".
  std::string program_text;

  // The text each parameter box starts with (empty: none).
  std::string edit_box_text() const { return outcome == Outcome::errors ? error_file_text : std::string(); }
  std::string execute_box_text() const { return outcome == Outcome::clean ? program_text : std::string(); }
};

}  // namespace tola
