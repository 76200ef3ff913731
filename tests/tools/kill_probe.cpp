// The writer that scripts/kill_writes.py kills at random moments: runs one tool's
// work after the chooser on the test console, writing real files in the current
// directory.
//   kill_probe compile SOURCE DEVICE   the compiler: DEVICE gets the listing, and the
//                                      .BAS is written when there are no errors
//   kill_probe format SOURCE DEVICE    the formatter's listing into DEVICE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/compiler_tool.h"
#include "console/test_console.h"
#include "format/formatter_tool.h"
#include "language/tables.h"
#include "shell/chooser.h"
#include "shell/session.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "compile") != 0 && std::strcmp(argv[1], "format") != 0)) {
    std::fputs("usage: kill_probe compile|format SOURCE DEVICE\n", stderr);
    return 2;
  }
  const std::string source = argv[2], device = argv[3];
  tola::TestConsole console;
  try {
    tola::Session session(console);
    if (std::strcmp(argv[1], "compile") == 0) {
      const tola::CompilerTables tables = tola::load_compiler_tables();
      tola::compile_to_device(session, tables, source, device);
    } else {
      tola::format_chosen_source(session, tola::ChooserResult{true, source, device});
    }
  } catch (const tola::ScriptExhausted&) {
    // The key wait at the end: the work is done.
  }
  // What the tool showed, for a run that did not write what was expected.
  if (std::getenv("KILL_PROBE_SCREEN"))
    for (int r = 1; r <= tola::screen_rows; ++r) std::fprintf(stderr, "%s\n", console.row(r).c_str());
  return 0;
}
