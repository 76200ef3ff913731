// The real tola in a real 80 x 25 terminal (tmux), as a user walks it: the menu screen,
// Directory, Exit; and the road of a program: Compil of an example through the menus,
// then eXecute of the compiled program under tcode; a program that reads the keyboard.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

class TolaInTmux : public TolaScreenTest {};

TEST_F(TolaInTmux, MenusDirectoryAndExit) {
  const fs::path tola = tola_binary();
  std::ofstream(dir / "saluto.t") << "PROGRAM SALUTO\r\nBEGIN\r\n  PRINT \"CIAO\"\r\nEND PROGRAM\r\n";

  {
    TmuxSession tmux(dir, tola.string());
    ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi ", " Directory", "\xE2\x94\x8C"})) << tmux.screen();

    tmux.keys({"Enter"});  // menu 1, entry 1: Directory
    ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
    tmux.keys({"Enter"});  // no pattern: every file
    ASSERT_TRUE(tmux.wait_for({"saluto.t", "tola.msg"}, true)) << tmux.screen();

    tmux.keys({"x"});  // the key wait, then the menus again with Directory still current
    ASSERT_TRUE(tmux.wait_for({" Files ", " Directory"})) << tmux.screen();

    tmux.keys({"Left", "Down", "Down", "Enter"});  // Utilita', Exit
    EXPECT_TRUE(tmux.wait_for({"Bye ... "}, false, true)) << tmux.screen(true);
    EXPECT_EQ(tmux.screen().find(" Files "), std::string::npos);  // the menus are gone
    EXPECT_EQ(tmux.exit_status(), 0);
  }
  EXPECT_EQ(temporaries_left(dir), "");
}


TEST_F(TolaInTmux, CompileAnExampleThroughTheMenusAndRunIt) {
  const fs::path tola = tola_binary();
  copy_example("CIAO.T");
  {
    TmuxSession tmux(dir, tola.string());
    ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();

    tmux.keys({"Right", "Enter"});  // Comandi, Compil: the chooser lists CIAO.T
    ASSERT_TRUE(tmux.wait_for({"CIAO.T"})) << tmux.screen();
    tmux.keys({"Enter"});  // the highlighted name
    ASSERT_TRUE(tmux.wait_for({"Device di uscita [SCRN:]"})) << tmux.screen();
    tmux.keys({"Enter"});  // the listing on the screen
    ASSERT_TRUE(tmux.wait_for({"Nessun errore: il programma \xC3\xA8 stato tradotto."})) << tmux.screen();
    // The key wait at the bottom right, saying what it waits for: the tool is done.
    ASSERT_TRUE(tmux.wait_for({"Per eseguirlo: menu Comandi, voce eXecute (CIAO).\n",
                               "\n                                          Premi un tasto per tornare ai menu T"}))
        << tmux.screen();
    EXPECT_TRUE(fs::exists(dir / "CIAO.BAS"));
    EXPECT_EQ(temporaries_left(dir), "");

    tmux.keys({"x"});  // after a tool the menus start again at Files
    ASSERT_TRUE(tmux.wait_for({" Files ", " Directory"})) << tmux.screen();

    // Comandi, eXecute (entry 6, one up from entry 1), the program's name.
    tmux.keys({"Right", "Up", "Enter"});
    ASSERT_TRUE(tmux.wait_for({"Parametri: CIAO "})) << tmux.screen();  // the program just compiled
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({"CIAO, MONDO!", "SOMMA: 10", "PRODOTTO: 21", "QUADRATO DI 7 = 49",
                               "Premi un tasto per tornare"}))
        << tmux.screen();
    tmux.keys({"x"});
    ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();

    // eXecute is still current after a command: Utilita', then up to its last entry, Exit.
    tmux.keys({"Right", "Up", "Enter"});
    EXPECT_TRUE(tmux.wait_for({"Bye ... "}, false, true)) << tmux.screen(true);
    EXPECT_EQ(tmux.exit_status(), 0);
  }
  EXPECT_EQ(temporaries_left(dir), "");
}

// A program that talks with the user in the terminal: INPUT echoes the line typed,
// GET takes one key without Enter, and after "!$K" GET does not wait.
TEST_F(TolaInTmux, AnInteractiveExampleRunsInTheTerminal) {
  copy_example("SCELTE.T");
  TmuxSession tmux(dir, tola_binary().string());
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  tmux.keys({"Right", "Enter"});  // Comandi, Compil
  ASSERT_TRUE(tmux.wait_for({"SCELTE.T"})) << tmux.screen();
  tmux.keys({"Enter", "Enter"});  // the name, the screen
  ASSERT_TRUE(tmux.wait_for_key_wait({"Nessun errore"})) << tmux.screen();
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  tmux.keys({"Right", "Up", "Enter"});  // Comandi, eXecute
  ASSERT_TRUE(tmux.wait_for({"Parametri: SCELTE "})) << tmux.screen();
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"QUANTI ANNI HAI\n?"})) << tmux.screen();
  tmux.text("12");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"? 12\nRAGAZZO\nPREMI UN TASTO\n"})) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("HAI PREMUTO"), std::string::npos);  // GET is waiting
  tmux.text("X");
  ASSERT_TRUE(tmux.wait_for({"HAI PREMUTO X\nFINE\n", "Premi un tasto per tornare"})) << tmux.screen();
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" eXecute ")) << tmux.screen();
  EXPECT_EQ(temporaries_left(dir), "");
}

// Below 80 x 25 tola says what it needs: at the start it ends with status 1; when the
// window shrinks later it waits and redraws the menus when it fits again.
TEST_F(TolaInTmux, ATerminalTooSmallIsExplained) {
  const std::string message = "Il terminale deve avere almeno 80 colonne e 25 righe (ora 70 x 20).";
  {
    TmuxOptions small;
    small.columns = 70;
    small.rows = 20;
    TmuxSession tmux(dir, tola_binary().string(), small);
    EXPECT_EQ(tmux.exit_status(), 1);
    EXPECT_TRUE(tmux.wait_for({message}, false, true)) << tmux.screen(true);
  }
  TmuxSession tmux(dir, tola_binary().string());
  ASSERT_TRUE(tmux.wait_for({" Directory", "T O L A"})) << tmux.screen();  // drawn to its last row
  // The menu screen but for row 1, whose clock runs.
  const auto below_row_1 = [](const std::string& s) { return s.substr(std::min(s.find('\n'), s.size())); };
  const std::string menus = below_row_1(tmux.screen());
  tmux.resize(70, 20);
  ASSERT_TRUE(tmux.wait_for({message})) << tmux.screen();
  EXPECT_EQ(tmux.screen().find(" Files "), std::string::npos);
  tmux.resize(80, 25);
  EXPECT_TRUE(tmux.wait_until([&](const std::string& s) { return below_row_1(s) == menus; }))
      << tmux.screen() << "\nexpected:\n" << menus;
  tmux.keys({"Enter"});  // Directory is still current
  EXPECT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
}
// A program that never ends is stopped with Ctrl+C; tcode says where, and tola, which
// ignored the interrupt while it waited, goes on.
TEST_F(TolaInTmux, CtrlCStopsARunawayProgramAndTolaGoesOn) {
  write("GIRA.T",
        "PROGRAM GIRA\r\nBEGIN\r\n  PRINT(\"GIRO\")\r\n  REPEAT\r\n    I=1\r\n  UNTIL I=0\r\nEND PROGRAM\r\n");
  run({tola_binary().string(), "compile", "GIRA.T"}, dir);
  ASSERT_TRUE(fs::exists(dir / "GIRA.BAS"));
  TmuxSession tmux(dir, tola_binary().string());
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  tmux.keys({"Right", "Up", "Enter"});  // Comandi, eXecute
  ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
  tmux.text("GIRA");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"GIRO\n"})) << tmux.screen();
  tmux.keys({"C-c"});
  ASSERT_TRUE(tmux.wait_for({"Interrotto in ", "Premi un tasto per tornare"})) << tmux.screen();
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" eXecute ")) << tmux.screen();
  tmux.keys({"Right", "Up", "Enter"});  // Utilita', Exit
  EXPECT_EQ(tmux.exit_status(), 0) << tmux.screen(true);
}

}  // namespace
}  // namespace tola::e2e
