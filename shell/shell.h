// The shell: its start (a fresh session, start-up problems shown once), the command
// loop with its error handler, and the commands of the loop. The loop returns to the
// caller when a tool is chosen or on exit; main then runs the tool and builds a new Shell.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/process.h"
#include "shell/colours.h"
#include "shell/command_line.h"
#include "shell/last_compile.h"
#include "shell/menus.h"
#include "shell/session.h"

namespace tola {

enum class ToolChoice { exit, compiler, formatter, xref, rir };

// How the shell starts external programs; tests put their own functions here.
// Whether an editor takes "+LINE" before the file to open it at that line, as nano, vi,
// vim, emacs and most terminal editors do; false for the few known not to (they would
// take "+7" for a file name). The editor as found: a name, a path or "name -options".
bool editor_takes_line(const std::string& editor);

struct ProgramServices {
  std::function<RunResult(Console&, const std::vector<std::string>&)> run = run_program;
  std::function<std::optional<std::string>()> tcode = find_tcode;
  std::function<std::optional<std::string>()> editor = find_editor;
};

class Shell {
 public:
  // Given the last compilation (kept by the restart loop), Edit and eXecute start from
  // what it left, and Edit opens the file of its first error at that error's line.
  explicit Shell(Console& console, ProgramServices programs = {}, const LastCompile* last = nullptr);

  // The shell start: shows the start-up problems, then runs the command loop until a
  // tool or exit is chosen. On exit the screen has been cleared. Given `shown`, a
  // problem already in it is not shown again, and the ones shown are added to it (the
  // restart loop keeps it, so a notice appears once per run, not after every tool).
  ToolChoice run(std::vector<std::string>* shown = nullptr);

  // One pass of the command loop (menu step, splitting, command); a value when the
  // loop is to end. Failures are left to the caller (run() holds the handler).
  std::optional<ToolChoice> pass();
  // Carries out one command line (the pass without its menu step).
  std::optional<ToolChoice> execute(std::string_view command_line);

  Session& session() { return session_; }
  const MenuSelection& selection() const { return selection_; }

  static constexpr const char* loading_tcode = "Carico l'interprete di T-Code ....";
  static constexpr const char* no_tcode = "Interprete T-Code non trovato.";
  static constexpr const char* no_editor = "Impossibile avviare l'editor di testo.";
  static constexpr const char* no_editor_reason = "nessun editor: installa nano o imposta EDITOR";
  static constexpr const char* no_tcode_reason = "tcode non \x8a accanto a tola n\x82 sul PATH";

 private:
  // Words 1 and 2 of the command line, as file names on disk.
  struct Parameters {
    std::string first, second;
  };
  struct Command {
    std::string_view word;
    std::optional<ToolChoice> (Shell::*run)(const Parameters&);
  };
  static const Command commands[];

  std::optional<ToolChoice> command_dir(const Parameters&);
  std::optional<ToolChoice> command_del(const Parameters&);
  std::optional<ToolChoice> command_type(const Parameters&);
  std::optional<ToolChoice> command_print(const Parameters&);
  template <ToolChoice tool>
  std::optional<ToolChoice> command_tool(const Parameters&) { return tool; }
  std::optional<ToolChoice> command_help(const Parameters&);
  std::optional<ToolChoice> command_colours(const Parameters&);
  std::optional<ToolChoice> command_exit(const Parameters&);
  std::optional<ToolChoice> command_edit(const Parameters&);
  std::optional<ToolChoice> command_ren(const Parameters&);

  void show_problems(std::vector<std::string>* shown);
  // Message 8 on row 24 and, on row 25, what happened (empty: nothing more is known).
  void error_handler(const std::string& reason = {});
  void directory(const std::string& pattern);
  void listing_copy(const std::string& name, const std::string& device);
  void edit(const std::string& name);
  // stepped: under the debugger (F8 in eXecute's box)
  void run_tcode_program(const std::string& word, bool stepped = false);
  void report(const std::string& text, const std::string& reason = {});  // rows 24 and 25, then the key wait

  Console& console_;
  Session session_;
  ProgramServices programs_;
  const LastCompile* last_;
  MenuSelection selection_;
  Menus menus_;
  bool stepped_run_ = false;  // this pass's program runs under the debugger (F8)
  ColourChoice new_colours_;  // the colour set-up's choices, kept for this shell run
};

}  // namespace tola
