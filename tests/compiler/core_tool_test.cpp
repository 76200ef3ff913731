// The compiler tool on the test console: listing device, progress in the top bar,
// Esc, the summary, the run-time failure messages and the key wait before the restart.
#include <gtest/gtest.h>

#include <filesystem>

#include "compile_helper.h"
#include "compiler/compiler_tool.h"
#include "console/test_console.h"
#include "language/utilities.h"

namespace tola {
namespace {

struct ToolRun {
  std::filesystem::path dir = test::fresh_directory();
  TestConsole console;
  std::string screen_text() const {
    std::string s;
    for (int r = 1; r <= screen_rows; ++r) s += console.row(r) + "\n";
    return s;
  }
  LastCompile last;
  void run(const std::string& source, const std::string& device) {
    test::write_text_file(dir / "PROVA.T", source);
    test::ScopedDirectory in(dir);
    Session session(console);
    compile_to_device(session, test::test_tables(), "PROVA.T", device, &last);
  }
};

const Catalogue& messages() { return test::test_catalogue(); }

TEST(CoreTool, ListingOnTheScreenWithProgressAndKeyWait) {
  ToolRun t;
  t.console.idle_polls(100).type("x");  // polls find nothing; "x" ends the key wait
  t.run("PROGRAM P\r\nBEGIN\r\nX=12A\r\nEND PROGRAM\r\n", "SCRN:");
  EXPECT_EQ(t.console.keys_left(), 0u);
  const std::string screen = t.screen_text();
  EXPECT_NE(screen.find(" 3 X=12A\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  ^\n" + messages()[23] + " : 12A\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(replace_char_at(messages()[34], 20, " 1")), std::string::npos) << screen;
  EXPECT_NE(screen.find(messages()[36]), std::string::npos) << screen;
  // The count of the last entry stays in the top bar, at column 60, in the bar attribute.
  EXPECT_EQ(t.console.row(1).substr(59), replace_char_at(messages()[32], 9, " 4"));
  EXPECT_EQ(t.console.screen().cell(1, 60).attr, default_bar_attribute);
  for (int i = 1; i <= 4; ++i)
    EXPECT_NE(t.console.transcript().find(replace_char_at(messages()[32], 9, number_text(i))), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(t.dir / "PROVA.BAS"));
  EXPECT_FALSE(std::filesystem::exists(t.dir / "temp.tmp"));
}

// What a compilation leaves for Edit and eXecute, and what the end of its listing says:
// the first error's file and line (an include's own), every error line of that file,
// the capitals hint once; after a clean one the program; after a failure nothing.
TEST(CoreTool, TheListingsEndSaysWhereTheFirstErrorIs) {
  {
    ToolRun t;
    t.console.idle_polls(100).type("x");
    t.run("! UNO\r\nPROGRAM P\r\nBEGIN\r\n! DUE\r\nX=12A\r\nY=1 Z=3B\r\nX=4C\r\nEND PROGRAM\r\n", "SCRN:");
    EXPECT_EQ(t.last.outcome, LastCompile::Outcome::errors);
    EXPECT_EQ(t.last.error_file, "PROVA.T");
    EXPECT_EQ(t.last.error_line, 5);
    EXPECT_EQ(t.last.error_lines, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(t.last.edit_box_text(), "PROVA.T");
    EXPECT_EQ(t.last.execute_box_text(), "");
    const std::string screen = t.screen_text();
    EXPECT_NE(screen.find("Primo errore: PROVA.T, riga 5.\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("menu Comandi, voce Edit (apre PROVA.T alla riga 5)"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("maiuscolo"), std::string::npos) << screen;
    EXPECT_EQ(t.console.row(25).substr(42), std::string(back_to_menus) + " T");  // the row without its last blank
  }
  {
    ToolRun t;
    test::write_text_file(t.dir / "LIB.INC", "! A\r\nFUNCTION F(X)\r\nF=X+1Q\r\nEND FUNCTION\r\n");
    t.console.idle_polls(100).type("x").idle_polls(100).type("y");  // longer than a screen: a key goes on
    t.run("PROGRAM P\r\n!$I=\"LIB.INC\"\r\nBEGIN\r\nx=1\r\ny=2\r\nEND PROGRAM\r\n", "SCRN:");
    EXPECT_EQ(t.last.error_file_text, "LIB.INC");
    EXPECT_EQ(t.last.error_line, 3);
    EXPECT_EQ(t.last.error_lines, (std::vector<int>{3}));
    const std::string screen = t.screen_text();
    EXPECT_NE(screen.find("Primo errore: LIB.INC, riga 3."), std::string::npos) << screen;
    const std::size_t hint = screen.find("Lettere minuscole: TOLA si scrive in maiuscolo");
    EXPECT_NE(hint, std::string::npos) << screen;
    EXPECT_EQ(screen.find("maiuscolo", hint + 40), std::string::npos) << screen;  // once
  }
  {
    ToolRun t;
    t.console.idle_polls(100).type("x");
    t.run("PROGRAM P\r\nBEGIN\r\nX=1\r\nEND PROGRAM\r\n", "SCRN:");
    EXPECT_EQ(t.last.outcome, LastCompile::Outcome::clean);
    EXPECT_EQ(t.last.execute_box_text(), "PROVA");
    EXPECT_EQ(t.last.edit_box_text(), "");
    EXPECT_NE(t.screen_text().find("voce eXecute (PROVA)"), std::string::npos) << t.screen_text();
  }
  {
    ToolRun t;
    t.last.outcome = LastCompile::Outcome::clean;  // from an earlier compilation
    t.console.idle_polls(100).type("x");
    t.run("PROGRAM P\r\n!$I=\"MANCA.INC\"\r\nBEGIN\r\nEND PROGRAM\r\n", "SCRN:");
    EXPECT_EQ(t.last.outcome, LastCompile::Outcome::none);
  }
}

// Ten errors of three rows each: the listing on the screen stops after a full screen;
// a key goes on to the summary, Esc abandons as Esc between entries does.
TEST(CoreTool, ScreenListingStopsAtEachFullScreen) {
  std::string source = "PROGRAM P\r\nBEGIN\r\n";
  for (int i = 0; i < 10; ++i) source += "X=12A\r\n";
  source += "END PROGRAM\r\n";
  {
    ToolRun t;
    t.console.idle_polls(100).type("x").idle_polls(100).type("y");
    t.run(source, "SCRN:");
    const std::string& out = t.console.transcript();
    const std::size_t stop = out.find(" T ");
    ASSERT_NE(stop, std::string::npos);
    EXPECT_GT(out.find(" 11 X=12A"), stop);  // the 9th error comes after the stop
    EXPECT_NE(t.screen_text().find(messages()[36]), std::string::npos);
    EXPECT_EQ(t.console.keys_left(), 0u);
  }
  {
    ToolRun t;
    t.console.idle_polls(100).press(key::esc);
    t.run(source, "SCRN:");
    EXPECT_EQ(t.console.transcript().find(" 11 X=12A"), std::string::npos);
    EXPECT_EQ(t.console.transcript().find(messages()[33]), std::string::npos);
    EXPECT_EQ(t.console.keys_left(), 0u);  // no key wait after the Esc
    EXPECT_FALSE(std::filesystem::exists(t.dir / "PROVA.BAS"));
    EXPECT_FALSE(std::filesystem::exists(t.dir / "temp.tmp"));
  }
}

TEST(CoreTool, ListingInAFileAndTheOutputFile) {
  ToolRun t;
  t.console.idle_polls(100).type("x");
  t.run("PROGRAM P\r\nBEGIN\r\nEND PROGRAM\r\n", "LIST.TXT");
  TextReader listing((t.dir / "LIST.TXT").string());  // written as UTF-8: read back as CP437 lines
  std::string text;
  while (!listing.eof()) text += listing.read_line() + "\r\n";
  EXPECT_EQ(text, test::summary(0));
  EXPECT_TRUE(std::filesystem::exists(t.dir / "PROVA.BAS"));
  EXPECT_EQ(t.screen_text().find(messages()[36]), std::string::npos);
  // the summary line is on the screen too, before the key wait
  EXPECT_NE(t.screen_text().find(messages()[35]), std::string::npos) << t.screen_text();
}

TEST(CoreTool, ListingInAFileWithErrorsShowsTheCountOnTheScreen) {
  ToolRun t;
  t.console.idle_polls(100).type("x");
  t.run("PROGRAM P\r\nBEGIN\r\nX=12A\r\nY=1B\r\nEND PROGRAM\r\n", "LIST.TXT");
  const std::string screen = t.screen_text();
  const std::size_t summary = screen.find(replace_char_at(messages()[34], 20, " 2"));
  ASSERT_NE(summary, std::string::npos) << screen;
  EXPECT_EQ(screen.find(" 3 X=12A"), std::string::npos);  // the reports went to the file
  EXPECT_LT(summary, screen.find(messages()[36]));
  EXPECT_EQ(t.console.row(25).substr(76), " T");
}

TEST(CoreTool, EscAbandonsWithoutSummaryOrOutput) {
  ToolRun t;
  t.console.press(key::esc);
  t.run("PROGRAM P\r\nBEGIN\r\nX=1\r\nEND PROGRAM\r\n", "SCRN:");
  EXPECT_EQ(t.screen_text().find(messages()[33]), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(t.dir / "PROVA.BAS"));
  EXPECT_FALSE(std::filesystem::exists(t.dir / "temp.tmp"));
}

TEST(CoreTool, OtherKeysDoNotStopTheCompilation) {
  ToolRun t;
  t.console.type("ab").idle_polls(100).type("x");  // "a" and "b" are discarded
  t.run("PROGRAM P\r\nBEGIN\r\nX=1\r\nY=2\r\nEND PROGRAM\r\n", "SCRN:");
  EXPECT_TRUE(std::filesystem::exists(t.dir / "PROVA.BAS"));
  EXPECT_EQ(t.console.keys_left(), 0u);
}

// "LPT1:" with no print spooler: failure 68 before any entry is translated.
TEST(CoreTool, PrinterWithoutSpoolerFailsBeforeTheWork) {
  ToolRun t;
  std::filesystem::create_directories(t.dir / "bin");
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (t.dir / "bin").c_str(), 1);
  t.console.idle_polls(100).type("x");
  t.run("PROGRAM P\r\nBEGIN\r\nX=1\r\nEND PROGRAM\r\n", "LPT1:");
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_NE(t.screen_text().find(replace_char_at(messages()[9], 19, number_text(68))), std::string::npos)
      << t.screen_text();
  EXPECT_EQ(t.console.transcript().find(replace_char_at(messages()[32], 9, " 1")), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(t.dir / "PROVA.BAS"));
}

TEST(CoreTool, RunTimeFailureMessages) {
  {
    ToolRun t;
    t.console.idle_polls(100).type("x");
    t.run("PROGRAM P\r\n!$I=\"NONE.T\"\r\n", "SCRN:");
    EXPECT_NE(t.screen_text().find(replace_char_at(messages()[11], 9, "NONE.T")), std::string::npos);
    EXPECT_NE(t.console.transcript().find('\a'), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(t.dir / "temp.tmp"));  // removed on every way out
  }
  {
    ToolRun t;
    t.console.idle_polls(100).type("x");
    t.run("PROGRAM P\r\nBEGIN\r\nA=$FFFF\r\nEND PROGRAM\r\n", "SCRN:");
    EXPECT_NE(t.console.transcript().find(replace_char_at(messages()[9], 19, " 6")), std::string::npos);
    EXPECT_NE(t.console.transcript().find('\a'), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(t.dir / "PROVA.BAS"));
  }
}

TEST(CoreTool, MissingOrShortTablesShowMessageTen) {
  for (const char* file : {"key.dat", "tavcomp.dat"}) {
    const auto dir = test::fresh_directory();
    test::write_text_file(dir / file, "1\r\n2\r\n");  // found first in the current directory
    test::ScopedDirectory in(dir);
    TestConsole console;
    console.type("x");
    run_compiler_tool(console);
    EXPECT_NE(console.transcript().find(messages()[10]), std::string::npos) << file;
    EXPECT_NE(console.transcript().find('\a'), std::string::npos) << file;
    EXPECT_EQ(console.keys_left(), 0u) << file;
  }
}

TEST(CoreTool, ChooserDeviceProgressSummaryAndReturn) {
  const auto dir = test::fresh_directory();
  test::write_text_file(dir / "PROVA.T", "PROGRAM P\r\nBEGIN\r\nX=1\r\nEND PROGRAM\r\n");
  test::ScopedDirectory in(dir);
  TestConsole console;
  console.press(key::enter).type("\r").idle_polls(100).type("x");  // name, empty device line, key wait
  run_compiler_tool(console);
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir / "PROVA.BAS"));
  EXPECT_FALSE(std::filesystem::exists(dir / "temp.tmp"));
  std::string screen;
  for (int r = 1; r <= screen_rows; ++r) screen += console.row(r) + "\n";
  EXPECT_NE(screen.find(messages()[35]), std::string::npos) << screen;
  EXPECT_EQ(console.row(1).substr(59), replace_char_at(messages()[32], 9, " 4"));

  // Esc in the chooser: nothing is compiled.
  std::filesystem::remove(dir / "PROVA.BAS");
  TestConsole esc;
  esc.press(key::esc);
  run_compiler_tool(esc);
  EXPECT_FALSE(std::filesystem::exists(dir / "PROVA.BAS"));
}

}  // namespace
}  // namespace tola
