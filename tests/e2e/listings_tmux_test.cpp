// The tools with a listing in the real tola in a real 80 x 25 terminal (tmux): Compil
// with its listing in a file (a clean program and one with errors), Format on the screen
// and into a file, both on the printer; the chooser (Esc, two rows of names, a long
// name), a listing device that names an input, a missing included file.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"

namespace tola::e2e {
namespace {

class ListingsInTmux : public TolaScreenTest {
 protected:
  // From the menus: Comandi, the entry `downs` below Compil, the source at `rights`
  // steps from the first name of the chooser, and the device typed in the prompt.
  static void run_tool(TmuxSession& tmux, int downs, const std::string& source, int rights,
                       const std::string& device) {
    ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
    tmux.keys({"Right"});
    for (int i = 0; i < downs; ++i) tmux.keys({"Down"});
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({source})) << tmux.screen();
    for (int i = 0; i < rights; ++i) tmux.keys({"Right"});
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({"Device di uscita [SCRN:]"})) << tmux.screen();
    if (!device.empty()) tmux.text(device);
    tmux.keys({"Enter"});
  }
};

TEST_F(ListingsInTmux, CompilWritesTheListingFileAndTheProgram) {
  copy_example("CIAO.T");
  TmuxSession tmux(dir, tola_binary().string());
  run_tool(tmux, 0, "CIAO.T", 0, "CIAO.LST");
  ASSERT_TRUE(tmux.wait_for_key_wait({"Nessun errore: il programma \xC3\xA8 stato tradotto."})) << tmux.screen();
  EXPECT_EQ(read_file(dir / "CIAO.LST"),
            "\r\nRisultato della compilazione\r\n\r\nNessun errore: il programma \xC3\xA8 stato tradotto.\r\n");
  EXPECT_NE(read_file(dir / "CIAO.BAS").find("PRINT \"CIAO, MONDO!\""), std::string::npos);
  EXPECT_EQ(read_file(dir / "CIAO.T"), read_file(fs::path(TOLA_EXAMPLES_DIR) / "CIAO.T"));
  EXPECT_EQ(temporaries_left(dir), "");
  tmux.keys({"x"});
  fs::remove(dir / "CIAO.BAS");

  // A listing file in a directory that does not exist: the failure and its code, and
  // no program.
  run_tool(tmux, 0, "CIAO.T", 0, "MANCA/CIAO.LST");
  ASSERT_TRUE(tmux.wait_for_key_wait({"Errore di sistema: 76 - lavoro interrotto."})) << tmux.screen();
  EXPECT_FALSE(fs::exists(dir / "CIAO.BAS"));
  EXPECT_EQ(temporaries_left(dir), "");
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
}

// Errors go to the listing with their line, caret and text; no .BAS is written and the
// source is untouched. A device that names the source is refused before anything is
// written.
TEST_F(ListingsInTmux, CompilWithErrorsListsThemAndWritesNoProgram) {
  const std::string source = "PROGRAM ROTTO\r\nBEGIN\r\n  PRINT(\"A\"\r\n  X=1\r\nEND PROGRAM\r\n";
  write("ROTTO.T", source);
  TmuxSession tmux(dir, tola_binary().string());
  run_tool(tmux, 0, "ROTTO.T", 0, "ERRORI.LST");
  ASSERT_TRUE(tmux.wait_for_key_wait({"Totale degli errori 2: il programma non \xC3\xA8 stato tradotto."}))
      << tmux.screen();
  EXPECT_EQ(read_file(dir / "ERRORI.LST"),
            " 3 PRINT(\"A\"\r\n            ^\r\nParentesi non bilanciate\r\n"
            " 3 PRINT(\"A\"\r\n   ^\r\nIstruzione o parola non ammessa in questo punto\r\n"
            "\r\nRisultato della compilazione\r\n\r\n"
            "Totale degli errori 2: il programma non \xC3\xA8 stato tradotto.\r\n");
  EXPECT_FALSE(fs::exists(dir / "ROTTO.BAS"));
  EXPECT_EQ(temporaries_left(dir), "");
  tmux.keys({"x"});

  run_tool(tmux, 0, "ROTTO.T", 0, "rotto.t");
  ASSERT_TRUE(tmux.wait_for_key_wait({"Uscita rifiutata: rotto.t \xC3\xA8 il file ROTTO.T"})) << tmux.screen();
  EXPECT_EQ(read_file(dir / "ROTTO.T"), source);
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  EXPECT_EQ(temporaries_left(dir), "");
}

TEST_F(ListingsInTmux, FormatOnTheScreenAndIntoAFile) {
  copy_example("PRIMI.T");
  TmuxSession tmux(dir, tola_binary().string());
  run_tool(tmux, 1, "PRIMI.T", 0, "");
  // A full screen, then the key wait; the rest after a key.
  ASSERT_TRUE(tmux.wait_for_key_wait({"PROGRAM PRIMI\n", "   FOR N=2 TO 50\n      PRIMO=TRUE\n",
                                      "         IF (N)MOD(D)=0\n           THEN\n            PRIMO=FALSE\n"}))
      << tmux.screen();
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_key_wait({"   PRINT(\"TROVATI\";CONTA;\"NUMERI PRIMI FINO A 50\")\nEND PROGRAM\n"}))
      << tmux.screen();
  tmux.keys({"x"});

  run_tool(tmux, 1, "PRIMI.T", 0, "PRIMI.FMT");
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  ASSERT_TRUE(wait_for_file(dir / "PRIMI.FMT"));
  const std::string listing = read_file(dir / "PRIMI.FMT");
  EXPECT_NE(listing.find("PROGRAM PRIMI\r\n\r\nBEGIN\r\n   CONTA=0\r\n   FOR N=2 TO 50\r\n      PRIMO=TRUE\r\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("   END FOR\r\n   PRINT\r\n   PRINT(\"TROVATI\";CONTA;\"NUMERI PRIMI FINO A 50\")\r\n"
                         "END PROGRAM\r\n"),
            std::string::npos)
      << listing;
  EXPECT_EQ(read_file(dir / "PRIMI.T"), read_file(fs::path(TOLA_EXAMPLES_DIR) / "PRIMI.T"));
  EXPECT_EQ(temporaries_left(dir), "");
}

// LPT1: sends the listing to the spooler: the formatter's in pages with their header
// (the name, the system's stamp, the page number), the compiler's as it would show.
TEST_F(ListingsInTmux, ListingsOnThePrinter) {
  copy_example("PRIMI.T");
  const FakeSpooler spooler = fake_spooler();
  TmuxSession tmux(dir, tola_binary().string(), {"", {"PATH=" + spooler.bin.string()}, {}});

  run_tool(tmux, 1, "PRIMI.T", 0, "LPT1:");
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  ASSERT_TRUE(wait_for_file(spooler.printed));
  std::string printed = read_file(spooler.printed);
  const std::vector<std::string> lines = lines_of(printed);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("PRIMI.T" + std::string(25, ' ') + "- TOLA SYSTEM - ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" - pag. 1 "), std::string::npos) << lines[0];
  EXPECT_NE(printed.find("\n   FOR N=2 TO 50\n      PRIMO=TRUE\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find(" - pag. 2 "), std::string::npos);  // 27 lines: one page
  fs::remove(spooler.printed);

  run_tool(tmux, 0, "PRIMI.T", 0, "LPT1:");
  ASSERT_TRUE(tmux.wait_for_key_wait({"Nessun errore"})) << tmux.screen();
  ASSERT_TRUE(wait_for_file(spooler.printed));
  printed = read_file(spooler.printed);
  EXPECT_NE(printed.find("Risultato della compilazione\n\nNessun errore: il programma \xC3\xA8 stato tradotto.\n"),
            std::string::npos)
      << printed;
  EXPECT_TRUE(fs::exists(dir / "PRIMI.BAS"));
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  EXPECT_EQ(temporaries_left(dir), "");
}

// Esc in the chooser of each tool: no device prompt, the shell starts again, nothing
// is written.
TEST_F(ListingsInTmux, EscInTheChooserLeavesEveryToolAtOnce) {
  copy_example("PRIMI.T");
  const std::set<std::string> files = file_names(dir);
  TmuxSession tmux(dir, tola_binary().string());
  for (int downs = 0; downs < 3; ++downs) {  // Compil, Format, Reference
    SCOPED_TRACE(downs);
    ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
    tmux.keys({"Right"});
    for (int i = 0; i < downs; ++i) tmux.keys({"Down"});
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({"PRIMI.T", "Esc annulla"})) << tmux.screen();
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
    EXPECT_EQ(tmux.screen().find("Device di uscita"), std::string::npos);
    EXPECT_EQ(file_names(dir), files);
  }
}

// A listing device that names an input of the tool, however it is spelled, is refused
// and the input is kept: the included file, the source in other capitals, a link to it.
TEST_F(ListingsInTmux, ListingOntoAnInputIsRefused) {
  const std::string main = "PROGRAM Q\r\n!$I=\"LIB.T\"\r\nBEGIN\r\n  P\r\nEND PROGRAM\r\n";
  const std::string library = "PROCEDURE P\r\n  PRINT(2)\r\nEND PROCEDURE\r\n";
  write("Q.T", main);
  write("LIB.T", library);
  fs::create_symlink("Q.T", dir / "ALIAS.LST");
  struct Case {
    int downs;  // 0 Compil, 1 Format, 2 Reference
    std::string device, refusal;
  };
  const Case cases[] = {
      {0, "LIB.T", "Uscita rifiutata: LIB.T \xC3\xA8 il file LIB.T"},
      {1, "q.t", "Uscita rifiutata: q.t \xC3\xA8 il file Q.T"},
      {2, "ALIAS.LST", "Uscita rifiutata: ALIAS.LST \xC3\xA8 il file Q.T"},
  };
  TmuxSession tmux(dir, tola_binary().string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    run_tool(tmux, c.downs, "Q.T", 1, c.device);  // LIB.T, then Q.T
    ASSERT_TRUE(tmux.wait_for_key_wait({c.refusal})) << tmux.screen();
    tmux.keys({"x"});
    ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  }
  EXPECT_EQ(read_file(dir / "Q.T"), main);
  EXPECT_EQ(read_file(dir / "LIB.T"), library);
  EXPECT_TRUE(fs::is_symlink(dir / "ALIAS.LST"));
  EXPECT_FALSE(fs::exists(dir / "Q.BAS"));
  EXPECT_EQ(temporaries_left(dir), "");
}

// Seven sources fill the chooser's first row and part of its second; Left from the
// first name goes to the last, whose long name is cut on the screen but compiled whole.
// A missing included file is reported by name and leaves no program and no temp.tmp.
TEST_F(ListingsInTmux, ChooserAcrossRowsAndAMissingInclude) {
  for (const char* name : {"A1.T", "A2.T", "A3.T", "A4.T", "A5.T", "A6.T"})
    write(name, "PROGRAM A\r\n!$I=\"MANCA.T\"\r\nBEGIN\r\nEND PROGRAM\r\n");
  write("ZETA_CON_NOME_LUNGO.T", "PROGRAM Z\r\nBEGIN\r\n  PRINT(1)\r\nEND PROGRAM\r\n");
  TmuxSession tmux(dir, tola_binary().string());
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
  tmux.keys({"Right", "Enter"});  // Comandi, Compil
  ASSERT_TRUE(tmux.wait_for({"\xE2\x94\x82 A1.T          A2.T            A3.T            A4.T            A5.T  ",
                             "\xE2\x94\x82 A6.T          ZETA_CON_NOM   "}))
      << tmux.screen();
  tmux.keys({"Left", "Enter", "Enter"});
  ASSERT_TRUE(tmux.wait_for_key_wait({"Nessun errore"})) << tmux.screen();
  EXPECT_TRUE(fs::exists(dir / "ZETA_CON_NOME_LUNGO.BAS"));
  tmux.keys({"x"});

  run_tool(tmux, 0, "A1.T", 0, "");
  ASSERT_TRUE(tmux.wait_for_key_wait({"Il file MANCA.T non pu\xC3\xB2 essere aperto."})) << tmux.screen();
  EXPECT_FALSE(fs::exists(dir / "A1.BAS"));
  EXPECT_EQ(temporaries_left(dir), "");
  tmux.keys({"x"});
  ASSERT_TRUE(tmux.wait_for_menus(" Directory")) << tmux.screen();
}

}  // namespace
}  // namespace tola::e2e
