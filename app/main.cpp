// tola: the shell and its tools, one after the other. Each round builds a fresh shell
// (catalogue and settings read again); a tool chosen there runs as a fresh object, and
// when it ends the next round starts the shell again at menu 1, entry 1.
//
// This is the only place that knows every tool. To add one: give it its own directory
// with a `run_..._tool(Console&)` entry (catching its own failures), a library line in
// CMakeLists.txt linked into tola below, a ToolChoice value and a command row in
// shell/shell.cpp, and its case in run_tool here.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "compiler/compiler_tool.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/stream_console.h"
#include "console/terminal.h"
#include "format/formatter_tool.h"
#include "rir/editor.h"
#include "shell/help_viewer.h"
#include "shell/shell.h"
#include "shell/tool_failure.h"
#include "xref/xref_tool.h"
#ifdef __EMSCRIPTEN__
#include "web/programs.h"
#endif

namespace {

void run_tool(tola::ToolChoice tool, tola::Console& console, tola::LastCompile& last_compile) {
  switch (tool) {
    case tola::ToolChoice::compiler: tola::run_compiler_tool(console, &last_compile); break;
    case tola::ToolChoice::formatter: tola::run_formatter_tool(console); break;
    case tola::ToolChoice::xref: tola::run_xref_tool(console); break;
    case tola::ToolChoice::rir:
      // Shift+F10 in the editor: the help viewer over the editing screen.
      tola::rir::run_rir_tool(console, [](tola::Session& session) { tola::show_help(session); });
      break;
    case tola::ToolChoice::exit: break;
  }
}

// A tool reports its own failures; one that escapes it is reported here as the tools
// report theirs, and ends that tool only.
void report_escaped_failure(tola::Console& console) {
  tola::Session session(console);
  tola::report_tool_failure(session, tola::current_failure());
}

}  // namespace

int main(int argc, char** argv) {
  tola::hold_closed_standard_streams();
  // past a file-size limit a write fails as a full disk does, reported, never a silent death
  tola::ignore_file_size_signal();
  // With arguments: one tool on the named files, no screen (app/command_line.h).
  if (argc > 1) return tola::run_command_line(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
  // tcode started from the menus shows a run-time error on its screen only: said again
  // on the error stream it would stay on the terminal's normal screen under the menus.
  ::setenv("TOLA_FROM_MENUS", "1", 1);
  std::unique_ptr<tola::Console> console;
  try {
    console = tola::make_terminal_console();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  try {
    std::vector<std::string> notices_shown;  // a start-up notice appears once per run
    tola::LastCompile last_compile;          // what the last Compil left for Edit and eXecute
    for (;;) {
#ifdef __EMSCRIPTEN__
      // no processes in a browser: tcode runs in this module, Edit in the page
      tola::ToolChoice tool = tola::Shell(*console, tola::web::program_services(&last_compile), &last_compile).run(&notices_shown);
#else
      tola::ToolChoice tool = tola::Shell(*console, {}, &last_compile).run(&notices_shown);
#endif
      if (tool == tola::ToolChoice::exit) break;
      try {
        run_tool(tool, *console, last_compile);
      } catch (const tola::Failure&) {
        report_escaped_failure(*console);
      } catch (const std::bad_alloc&) {
        report_escaped_failure(*console);
      }
      // Any other exception is a fault of the program: it ends the run below, with the
      // terminal restored and the exception's text on the error stream.
    }
  } catch (const std::exception& e) {
    tola::end_terminal();
    std::fprintf(stderr, "tola: %s\n", e.what());
    return 1;
  }
  console->flush();
  tola::end_terminal();
  std::fputs("Bye ... \n", stdout);
  return 0;
}
