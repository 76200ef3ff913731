// The editing screen, the keys that move, the search, F6, F7/F8, the edit line, saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/resource.h>

#include <csignal>

#include "console/failure.h"
#include "language/utilities.h"
#include "tests/rir/rir_helper.h"

namespace tola::rir {
namespace {

using testing::crlf;
using testing::EditorTest;
using testing::Workspace;

// The text of a line carries its own number, so a screen row tells which line it shows.
std::vector<std::string> numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back("L" + std::to_string(i));
  return v;
}

TEST_F(EditorTest, EmptyNameEndsAtOnce) {
  open("");
  console.type("x");
  EXPECT_TRUE(run());
  // The "x" must still be waiting, which shows that the editor ended on the empty name without
  // reading on.
  EXPECT_EQ(console.keys_left(), 1u);
  EXPECT_FALSE(Workspace::exists(".RIR"));
}

// A name longer than the rest of the prompt's row scrolls in its field and is kept whole.
TEST_F(EditorTest, LongDocumentNameIsTakenWhole) {
  std::filesystem::create_directories("una/cartella/con/un/nome/lungo/quanto/serve/per/uscire/dalla/riga");
  const std::string name = "una/cartella/con/un/nome/lungo/quanto/serve/per/uscire/dalla/riga/prova";
  open(name, 'n');
  EXPECT_FALSE(run());
  EXPECT_EQ(editor->doc_name(), name + ".RIR");
}

// An extension typed at the prompt is replaced, not doubled; a document kept under the
// doubled name (made so by older versions) still opens by it.
TEST_F(EditorTest, AnExtensionTypedIsNotDoubled) {
  open("NUOVO.T", 'n');
  EXPECT_FALSE(run());
  EXPECT_EQ(editor->doc_name(), "NUOVO.RIR");
}

TEST_F(EditorTest, ADocumentUnderTheDoubledNameStillOpens) {
  Workspace::write("VECCHIO.T.RIR", crlf({"PROGRAM VECCHIO", "BEGIN", "END PROGRAM"}));
  open("VECCHIO.T");
  EXPECT_FALSE(run());
  EXPECT_EQ(editor->doc_name(), "VECCHIO.T.RIR");
  EXPECT_EQ(doc().line(1), "PROGRAM VECCHIO");
}

TEST_F(EditorTest, NewProgramScreenLayout) {
  open("prova", 'n');
  EXPECT_FALSE(run());
  EXPECT_EQ(editor->doc_name(), "prova.RIR");
  EXPECT_EQ(doc().lines, program_skeleton().lines);
  EXPECT_EQ(doc().decl_boundary, 3);
  EXPECT_FALSE(Workspace::exists("prova.RIR"));  // nothing written before the first save
  const std::string top = row(1);
  // The offsets of substr count from 0, so offset 54 is screen column 55.
  EXPECT_EQ(top.substr(0, 22), " Nome file : prova.RIR");
  EXPECT_EQ(top.substr(27, 14), "   Template : ");
  EXPECT_EQ(top.substr(54, 16), "   Riga :  1    ");
  EXPECT_EQ(top.substr(74, 3), "PRG");
  EXPECT_EQ(attr(1, 1), 31);  // the bar attribute of tola.ini
  EXPECT_EQ(row(2) + row(3) + row(4), "");
  EXPECT_EQ(row(5), "\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC5" "\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC5"
                    "\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC5" "\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC5"
                    "\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC5" "\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC5"
                    "\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC5" "\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC5");
  EXPECT_EQ(row(6), "PROGRAM nome");
  EXPECT_EQ(row(9), "  {istruzione}");
  EXPECT_EQ(row(10), "END PROGRAM");
  for (int r = 11; r <= 23; ++r) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(row(25), " F1 Esp. Templat F2 Canc. Templa F3 Esp. Frase   F4 Canc. Frase  F5 Prep. Compil");
  EXPECT_EQ(row(24), " F6 Abbandona    F7 Ins. Diretti F8 Ins. Comment F9 Salva & Cont F0 Salva & Esci");
  // Column 2 falls on the key name "F1" and column 5 on its label, which have different colours.
  EXPECT_EQ(attr(25, 2), make_attribute(0, 7));
  EXPECT_EQ(attr(25, 5), make_attribute(1, 3));
  // The cursor is shown by the attribute of one cell, so the cell next to it must still have the
  // plain one.
  EXPECT_EQ(attr(6, 1), cursor_attribute);
  EXPECT_EQ(attr(6, 2), plain_attribute);
}

TEST_F(EditorTest, NewLibraryWithEitherS) {
  for (int answer : {'s', 'S'}) {
    TestConsole fresh;
    fresh.type("lib").press(key::enter).press(answer);
    Session session(fresh);
    Editor e(session, {});
    // The script holds no further keys, so running out of them is the expected way to stop here.
    EXPECT_THROW(e.run(), ScriptExhausted);
    EXPECT_EQ(e.document().lines, std::vector<std::string>{"  {dichiarazione}"});
    // A library with a single declaration line has no header, so the boundary lies one past its
    // end.
    EXPECT_EQ(e.document().decl_boundary, 2);
    EXPECT_EQ(fresh.row(1).substr(74, 3), "LIB");
  }
}

// Cursor keys: each case starts on a document of n lines and checks where it ends.
TEST_F(EditorTest, MovesAndScrolls) {
  // After the keys, "line" is the current line, "row" its place on the screen and "top" the first
  // line in the window. While the window is full of lines, line = top + row - 6.
  struct Case {
    int lines;
    std::vector<int> keys;
    int line, row, top;  // top: the line shown on row 6
  };
  using namespace key;
  const Case cases[] = {
      {5, {down, down, down, down, down, down}, 5, 10, 1},
      {5, {up}, 1, 6, 1},
      {40, std::vector<int>(23, down), 24, 23, 7},
      {40, std::vector<int>(17, down), 18, 23, 1},
      {40, {page_down, up, up}, 16, 6, 16},
      {37, {page_down, page_down}, 35, 6, 35},  // 1, then 18: both below 37 - 17
      {37, {end, page_up, page_down}, 20, 6, 20},  // 20 is not below 20
      {40, {page_down, page_up, page_up}, 1, 6, 1},
      {17, {end}, 17, 22, 1},
      {18, {end}, 18, 23, 1},
      {40, {end, home}, 1, 6, 1},
      {40, {end, end}, 40, 23, 23},
  };
  for (const Case& c : cases) {
    TestConsole con;
    Workspace::write("m.RIR", crlf(numbered(c.lines)));
    con.type("m").press(key::enter);
    for (int k : c.keys) con.press_extended(k);
    Session session(con);
    Editor e(session, {});
    EXPECT_THROW(e.run(), ScriptExhausted);
    EXPECT_EQ(e.cur_line(), c.line) << c.lines << " lines, key " << c.keys[0];
    EXPECT_EQ(e.cursor_row(), c.row) << c.lines << " lines, key " << c.keys[0];
    EXPECT_EQ(con.row(6), "L" + std::to_string(c.top)) << c.lines << " lines, key " << c.keys[0];
    // Whatever the keys were, the cursor's row must show the current line. A window scrolled
    // without its cursor would fail here.
    EXPECT_EQ(con.row(e.cursor_row()), "L" + std::to_string(c.line));
    EXPECT_EQ(con.screen().cell(e.cursor_row(), 1).attr, cursor_attribute);
  }
}

TEST_F(EditorTest, PageKeysThatDoNothing) {
  // PgUp on line 12, with the window not starting at line 1; PgDn on line 20 of 37.
  Workspace::write("m.RIR", crlf(numbered(37)));
  open("m").ext(key::end).ext(key::up, 25);  // line 12, shown on row 6
  ext(key::page_up);
  EXPECT_FALSE(run());
  EXPECT_EQ(editor->cur_line(), 12);
  EXPECT_EQ(row(6), "L12");
  // A new open() after a run queues keys for a fresh editor on the same console, the earlier
  // script being used up.
  open("m").ext(key::down, 19).ext(key::page_down);
  EXPECT_FALSE(run());
  EXPECT_EQ(editor->cur_line(), 20);
  open("m").ext(key::down, 18).ext(key::page_down);
  EXPECT_FALSE(run());
  EXPECT_EQ(editor->cur_line(), 19 + 17);
  EXPECT_EQ(row(6), "L36");
}

TEST_F(EditorTest, ColumnAndIgnoredKeys) {
  // The literal is split after the escape character because a hexadecimal escape takes in all the
  // hex digits that follow, and the "1" would become part of it.
  open("prova", 'n').ext(key::right, 85).keys("abc\r\x1b" "1").ext(key::insert);
  EXPECT_FALSE(run());
  // 85 steps stop at column 80, the right edge, without wrapping to the next line.
  EXPECT_EQ(editor->cursor_col(), 80);
  EXPECT_EQ(attr(6, 80), cursor_attribute);
  EXPECT_EQ(doc().lines, program_skeleton().lines);
  console.type("prova").press(key::enter).press('n').press_extended(key::left).press_extended(key::down);
  EXPECT_FALSE(run());
  // Left in column 1 stays there, and neither column 0 nor the line above is reached.
  EXPECT_EQ(editor->cursor_col(), 1);
  EXPECT_EQ(row(1).substr(54, 16), "   Riga :  2    ");
}

TEST_F(EditorTest, StatusLineNumberWipesLongerOne) {
  Workspace::write("m.RIR", crlf(numbered(120)));
  // The status line shows 120, then 1, then counts up to 7. Digits left over from the longer
  // number would show beside the 7.
  open("m").ext(key::end).ext(key::home).ext(key::down, 6);
  EXPECT_FALSE(run());
  EXPECT_EQ(row(1).substr(54, 16), "   Riga :  7    ");
}

TEST_F(EditorTest, SearchStopsInOrder) {
  std::vector<std::string> lines = numbered(30);
  lines[2] = "X END";
  lines[9] = "END IF";
  lines[19] = "  END";
  Workspace::write("s.RIR", crlf(lines));
  struct Case {
    int start;  // the line the search starts from
    std::string direction;
    std::string answers;  // keys at each stop
    int line, col;
  };
  const Case cases[] = {
      {10, "-", "cx", 3, 3},   // 10, then 3
      {10, "-", "x", 10, 1},   // the current line is included
      {10, "", "cx", 10, 1},   // empty: from line 1 on: 3, then 10
      {10, "", "x", 3, 3},
      {10, "a", "cx", 20, 3},  // forwards from the current line: 10, 20
      {25, "-", "ccc", 3, 3},  // past the first line: the last match stays
  };
  for (const Case& c : cases) {
    TestConsole con;
    con.type("s").press(key::enter);
    for (int i = 1; i < c.start; ++i) con.press_extended(key::down);
    // The first return ends the text to find and the second the direction. The answers then meet
    // the stops one by one.
    con.press_extended(key::shift_f2).type("END\r" + c.direction + "\r" + c.answers);
    Session session(con);
    Editor e(session, {});
    EXPECT_THROW(e.run(), ScriptExhausted);
    EXPECT_EQ(e.cur_line(), c.line) << c.direction << c.answers;
    EXPECT_EQ(e.cursor_col(), c.col) << c.direction << c.answers;
    // A match is brought to the first row of the window, wherever it lies in the document.
    EXPECT_EQ(e.cursor_row(), 6);
    EXPECT_EQ(con.screen().cell(6, c.col).attr, cursor_attribute);
    // The rows used for the questions have to be blank again when editing goes on.
    EXPECT_EQ(con.row(2) + con.row(3) + con.row(4), "");
  }
}

TEST_F(EditorTest, SearchMatchBeyondTheScreen) {
  Workspace::write("w.RIR", crlf({"A", std::string(100, ' ') + "ZZ"}));
  open("w").ext(key::shift_f2).keys("ZZ\r\rx");
  EXPECT_FALSE(run());
  EXPECT_EQ(editor->cur_line(), 2);
  // The match begins in column 101, past the screen, so the cursor is held at the last column.
  EXPECT_EQ(editor->cursor_col(), 80);
  EXPECT_EQ(attr(6, 80), cursor_attribute);
}

TEST_F(EditorTest, CommentLinesAndTheBoundary) {
  // F7 with an empty answer on line 1, then F8 with a text on line 2 (above BEGIN).
  open("prova", 'n').ext(key::fn(7)).keys("\r").ext(key::fn(8)).keys("$D NOTA\r");
  EXPECT_FALSE(run());
  // The new line goes in after the current one, which it then replaces as current. That is why the
  // F8 line follows the F7 line, and an empty answer still gives a bare "!".
  EXPECT_EQ(doc().lines, (std::vector<std::string>{"PROGRAM nome", "!", "!$D NOTA", "{dichiarazione}",
                                                   "BEGIN", "  {istruzione}", "END PROGRAM"}));
  EXPECT_EQ(doc().decl_boundary, 5);
  EXPECT_EQ(editor->cur_line(), 3);
  EXPECT_EQ(editor->cursor_row(), 8);
  EXPECT_EQ(row(7), "!");
  EXPECT_EQ(row(8), "!$D NOTA");
  EXPECT_EQ(row(3), "");
  // below the boundary it stays
  console.type("prova").press(key::enter).press('n').press_extended(key::end).press_extended(key::fn(7));
  console.type("X\r");
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().line(6), "!X");
  // The line went in after the last one, far below the boundary, so the boundary must not move.
  EXPECT_EQ(doc().decl_boundary, 3);
}

TEST_F(EditorTest, CommentPastFourThousandLinesIsRefused) {
  Workspace::write("full.RIR", crlf(numbered(4000)));
  open("full").ext(key::fn(7)).keys("X\r").keys("k");
  EXPECT_FALSE(run());
  EXPECT_EQ(doc().line_count(), 4000);
  EXPECT_EQ(doc().line(2), "L2");
  EXPECT_NE(console.transcript().find("Errore:  9"), std::string::npos);
  EXPECT_EQ(row(3), "");  // the report is cleared after its key
}

TEST_F(EditorTest, AbandonAskedFirst) {
  open("prova", 'n').ext(key::fn(6)).keys("n");
  // After "n" the editor is still running and waiting for keys, with the question wiped from row
  // 3.
  EXPECT_FALSE(run());
  EXPECT_EQ(row(3), "");
  console.type("prova").press(key::enter).press('n').press_extended(key::fn(6)).type("S");
  // A capital "S" confirms too. Abandoning ends the editor without saving, so no file appears.
  EXPECT_TRUE(run());
  EXPECT_FALSE(Workspace::exists("prova.RIR"));
}

TEST_F(EditorTest, HelpKeyAndItsEscFallback) {
  // Help can be reached by Shift+F10 or by Esc followed by F10, and the count of 2 below covers
  // both ways.
  open("prova", 'n').ext(key::shift_f10).keys("\x1b").ext(key::f10);
  EXPECT_FALSE(run());
  EXPECT_EQ(help_calls, 2);
  EXPECT_FALSE(Workspace::exists("prova.RIR"));  // Esc, F10 is not "save and end"
}

TEST_F(EditorTest, SaveRoundTripByteForByte) {
  // The content is chosen to tempt a change: bytes above 127, a line wider than the screen, an
  // empty line and lines in braces. All must be written back as they were read.
  const std::string bytes = crlf({"PROGRAM CAFF\xC3\xA8", "{dichiarazione}", std::string(120, 'Q'), "",
                                  "BEGIN", "  {istruzione}", "END PROGRAM"});
  Workspace::write("r.RIR", bytes);
  // F9 saves and goes on, F10 saves and ends, so the file is written twice before it is compared.
  open("r").ext(key::down).ext(key::fn(9)).ext(key::f10);
  EXPECT_TRUE(run());
  EXPECT_EQ(Workspace::read("r.RIR"), bytes);
  EXPECT_NE(console.transcript().find("Salvo il file r.RIR ..."), std::string::npos);
  EXPECT_EQ(row(3), "");
}

TEST_F(EditorTest, NewDocumentSavedUnderItsName) {
  open("nuovo", 's').ext(key::f10);
  EXPECT_TRUE(run());
  // The skeleton line gets its line end when written, the last line of a file included.
  EXPECT_EQ(Workspace::read("nuovo.RIR"), "  {dichiarazione}\r\n");
  open("caff\x8a", 's').ext(key::f10);  // typed in code page 437, named in UTF-8 on disk
  EXPECT_TRUE(run());
  EXPECT_EQ(row(1).substr(0, 22), " Nome file : caff\x8a.RIR");
  EXPECT_TRUE(Workspace::exists("caff\xC3\xA8.RIR"));
}

// A save that cannot be completed (here: a file size limit) keeps the old file whole
// and the document as it was, and the editor goes on.
TEST_F(EditorTest, FailedSaveLosesNothing) {
  const std::string old_bytes = crlf(numbered(30));
  Workspace::write("f.RIR", old_bytes);
  open("f").ext(key::fn(7)).keys(std::string(30, 'C') + "\r").ext(key::fn(9)).keys("k");
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool ended = run();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(ended);
  EXPECT_EQ(Workspace::read("f.RIR"), old_bytes);
  EXPECT_EQ(doc().line_count(), 31);
  EXPECT_EQ(doc().line(2), "!" + std::string(30, 'C'));
  EXPECT_NE(console.transcript().find("Errore:  61"), std::string::npos);
  EXPECT_NE(console.transcript().find("disco pieno"), std::string::npos);  // on the row below
  // the failure in its own words: the search prompt that shares its catalogue line stays out
  EXPECT_EQ(console.transcript().find("Testo da cercare"), std::string::npos);
  EXPECT_EQ(console.transcript().find("Errore:  61 /"), std::string::npos);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(ws.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no half-written file left beside it
}

TEST_F(EditorTest, UnreadableDataEndsTheEditor) {
  for (const char* file : {"rir.dat", "tavcomp.dat"}) {
    std::filesystem::remove("rir.dat");
    std::filesystem::remove("tavcomp.dat");
    Workspace::write(file, "1,2,3\r\n");
    TestConsole con;
    con.type("k");  // the report's key wait; no name is asked
    Session session(con);
    Editor e(session, {});
    e.run();
    EXPECT_NE(con.transcript().find("Errore:  62"), std::string::npos) << file;
    EXPECT_EQ(con.keys_left(), 0u);
  }
}

TEST_F(EditorTest, DocumentOverFourThousandLinesIsNotOpened) {
  Workspace::write("big.RIR", crlf(numbered(4001)));
  open("big").keys("k");
  EXPECT_TRUE(run());
  EXPECT_NE(console.transcript().find("Errore:  9"), std::string::npos);
}

TEST_F(EditorTest, SavedLibraryOpensWithTheSameBoundary) {
  Workspace::write("lib.RIR", crlf({"  {dichiarazione}", "  DIM A", "  {dichiarazione}", "  PROCEDURE P(lista)",
                                    "     {istruzione}", "  END PROCEDURE", "  {dichiarazione}"}));
  open("lib").ext(key::f10);
  EXPECT_TRUE(run());
  EXPECT_EQ(doc().decl_boundary, 4);
  EXPECT_EQ(doc().kind, DocKind::library);
}

}  // namespace
}  // namespace tola::rir
