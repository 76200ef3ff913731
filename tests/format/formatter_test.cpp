#include "format/formatter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "console/cp437.h"
#include "console/failure.h"
#include "console/test_console.h"
#include "format/formatter_tool.h"
#include "tests/support/workspace.h"

namespace tola {
namespace {

using testing_support::Workspace;
namespace fs = std::filesystem;

const std::string fixtures = std::string(TOLA_FIXTURES_DIR) + "/format/";

class StringWriter : public TextWriter {
 public:
  void write(std::string_view t) override { text.append(t); }
  std::string text;
};

// The listing of a source through the core, as plain lines joined by "\n".
std::string format_text(const std::string& source, bool printer = false) {
  Workspace::write("core.t", source);
  TestConsole console;
  StringWriter out;
  TextReader in("core.t");
  Formatter f(console, out, "core.t", printer, "12-22-2026 10:11:12", "<55>");
  EXPECT_EQ(f.run(in), Formatter::Outcome::finished);
  std::string s;
  for (char c : out.text)
    if (c != '\r') s += c;
  return s;
}

// Compares a written listing (UTF-8, CR LF) with its golden file; on a difference the
// listing is kept beside the build for inspection.
void expect_golden(const std::string& actual, const std::string& golden) {
  const std::string expected = Workspace::read(fixtures + golden);
  if (actual != expected) {
    const fs::path keep = fs::path(TOLA_BINARY_DIR) / "format_actual";
    fs::create_directories(keep);
    Workspace::write((keep / golden).string(), actual);
    ADD_FAILURE() << golden << " differs; the listing is in " << (keep / golden);
  }
}

std::string screen_text(const TestConsole& c) {
  std::string s;
  for (int r = 1; r <= 25; ++r) s += c.row(r) + "\n";
  return s;
}

class FormatterTest : public ::testing::Test {
 protected:
  Workspace ws;
  TestConsole console;
  void copy_fixture(const std::string& name) { fs::copy_file(fixtures + name, ws.path() / name); }
};

// The whole tool: chooser, device prompt, the listing into a file.
TEST_F(FormatterTest, EveryStatementFormGolden) {
  copy_fixture("every_form.t");
  console.press(key::enter).type("out.lst").press(key::enter);
  run_formatter_tool(console);
  expect_golden(Workspace::read("out.lst"), "every_form.lst");
  EXPECT_EQ(console.row(1), "");  // the screen was cleared, two empty lines written
  EXPECT_EQ(console.screen().row(), 3);
}

TEST_F(FormatterTest, ScreenListingStaysUntilAKey) {
  Workspace::write("a.t", "PROGRAM A\r\nBEGIN X=1 END PROGRAM\r\n");
  Session session(console);
  console.idle_polls(10).type("x");
  format_chosen_source(session, ChooserResult{true, "a.t", "SCRN:"});
  EXPECT_EQ(console.row(3), "PROGRAM A");
  EXPECT_EQ(console.row(4), "");
  EXPECT_EQ(console.row(5), "BEGIN");
  EXPECT_EQ(console.row(6), "   X=1");
  EXPECT_EQ(console.row(7), "END PROGRAM");
  EXPECT_EQ(console.row(25).substr(76), " T");
  EXPECT_EQ(console.keys_left(), 0u);
}

// On the screen the listing stops at each full screen; Esc at a stop ends it as Esc
// during the listing does (one empty line, no key wait).
TEST_F(FormatterTest, ScreenListingStopsAtEachFullScreen) {
  std::string source;
  for (int i = 1; i <= 30; ++i) source += "X" + std::to_string(i) + "=1\r\n";
  Workspace::write("a.t", source);
  {
    TestConsole con;
    Session session(con);
    con.idle_polls(100).type("x").idle_polls(100).type("y");  // on at the stop, then the key wait
    format_chosen_source(session, ChooserResult{true, "a.t", "SCRN:"});
    const std::string& t = con.transcript();
    const std::size_t stop = t.find(" T ");
    ASSERT_NE(stop, std::string::npos);
    EXPECT_LT(t.find("X24=1"), stop);
    EXPECT_GT(t.find("X25=1"), stop);
    EXPECT_EQ(con.row(23), "X30=1");
    EXPECT_EQ(con.row(25).substr(76), " T");
    EXPECT_EQ(con.keys_left(), 0u);
  }
  {
    TestConsole con;
    Session session(con);
    con.idle_polls(100).press(key::esc);
    format_chosen_source(session, ChooserResult{true, "a.t", "SCRN:"});
    EXPECT_EQ(con.transcript().find("X25=1"), std::string::npos);
    EXPECT_EQ(con.row(23), "X24=1");  // then the one empty line
    EXPECT_EQ(con.row(25), "");
    EXPECT_EQ(con.keys_left(), 0u);
  }
}

TEST_F(FormatterTest, IndentationRules) {
  EXPECT_EQ(format_text("PROGRAM A\r\nDIM B[2]\r\nBEGIN\r\nFOR I=1 TO 2\r\nPRINT(I)\r\nEND FOR\r\nEND PROGRAM\r\n"),
            "PROGRAM A\n\nDIM B[2]\n\nBEGIN\n   FOR I=1 TO 2\n      PRINT(I)\n   END FOR\nEND PROGRAM\n\n\n");
  EXPECT_EQ(format_text("PROCEDURE P FORWARD X=1\r\n"), "PROCEDURE P\n   FORWARD\n\nX=1\n\n");
  EXPECT_EQ(format_text("BEGIN IF A>B THEN X=1 ELSE X=2 END IF END\r\n"),
            "BEGIN\n   IF A>B\n     THEN\n      X=1\n     ELSE\n      X=2\n   END IF\n   END\n\n<55>\n\n");
  // more ENDs than openings: the margin, then message 55
  EXPECT_EQ(format_text("END FOR END WHILE X=1 UNTIL A ELSE\r\n! c\r\n"),
            "END FOR\nEND WHILE\nX=1\nUNTIL A\nELSE\n! c \n\n<55>\n\n");
  EXPECT_EQ(format_text("\r\n   \r\n"), "\n");
}

// Tab indentation and a line whose quote never closes: nothing of the text is lost.
TEST_F(FormatterTest, TabsAreBlanksAndAnUnclosedQuoteStaysWhole) {
  EXPECT_EQ(format_text("BEGIN\r\n\tX=1\tPRINT(\"A\tB\")\r\nEND\r\n"),
            "BEGIN\n   X=1\n   PRINT(\"A\tB\")\n   END\n\n<55>\n\n");
  EXPECT_EQ(format_text("X=1 PRINT(\"CIAO) Y=2\r\n"), "X=1\nPRINT(\"CIAO) Y=2\n\n");
}

TEST_F(FormatterTest, UnbalancedGolden) {
  copy_fixture("unbalanced.t");
  console.press(key::enter).type("out.lst").press(key::enter);
  run_formatter_tool(console);
  expect_golden(Workspace::read("out.lst"), "unbalanced.lst");
}

TEST_F(FormatterTest, EscEndsAfterTheCurrentPiece) {
  copy_fixture("every_form.t");
  console.press(key::enter).type("out.lst").press(key::enter).idle_polls(5).press(key::esc);
  run_formatter_tool(console);
  expect_golden(Workspace::read("out.lst"), "esc.lst");
  EXPECT_EQ(console.keys_left(), 0u);
}

// The printer: a fake lp, first on PATH, keeps what it is given.
class PrinterTest : public FormatterTest {
 protected:
  PrinterTest() : old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    fs::create_directories(ws.path() / "bin");
  }
  ~PrinterTest() override { ::setenv("PATH", old_path_.c_str(), 1); }
  void install_lp() {
    const fs::path lp = ws.path() / "bin" / "lp";
    Workspace::write(lp.string(), "#!/bin/sh\n/bin/cat > '" + (ws.path() / "printed.txt").string() + "'\n");
    fs::permissions(lp, fs::perms::owner_all);
    ::setenv("PATH", ((ws.path() / "bin").string() + ":" + old_path_).c_str(), 1);
  }
  std::string old_path_;
};

TEST_F(PrinterTest, PagesOnThePrinterGolden) {
  install_lp();
  copy_fixture("paging.t");
  console.press(key::enter).type("LPT1:").press(key::enter);
  run_formatter_tool(console);
  expect_golden(Workspace::read("printed.txt"), "paging.lst");
}

TEST_F(PrinterTest, PagingOnlyForTheTwoSpellings) {
  EXPECT_TRUE(pages_output("LPT1:"));
  EXPECT_TRUE(pages_output("lpt1:"));
  EXPECT_FALSE(pages_output("Lpt1:"));
  EXPECT_FALSE(pages_output("SCRN:"));
  // lower case pages as well: one header, 58 counted lines filled at the end
  const std::string s = format_text("X=1\r\n", true);
  EXPECT_EQ(s.substr(0, s.find('\n') + 1), "core.t                          - TOLA SYSTEM - 12-22-2026 10:11:12 - pag. 1 \n");
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 5 + 1 + 58 + 1);
}

TEST_F(PrinterTest, PrinterAbsentIsFailure68) {
  ::setenv("PATH", (ws.path() / "bin").string().c_str(), 1);
  Workspace::write("a.t", "X=1 Y=2\r\n");
  console.idle_polls(100).type("x");
  format_chosen_source(*std::make_unique<Session>(console), ChooserResult{true, "a.t", "LPT1:"});
  EXPECT_NE(screen_text(console).find("Errore di sistema: 68 - lavoro interrotto."), std::string::npos);
  EXPECT_EQ(console.screen().take_bells(), 1);
}

TEST_F(FormatterTest, BadInputThroughTheHandler) {
  std::string many;
  for (int i = 0; i < 51; ++i) many += "X=1 ";
  std::string blanks_line;
  for (int i = 0; i < 50000; ++i) blanks_line += "A ";
  Workspace::write("many.t", "PROGRAM A\r\n" + many + "\r\n");
  Workspace::write("huge.t", blanks_line + "\r\n");
  Workspace::write("endless.t", "PROGRAM A\r\n" + std::string(max_text_line + 1, 'X'));
  struct Case { ChooserResult choice; std::string shown; };
  const std::vector<Case> cases = {
      {{true, "manca.t", "SCRN:"}, "Il file manca.t non pu\x95 essere aperto."},
      {{true, "many.t", "SCRN:"}, "Errore di sistema: 9 - lavoro interrotto."},
      {{true, "huge.t", "out.lst"}, "Errore di sistema: 9 - lavoro interrotto."},
      // a line beyond what a reader takes: refused, not read into memory whole
      {{true, "endless.t", "out.lst"}, "Errore di sistema: 14 - lavoro interrotto."},
      {{true, "many.t", "nessuna/cartella/out.lst"}, "Errore di sistema: 76 - lavoro interrotto."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.source_file + " " + c.choice.output_device);
    TestConsole con;
    Session session(con);
    con.idle_polls(10).type("x");
    format_chosen_source(session, c.choice);
    EXPECT_NE(screen_text(con).find(c.shown), std::string::npos) << screen_text(con);
    EXPECT_EQ(con.screen().take_bells(), 1);
    EXPECT_EQ(con.keys_left(), 0u);  // the key wait took the key
  }
}

TEST_F(FormatterTest, LongAndBinaryLinesDoNotBreakIt) {
  Workspace::write("long.t", std::string(100000, 'X') + "\r\n");
  static const char binary[] = "\x00\x01\xff\"\x1b\r\x7f !$ \x00 END\n\xfe\xfe";
  Workspace::write("bin.t", std::string(binary, sizeof binary - 1));
  for (const char* name : {"long.t", "bin.t"}) {
    TestConsole con;
    Session session(con);
    con.idle_polls(100);
    format_chosen_source(session, ChooserResult{true, name, std::string(name) + ".lst"});
    EXPECT_EQ(con.screen().take_bells(), 0) << name;
  }
  EXPECT_EQ(Workspace::read("long.t.lst"), std::string(100000, 'X') + "\r\n\r\n");
  EXPECT_TRUE(Workspace::read("bin.t.lst").ends_with("\r\n\r\n"));
}

}  // namespace
}  // namespace tola

namespace tola {
namespace {

// A listing device that names the source (any case, by a link) is refused before
// anything is opened for writing; the source stays whole.
TEST(FormatterSafety, TheListingNeverGoesOverTheSource) {
  Workspace ws;
  const std::string source = "PROGRAM CIAO\r\nBEGIN\r\n  PRINT \"CIAO\"\r\nEND PROGRAM\r\n";
  Workspace::write("CIAO.T", source);
  fs::create_symlink("CIAO.T", "link.lst");
  for (const char* device : {"CIAO.T", "ciao.t", "./Ciao.T", "link.lst"}) {
    SCOPED_TRACE(device);
    TestConsole con;
    Session session(con);
    con.idle_polls(10).type("x");
    format_chosen_source(session, ChooserResult{true, "CIAO.T", device});
    EXPECT_NE(screen_text(con).find("Uscita rifiutata: " + std::string(device)), std::string::npos)
        << screen_text(con);
    EXPECT_EQ(con.keys_left(), 0u);
    EXPECT_EQ(Workspace::read("CIAO.T"), source);
    EXPECT_TRUE(fs::is_symlink("link.lst"));
  }
}

}  // namespace
}  // namespace tola
