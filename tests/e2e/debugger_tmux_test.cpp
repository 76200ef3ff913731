// The debugger in a real terminal (tmux, 80 x 25) under xterm, vt100 and the Linux
// console: from the menus, eXecute, the program's name and F8; the keys walk the program
// as the trace lists its lines, and the menus come back whole after Esc.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"
#include "tests/support/debugged_program.h"

namespace tola::e2e {
namespace {

class DebuggerInTmux : public TolaScreenTest {};

using tola::testing_support::passi;  // lines: see debugged_program.h

// The row of the source window that carries the mark, as "►" and the line number.
std::string marked(int line) {
  std::string n = std::to_string(line);
  return "\u25ba" + std::string(6 - n.size(), ' ') + n + " ";
}

TEST_F(DebuggerInTmux, StepsBreaksStepsOverShowsTheOutputAndEnds) {
  write("PASSI.T", passi);
  run({tola_binary().string(), "compile", "PASSI.T"}, dir);
  ASSERT_TRUE(fs::exists(dir / "PASSI.MAP"));
  for (const std::string terminal : {"xterm", "vt100", "linux"}) {
    SCOPED_TRACE(terminal);
    TmuxSession tmux(dir, tola_binary().string(), {.terminal = terminal, .env = {"TERM=" + terminal}});
    ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
    tmux.keys({"Right", "Up", "Enter"});  // Comandi, eXecute
    ASSERT_TRUE(tmux.wait_for({"Parametri:", "F8 passo passo"})) << tmux.screen();
    tmux.keys({"Escape"});  // the box may hold a program of an earlier compile
    tmux.text("PASSI");
    tmux.keys({"F8"});
    ASSERT_TRUE(tmux.wait_for({marked(1) + "PROGRAM PASSI", "F10 sopra"})) << tmux.screen();
    // as the trace lists them: 1, 6, 7, 8, 9, 8, 9
    for (int line : {6, 7, 8, 9, 8, 9}) {
      tmux.keys({"F8"});
      ASSERT_TRUE(tmux.wait_for({marked(line)})) << line << "\n" << tmux.screen();
    }
    // S=S+I has run twice
    EXPECT_TRUE(tmux.wait_for({"S            =  3", " I            =  2"})) << tmux.screen();
    // a breakpoint on line 10, F5 to it
    tmux.keys({"Down", "F9", "F5"});
    ASSERT_TRUE(tmux.wait_for({"\u25ba\u25a0   10 DOPPIO(S->D)", "S            =  6"})) << tmux.screen();
    // F10 over the call: at line 11 with its result, not inside DOPPIO
    tmux.keys({"F10"});
    ASSERT_TRUE(tmux.wait_for({marked(11), "D            =  12"})) << tmux.screen();
    tmux.keys({"F8"});
    ASSERT_TRUE(tmux.wait_for({marked(12)})) << tmux.screen();
    // F4: the program's own screen until a key
    tmux.keys({"F4"});
    ASSERT_TRUE(tmux.wait_until([](const std::string& s) {
      return s.find("D = 12") != std::string::npos && s.find("Debugger TOLA") == std::string::npos;
    })) << tmux.screen();
    tmux.keys({"x"});
    ASSERT_TRUE(tmux.wait_for({"Debugger TOLA", marked(12)})) << tmux.screen();
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.wait_for_menus(" eXecute ")) << tmux.screen();
    const std::vector<std::string> rows = lines_of(tmux.screen());
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[0].find("Debugger"), std::string::npos);
    tmux.keys({"Right", "Up", "Enter"});  // Utilita', Exit
    ASSERT_TRUE(tmux.wait_for({"Bye ... "}, false, true)) << tmux.screen(true);
  }
}

}  // namespace
}  // namespace tola::e2e
