// The cross-reference tool on the test console: chooser and device prompt, the listing
// in a file and on the screen (paged, Esc at a stop), and the error handler.
#include "xref/xref_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "console/cp437.h"
#include "console/test_console.h"
#include "tests/support/workspace.h"
#include "tests/xref/xref_test_support.h"

namespace tola {
namespace {

using testing_support::Workspace;
namespace fs = std::filesystem;

std::string screen_text(const TestConsole& c) {
  std::string s;
  for (int r = 1; r <= screen_rows; ++r) s += c.row(r) + "\n";
  return s;
}

// A source of n statements, one name each: N01=1, N02=1, ...
std::string names_source(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "N" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=1\r\n";
  return s;
}

std::string name_row(const std::string& name, const std::string& fields) {
  std::string row = "\xBA " + name;
  row.resize(14, ' ');
  return row + "\xBA" + fields + std::string(64 - fields.size(), ' ') + "\xBA";
}

class XrefToolTest : public ::testing::Test {
 protected:
  Workspace ws;
  TestConsole console;
  void copy_fixture(const std::string& from, const std::string& to) {
    fs::copy_file(xref_test::fixtures + from, ws.path() / to);
  }
};

TEST_F(XrefToolTest, ChooserDeviceAndTheListingInAFile) {
  copy_fixture("forms.t", "forms.t");
  console.press(key::enter).type("out.lst").press(key::enter);
  run_xref_tool(console);
  xref_test::expect_golden(Workspace::read("out.lst"), "forms.lst");
  EXPECT_EQ(screen_text(console), std::string(screen_rows, '\n'));  // cleared; nothing shown
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_EQ(console.screen().take_bells(), 0);

  // Again over the old listing: asked first, then replaced whole.
  console.press(key::enter).type("out.lst").press(key::enter).type("S");
  run_xref_tool(console);
  xref_test::expect_golden(Workspace::read("out.lst"), "forms.lst");

  // Esc in the chooser: nothing is written.
  console.press(key::esc);
  run_xref_tool(console);
  EXPECT_EQ(std::distance(fs::directory_iterator(ws.path()), fs::directory_iterator()), 2);
  EXPECT_EQ(console.keys_left(), 0u);
}

// On the screen every 80-character row fills one screen row: no empty row between them.
TEST_F(XrefToolTest, ScreenListingRowByRowThenTheKeyWait) {
  Workspace::write("a.t", "B=1\r\nA=B\r\n");
  Session session(console);
  console.type("x");
  xref_chosen_source(session, xref_test::keywords(), {true, "a.t", "SCRN:"});
  EXPECT_EQ(console.row(3), "  PROGRAMMA   : a.t");
  EXPECT_EQ(console.row(6), "\xBAIDENTIFICAT. \xBA NUMERO DI LINEA" + std::string(48, ' ') + "\xBA");
  EXPECT_EQ(console.row(9), name_row("A", "   2"));
  EXPECT_EQ(console.row(10), name_row("B", "   1   2"));
  EXPECT_EQ(console.row(12).substr(0, 2), "\xC8\xCD");
  EXPECT_EQ(console.row(18), "\xBA riga 2: 2" + std::string(68, ' ') + "\xBA");
  EXPECT_EQ(console.row(25).substr(76), " T");
  EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(XrefToolTest, ScreenListingStopsAtEachFullScreenAndEscEndsIt) {
  Workspace::write("n.t", names_source(40));
  Session session(console);
  console.type("x").press(key::esc);  // on at the first stop, Esc at the second
  xref_chosen_source(session, xref_test::keywords(), {true, "n.t", "SCRN:"});
  EXPECT_EQ(console.keys_left(), 0u);  // Esc ended it: no key wait after it
  const std::string& t = console.transcript();
  const std::size_t first = t.find(" T ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(std::count(t.begin(), t.begin() + static_cast<long>(first), '\r'), 24);  // a full screen
  // The second stop came after 24 more rows, at N40's row; nothing after it was written.
  const std::size_t second = t.find(" T ", first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(std::count(t.begin() + static_cast<long>(first), t.begin() + static_cast<long>(second), '\r'), 24);
  // the row, CR LF, the stop's words ("Un tasto continua, Esc interrompe") and marker
  EXPECT_EQ(t.find(name_row("N40", "  40")), second - 80 - 2 - 33);
  EXPECT_EQ(t.find("riga"), std::string::npos);
  EXPECT_EQ(console.row(1), name_row("N18", "  18"));  // one empty line after the Esc
  EXPECT_EQ(console.row(23), name_row("N40", "  40"));
  EXPECT_EQ(console.screen().take_bells(), 0);
}

TEST_F(XrefToolTest, ShortKeyTableIsMessageTen) {
  Workspace::write("key.dat", "PRINT(\r\nINPUT(\r\nEND\r\n");  // the current directory's comes first
  Workspace::write("a.t", "A=1\r\n");
  const Session messages(console);
  console.type("x");
  run_xref_tool(console);
  EXPECT_NE(screen_text(console).find(messages.message(10)), std::string::npos) << screen_text(console);
  EXPECT_EQ(console.screen().take_bells(), 1);
  EXPECT_EQ(console.keys_left(), 0u);  // no chooser: the one key was the key wait's
}

// The error handler: the bell, an empty line, the message, a key wait; the files are
// closed and a listing that was in the way of the device is left as it was.
TEST_F(XrefToolTest, BadInputThroughTheHandler) {
  Workspace::write("many.t", [] {
    std::string s;
    for (int i = 0; i < 501; ++i) s += "M" + std::to_string(i) + "=1\r\n";
    return s;
  }());
  std::string pieces, words = "X=";
  for (int i = 0; i < 51; ++i) pieces += "X=1 ";
  words += std::string(99, '+');
  Workspace::write("pieces.t", "A=1\r\n" + pieces + "\r\n");
  Workspace::write("words.t", words + "\r\n");
  Workspace::write("ok.t", "A=1\r\n");
  Workspace::write("old.lst", "VECCHIO\r\n");
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  struct Case { ChooserResult choice; std::string shown; };
  const std::vector<Case> cases = {
      {{true, "manca.t", "SCRN:"}, "Il file manca.t non pu\x95 essere aperto."},
      {{true, "many.t", "old.lst"}, "Errore di sistema: 9 - lavoro interrotto."},
      {{true, "pieces.t", "old.lst"}, "Errore di sistema: 9 - lavoro interrotto."},
      {{true, "words.t", "SCRN:"}, "Errore di sistema: 9 - lavoro interrotto."},
      {{true, "ok.t", "nessuna/cartella/out.lst"}, "Il file nessuna/cartella/out.lst non pu\x95 essere aperto."},
      // No lp: the printer is looked for when the device is opened.
      {{true, "ok.t", "LPT1:"}, "Il file LPT1: non pu\x95 essere aperto."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.source_file + " " + c.choice.output_device);
    ::setenv("PATH", (ws.path() / "no_bin").string().c_str(), 1);
    TestConsole con;
    Session session(con);
    con.type("x");
    xref_chosen_source(session, xref_test::keywords(), c.choice);
    ::setenv("PATH", old_path.c_str(), 1);
    const std::string screen = screen_text(con);
    EXPECT_EQ(con.row(1), "") << screen;  // an empty line, then the message
    EXPECT_EQ(con.row(2).substr(0, c.shown.size()), c.shown) << screen;
    EXPECT_EQ(screen.find("PROGRAMMA"), std::string::npos) << screen;     // no partial listing
    EXPECT_EQ(con.screen().take_bells(), 1);
    EXPECT_EQ(con.keys_left(), 0u);
  }
  // The source itself named as the device (any case) is refused before anything is opened.
  {
    TestConsole con;
    Session session(con);
    con.type("x");
    xref_chosen_source(session, xref_test::keywords(), {true, "ok.t", "OK.T"});
    EXPECT_EQ(con.row(1).substr(0, 17), "Uscita rifiutata:") << screen_text(con);
    EXPECT_EQ(con.screen().take_bells(), 1);
  }
  EXPECT_EQ(Workspace::read("old.lst"), "VECCHIO\r\n");
  EXPECT_EQ(Workspace::read("ok.t"), "A=1\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(ws.path()), fs::directory_iterator()), 5);  // no stray files
}

}  // namespace
}  // namespace tola
