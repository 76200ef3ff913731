// The R.I.R. editor in the real tola in a real 80 x 25 terminal (tmux, with TERM set to
// xterm-256color, whose Home and End arrive as ESC [ 1 ~ and ESC [ 4 ~).
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

class RirInTmux : public TolaScreenTest {
 protected:
  // xterm-256color: Home and End arrive as ESC [ 1 ~ and ESC [ 4 ~.
  TmuxSession start() { return TmuxSession(dir, tola_binary().string(), {"xterm-256color", {}, {}}); }
  // From the menus: Comandi, R.I.R.
  void open_editor(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
    tmux.keys({"Right", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(tmux.wait_for({"Nome del file [.RIR]"})) << tmux.screen();
  }
};

TEST_F(RirInTmux, NewProgramCommentAndSaveAndLeave) {
  TmuxSession tmux = start();
  open_editor(tmux);
  tmux.text("prova");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"libreria"})) << tmux.screen();
  tmux.text("n");
  ASSERT_TRUE(tmux.wait_for({"Nome file : prova.RIR", "PRG", "PROGRAM nome", "END PROGRAM", "F0 Salva & Esci"}))
      << tmux.screen();
  tmux.keys({"End"});
  ASSERT_TRUE(tmux.wait_for({"Riga :  5 "})) << tmux.screen();
  tmux.keys({"Home"});
  ASSERT_TRUE(tmux.wait_for({"Riga :  1 "})) << tmux.screen();
  tmux.text("\x1b[4~");  // End and Home as other terminals send them
  ASSERT_TRUE(tmux.wait_for({"Riga :  5 "})) << tmux.screen();
  tmux.text("\x1bOH");
  ASSERT_TRUE(tmux.wait_for({"Riga :  1 "})) << tmux.screen();
  tmux.keys({"S-F2"});  // the search, with Shift+F2 as the terminal sends it
  ASSERT_TRUE(tmux.wait_for({"Testo da cercare"})) << tmux.screen();
  tmux.text("END");
  tmux.keys({"Enter", "Enter"});
  ASSERT_TRUE(tmux.wait_for({"Riga :  5 "})) << tmux.screen();
  tmux.keys({"x", "Escape", "F2"});  // Esc, F2: the search again, for terminals without Shift+F2
  ASSERT_TRUE(tmux.wait_for({"Testo da cercare"})) << tmux.screen();
  tmux.text("PROGRAM");
  tmux.keys({"Enter", "Enter"});
  ASSERT_TRUE(tmux.wait_for({"Riga :  1 "})) << tmux.screen();
  tmux.keys({"x"});
  tmux.keys({"Down"});
  ASSERT_TRUE(tmux.wait_for({"Riga :  2 "})) << tmux.screen();
  tmux.keys({"F8"});
  ASSERT_TRUE(tmux.wait_for({"Testo del commento"})) << tmux.screen();
  tmux.text("NOTA");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"!NOTA", "Riga :  3 "})) << tmux.screen();
  tmux.keys({"F10"});
  ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
  EXPECT_EQ(read_file(dir / "prova.RIR"),
            "PROGRAM nome\r\n{dichiarazione}\r\n!NOTA\r\nBEGIN\r\n  {istruzione}\r\nEND PROGRAM\r\n");
}

// A program written through templates and phrases only, prepared with F5, compiled with
// Comandi, Compil and run with Comandi, eXecute.
TEST_F(RirInTmux, TemplatesToARunningProgram) {
  TmuxSession tmux = start();
  open_editor(tmux);
  tmux.text("prova");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"libreria"})) << tmux.screen();
  tmux.keys({"Enter"});  // any key but S: a program
  ASSERT_TRUE(tmux.wait_for({"PROGRAM nome", "PRG"})) << tmux.screen();
  const auto phrase = [&](const std::string& question, const std::string& text) {
    tmux.keys({"F3"});
    ASSERT_TRUE(tmux.wait_for({"Che " + question + " inserisci ?"})) << tmux.screen();
    tmux.text(text);
    tmux.keys({"Enter"});
  };
  phrase("nome", "QUADRATI");
  ASSERT_TRUE(tmux.wait_for({"PROGRAM QUADRATI"})) << tmux.screen();
  tmux.keys({"Down", "Down", "Down", "F1"});  // the statement slot: the menu opens on IF
  ASSERT_TRUE(tmux.wait_for({"IF      FOR     WHILE"})) << tmux.screen();
  tmux.keys({"Right", "Enter"});
  ASSERT_TRUE(tmux.wait_for({"  FOR var=espressione TO espressione STEP espressione", "Template : FOR"}))
      << tmux.screen();
  phrase("var", "I");
  phrase("espressione", "1");
  phrase("espressione", "3");
  ASSERT_TRUE(tmux.wait_for({"  FOR I=1 TO 3 STEP espressione"})) << tmux.screen();
  tmux.keys({"Down", "F1", "Right", "Right", "Right", "Right", "Right", "Enter"});  // from FOR to PRINT
  ASSERT_TRUE(tmux.wait_for({"    PRINT(lista)", "Template : PRINT"})) << tmux.screen();
  phrase("lista", "I*I*111");
  ASSERT_TRUE(tmux.wait_for({"    PRINT(I*I*111)"})) << tmux.screen();
  tmux.keys({"F5"});
  ASSERT_TRUE(tmux.wait_for({"creato in prova.T"})) << tmux.screen();
  tmux.keys({"x"});
  tmux.keys({"F10"});
  ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
  EXPECT_EQ(read_file(dir / "prova.T"),
            "PROGRAM QUADRATI\r\nBEGIN\r\n  FOR I=1 TO 3\r\n    PRINT(I*I*111)\r\n  END FOR\r\nEND PROGRAM\r\n");

  tmux.keys({"Right", "Enter"});  // Comandi, Compil
  ASSERT_TRUE(tmux.wait_for({"prova.T"})) << tmux.screen();
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"SCRN:"})) << tmux.screen();
  tmux.keys({"Enter"});  // the listing on the screen
  for (int i = 0; i < 200 && !fs::exists(dir / "prova.BAS"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(dir / "prova.BAS")) << tmux.screen();
  ASSERT_TRUE(tmux.wait_for({"Nessun errore"})) << tmux.screen();
  tmux.keys({"x"});  // the key wait, then the menus
  ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
  tmux.keys({"Right", "Down", "Down", "Down", "Down", "Down", "Enter"});  // Comandi, eXecute
  ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
  tmux.keys({"Escape"});  // the box held the program just compiled: Esc empties it
  tmux.text("prova");
  tmux.keys({"Enter"});
  EXPECT_TRUE(tmux.wait_for({" 111\n 444\n 999\n"})) << tmux.screen();
  tmux.keys({"x"});
  EXPECT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
}


// The two example documents opened from disk: the library prepared as it stands, the
// program given one more statement by a template and a phrase, prepared, saved; then
// compiled with the library and run. Nothing but the documents and their sources is
// left beside the data files.
TEST_F(RirInTmux, ExampleDocumentsEditedPreparedSavedAndRun) {
  copy_example("LIBRERIA.RIR");
  copy_example("QUADRATI.RIR");
  const std::set<std::string> data_files = file_names(dir);
  TmuxSession tmux = start();

  open_editor(tmux);
  tmux.text("LIBRERIA");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"Nome file : LIBRERIA.RIR", "LIB", "  PROCEDURE QUADRATO(N->Q)"})) << tmux.screen();
  tmux.keys({"F5"});
  ASSERT_TRUE(tmux.wait_for_key_wait({"Il sorgente TOLA \xC3\xA8 stato creato in LIBRERIA.T"})) << tmux.screen();
  tmux.keys({"x", "F10"});
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  EXPECT_EQ(read_file(dir / "LIBRERIA.T"),
            "  PROCEDURE RIGA\r\n     PRINT(\"----------\")\r\n  END PROCEDURE\r\n"
            "  PROCEDURE QUADRATO(N->Q)\r\nRIGA\r\n     Q=N*N\r\n  END PROCEDURE\r\n");
  EXPECT_EQ(read_file(dir / "LIBRERIA.RIR"), read_file(fs::path(TOLA_EXAMPLES_DIR) / "LIBRERIA.RIR"));

  open_editor(tmux);
  tmux.text("QUADRATI");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"Nome file : QUADRATI.RIR", "PRG", "    PRINT(I;Q)\n    {istruzione}\n  END FOR"}))
      << tmux.screen();
  tmux.keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down"});  // the slot inside FOR
  ASSERT_TRUE(tmux.wait_for({"Riga :  8 "})) << tmux.screen();
  tmux.keys({"F1"});
  ASSERT_TRUE(tmux.wait_for({"IF      FOR     WHILE"})) << tmux.screen();
  tmux.keys({"Right", "Right", "Right", "Right", "Right", "Right", "Enter"});  // from IF to PRINT
  ASSERT_TRUE(tmux.wait_for({"    {istruzione}\n    PRINT(lista)\n    {istruzione}\n  END FOR", "Template : PRINT"}))
      << tmux.screen();
  tmux.keys({"F3"});
  ASSERT_TRUE(tmux.wait_for({"Che lista inserisci ?"})) << tmux.screen();
  tmux.text("I*I");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"    PRINT(I*I)\n"})) << tmux.screen();
  tmux.keys({"F5"});
  ASSERT_TRUE(tmux.wait_for_key_wait({"Il sorgente TOLA \xC3\xA8 stato creato in QUADRATI.T"})) << tmux.screen();
  tmux.keys({"x", "F10"});  // F0: save and leave
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  EXPECT_EQ(read_file(dir / "QUADRATI.T"),
            "PROGRAM QUADRATI\r\n!$I=\"LIBRERIA.T\"\r\nBEGIN\r\n  FOR I=1 TO 3\r\n    QUADRATO(I->Q)\r\n"
            "    PRINT(I;Q)\r\n    PRINT(I*I)\r\n  END FOR\r\nEND PROGRAM\r\n");
  EXPECT_EQ(read_file(dir / "QUADRATI.RIR"),
            "PROGRAM QUADRATI\r\n!$I=\"LIBRERIA.T\"\r\n{dichiarazione}\r\nBEGIN\r\n"
            "  FOR I=1 TO 3 STEP espressione\r\n    QUADRATO(I->Q)\r\n    PRINT(I;Q)\r\n    {istruzione}\r\n"
            "    PRINT(I*I)\r\n    {istruzione}\r\n  END FOR\r\n  {istruzione}\r\nEND PROGRAM\r\n");

  tmux.keys({"Right", "Enter"});  // Comandi, Compil: LIBRERIA.T, then QUADRATI.T
  ASSERT_TRUE(tmux.wait_for({"LIBRERIA.T", "QUADRATI.T"})) << tmux.screen();
  tmux.keys({"Right", "Enter"});
  ASSERT_TRUE(tmux.wait_for({"SCRN:"})) << tmux.screen();
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_key_wait({"Nessun errore"})) << tmux.screen();
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  tmux.keys({"Right", "Up", "Enter"});  // Comandi, eXecute
  ASSERT_TRUE(tmux.wait_for({"Parametri: QUADRATI "})) << tmux.screen();  // the program just compiled
  tmux.keys({"Enter"});
  EXPECT_TRUE(tmux.wait_for({"----------\n 1  1\n 1\n----------\n 2  4\n 4\n----------\n 3  9\n 9\n"}))
      << tmux.screen();
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" eXecute ")) << tmux.screen();

  std::set<std::string> made;
  for (const std::string& name : file_names(dir))
    if (!data_files.count(name)) made.insert(name);
  EXPECT_EQ(made, (std::set<std::string>{"LIBRERIA.T", "QUADRATI.T", "QUADRATI.BAS", "QUADRATI.MAP"}));
}

// F9 saves and goes on; F6 asks before it drops the changes made since, and N keeps
// them on the screen. What reaches the disk is the state of the last save.
TEST_F(RirInTmux, SaveAndContinueThenAbandonKeepsTheSavedDocument) {
  copy_example("QUADRATI.RIR");
  TmuxSession tmux = start();
  open_editor(tmux);
  tmux.text("QUADRATI");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"Nome file : QUADRATI.RIR"})) << tmux.screen();
  tmux.keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "F1"});
  ASSERT_TRUE(tmux.wait_for({"IF      FOR     WHILE"})) << tmux.screen();
  tmux.keys({"Right", "Enter"});  // FOR
  ASSERT_TRUE(tmux.wait_for({"    FOR var=espressione TO espressione STEP espressione\n"})) << tmux.screen();
  tmux.keys({"F9"});
  const std::string saved =
      "PROGRAM QUADRATI\r\n!$I=\"LIBRERIA.T\"\r\n{dichiarazione}\r\nBEGIN\r\n"
      "  FOR I=1 TO 3 STEP espressione\r\n    QUADRATO(I->Q)\r\n    PRINT(I;Q)\r\n    {istruzione}\r\n"
      "    FOR var=espressione TO espressione STEP espressione\r\n      {istruzione}\r\n    END FOR\r\n"
      "    {istruzione}\r\n  END FOR\r\n  {istruzione}\r\nEND PROGRAM\r\n";
  ASSERT_TRUE(tmux.wait_until([&](const std::string&) { return read_file(dir / "QUADRATI.RIR") == saved; }))
      << read_file(dir / "QUADRATI.RIR");

  tmux.keys({"Down", "F1"});  // the slot inside the new FOR
  ASSERT_TRUE(tmux.wait_for({"IF      FOR     WHILE"})) << tmux.screen();
  tmux.keys({"Left", "Enter"});  // the menu opens on the last choice, FOR: one left, IF
  ASSERT_TRUE(tmux.wait_for({"      IF condizione\n"})) << tmux.screen();
  tmux.keys({"F6"});
  ASSERT_TRUE(tmux.wait_for({"Abbandonare il documento senza salvarlo? (S/N)"})) << tmux.screen();
  tmux.keys({"N"});
  ASSERT_TRUE(tmux.wait_until([](const std::string& s) {
    return s.find("Abbandonare") == std::string::npos && s.find("      IF condizione\n") != std::string::npos;
  })) << tmux.screen();
  tmux.keys({"F6"});
  ASSERT_TRUE(tmux.wait_for({"Abbandonare il documento senza salvarlo? (S/N)"})) << tmux.screen();
  tmux.keys({"S"});
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  EXPECT_EQ(read_file(dir / "QUADRATI.RIR"), saved);
  EXPECT_FALSE(fs::exists(dir / "QUADRATI.T"));
  EXPECT_EQ(temporaries_left(dir), "");
}

}  // namespace
}  // namespace tola::e2e
