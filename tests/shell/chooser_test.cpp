/*
 * Drives choose_source_file with keys queued in a TestConsole and checks both the returned
 * ChooserResult and the screen left behind. Keys must be queued before the call. A run either
 * reaches a choice or an exit and returns, or uses up its keys and throws ScriptExhausted, which
 * leaves the screen as it stood while waiting for the next key. Screen rows and columns count from
 * 1 but substr counts from 0, so column 59 is index 58. The files offered are made through
 * Workspace, and one test skips the screen and checks make_source_listing directly.
 */
#include "shell/chooser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "console/failure.h"
#include "console/keys.h"
#include "console/test_console.h"
#include "tests/support/workspace.h"

namespace tola {
namespace {

using testing_support::Workspace;

// 112 is 7 x 16 + 0: foreground 0 on background 7.
constexpr unsigned char highlight = 112;

// Files are created in the order given, so a test can pass names unsorted and see the chooser put
// them in order.
void make_files(std::initializer_list<const char*> names) {
  for (const char* n : names) Workspace::write(n, "PROGRAM X\r\nEND PROGRAM\r\n");
}

// Whether the 12 cells of a slot carry the highlight, and no other slot of rows 14-22 does.
bool only_highlight_at(const Screen& s, int row, int col) {
  // Columns 1 and 80 hold the sides of the box and are left out.
  for (int r = 14; r <= 22; ++r)
    for (int c = 2; c <= 79; ++c) {
      const bool inside = r == row && c >= col && c < col + 12;
      // The comparison fails both ways: on a highlighted cell outside the slot and on a plain cell
      // inside it.
      if ((s.cell(r, c).attr == highlight) != inside) return false;
    }
  return true;
}

// ws is declared before console, so it is built first and destroyed last. Tests that need several
// independent runs make their own TestConsole, because this one keeps its screen and keys for the
// whole test.
class ChooserTest : public ::testing::Test {
 protected:
  Workspace ws;
  TestConsole console;
};

TEST_F(ChooserTest, SevenFilesNavigationWrapsAndPicks) {
  // Order ignores case (B.T comes between a.t and c.t), and the extension counts in either case.
  // notes.txt and x.tt must not appear.
  make_files({"g.t", "B.T", "a.t", "c.t", "e.T", "d.t", "f.t", "notes.txt", "x.tt"});
  Session session(console);
  // Right x5 to position 6, right to 7, right wraps to 1, left wraps to 7, left to 6.
  console.press_extended(key::right).press_extended(key::right).press_extended(key::right)
      .press_extended(key::right).press_extended(key::right);
  // The first Enter takes the highlighted file, the second accepts an empty device line, which
  // gives the default SCRN:.
  console.press(key::enter).press(key::enter);
  ChooserResult r = choose_source_file(session);
  EXPECT_TRUE(r.chosen);
  EXPECT_EQ(r.source_file, "f.t");
  EXPECT_EQ(r.output_device, "SCRN:");

  const Screen& s = console.screen();
  EXPECT_EQ(console.row(13), "\xDA" + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(console.row(23), "\xC0" + std::string(78, '\xC4') + "\xD9");
  // Five names to a row, in slots at columns 3, 17, 33, 49 and 65: the first step is 14 columns,
  // the others 16.
  EXPECT_EQ(console.row(14).substr(0, 67),
            "\xB3 a.t           B.T             c.t             d.t             e.T");
  EXPECT_EQ(console.row(15).substr(0, 19), "\xB3 f.t           g.t");
  EXPECT_EQ(console.row(16), "\xB3" + std::string(78, ' ') + "\xB3");
  EXPECT_EQ(s.cell(14, 3).attr, 23);  // the menu attribute of tola.ini
  EXPECT_TRUE(only_highlight_at(s, 15, 3));
  // the device prompt box, in the bar attribute, input at row 11 column 59
  EXPECT_EQ(console.row(10).substr(29), "\xDA" + std::string(48, '\xC4') + "\xBF");
  // The box spans columns 30 to 79. Its side and label take 29 cells, so the 20 input cells run
  // from column 59 to 78.
  EXPECT_EQ(console.row(11).substr(29), "\xB3 Device di uscita [SCRN:] : " + std::string(20, ' ') + "\xB3");
  EXPECT_EQ(s.cell(11, 59).attr, 31);
  // The chooser must put the session's attribute back to 7 on 0 after drawing in its own colours.
  EXPECT_EQ(s.attribute(), make_attribute(7, 0));
}

TEST_F(ChooserTest, HighlightPositionsAndWraps) {
  make_files({"a.t", "b.t", "c.t", "d.t", "e.t", "f.t", "g.t"});
  struct Step { Key key; int row, col; };
  const std::vector<Step> steps = {
      {extended_key(key::left), 15, 17},   // before 1 comes the last name (7)
      {extended_key(key::right), 14, 3},   // after 7 comes 1
      {extended_key(key::right), 14, 17},  // 2
      {extended_key(key::right), 14, 33},  // 3
      {extended_key(key::right), 14, 49},  // 4
      {extended_key(key::right), 14, 65},  // 5
      {extended_key(key::right), 15, 3},   // 6
      {plain_key('x'), 15, 3},             // other keys change nothing
  };
  // Replays each prefix of the steps on a fresh console, so a failure points at the first key that
  // went wrong. With n = 0 no key is pressed and the first name must be highlighted.
  for (std::size_t n = 0; n <= steps.size(); ++n) {
    SCOPED_TRACE(n);
    TestConsole c;
    Session session(c);
    for (std::size_t i = 0; i < n; ++i) c.press(steps[i].key);
    EXPECT_THROW(choose_source_file(session), ScriptExhausted);
    const int row = n == 0 ? 14 : steps[n - 1].row, col = n == 0 ? 3 : steps[n - 1].col;
    EXPECT_TRUE(only_highlight_at(c.screen(), row, col));
  }
}

TEST_F(ChooserTest, DeviceTypedAndEsc) {
  make_files({"prova.t", "zeta.t"});
  {
    Session session(console);
    console.press_extended(key::right).press(key::enter).type("LPT1:").press(key::enter);
    ChooserResult r = choose_source_file(session);
    EXPECT_TRUE(r.chosen);
    EXPECT_EQ(r.source_file, "zeta.t");
    EXPECT_EQ(r.output_device, "LPT1:");
    EXPECT_EQ(console.row(11).substr(58, 5), "LPT1:");
  }
  {
    TestConsole c;
    Session session(c);
    c.press(key::esc);
    ChooserResult r = choose_source_file(session);
    EXPECT_FALSE(r.chosen);
    EXPECT_EQ(c.row(11), "");  // no device prompt
  }
}

TEST_F(ChooserTest, AFileTypedAsTheDeviceIsNamedInUtf8OnDisk) {
  make_files({"prova.t"});
  Session session(console);
  // Byte 85 hex is a with a grave accent in the DOS code page; the returned name must hold the
  // same letter as the two UTF-8 bytes C3 A0.
  console.press(key::enter).type("lista_citt\x85.lst").press(key::enter);
  ChooserResult r = choose_source_file(session);
  EXPECT_EQ(r.output_device, "lista_citt\xC3\xA0.lst");
}

// The device line scrolls: a path longer than its 20 cells is returned whole.
TEST_F(ChooserTest, ALongDevicePathIsKeptWhole) {
  make_files({"prova.t"});
  std::filesystem::create_directories("sotto/cartella");
  const std::string path = "sotto/cartella/ABCDEFGHIJKLMNOPQRSTUVWXY.TXT";
  Session session(console);
  console.press(key::enter).type(path).press(key::enter);
  ChooserResult r = choose_source_file(session);
  EXPECT_EQ(r.output_device, path);
  // The path has 44 characters. Its last 19 stand in columns 59 to 77, column 78 stays blank, and
  // the mark in column 58 shows that text is hidden on the left.
  EXPECT_EQ(console.row(11).substr(57, 21), "\xAE" + path.substr(path.size() - 19) + " ");
}

// An existing file as the device: the box asks first; N goes back to the name, S keeps
// it. A source, include, document or T-Code file is not asked about (the tool refuses it).
TEST_F(ChooserTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  make_files({"prova.t", "altro.t"});
  Workspace::write("vecchia.lst", "da tenere");
  Workspace::write("lib.inc", "x");
  Session session(console);
  console.press(key::enter).type("vecchia.lst").press(key::enter).type("n");
  EXPECT_THROW(choose_source_file(session), ScriptExhausted);
  // After N the typed name is still in the field: 11 characters and 9 blanks fill the 20 cells.
  EXPECT_EQ(console.row(11).substr(29), "\xB3 Device di uscita [SCRN:] : vecchia.lst" + std::string(9, ' ') + "\xB3");

  TestConsole c2;
  Session s2(c2);
  c2.press(key::enter).type("vecchia.lst").press(key::enter);
  EXPECT_THROW(choose_source_file(s2), ScriptExhausted);
  EXPECT_EQ(c2.row(11).substr(29, 37), "\xB3 Il file esiste: sostituirlo? (S/N) ");

  for (const char* device : {"vecchia.lst", "nuova.lst"}) {
    TestConsole c;
    Session s(c);
    c.press(key::enter).type(device).press(key::enter);
    // x and Enter are no answer, so the question stays until S. For nuova.lst no answer is queued:
    // a question there would throw ScriptExhausted.
    if (std::string(device) == "vecchia.lst") c.type("x").press(key::enter).type("S");
    ChooserResult r = choose_source_file(s);
    EXPECT_EQ(r.output_device, device);
    EXPECT_EQ(c.keys_left(), 0u);
  }
  // No answer is queued for these either, so a question would end the run with an exception. Enter
  // picks altro.t, the first name, so the list covers the chosen source in other case, an include
  // file and another source.
  for (const char* device : {"ALTRO.T", "lib.inc", "prova.t"}) {
    TestConsole c;
    Session s(c);
    c.press(key::enter).type(device).press(key::enter);
    EXPECT_EQ(choose_source_file(s).output_device, device);
  }
  // Agreeing to the replacement only returns the name; the chooser itself leaves the file's
  // contents alone.
  EXPECT_EQ(Workspace::read("vecchia.lst"), "da tenere");
}

TEST_F(ChooserTest, LongNamesShownCutReturnedWhole) {
  make_files({"programma_molto_lungo.t", "b.t"});
  Session session(console);
  console.press_extended(key::right).press(key::enter).type("out.lst").press(key::enter);
  ChooserResult r = choose_source_file(session);
  EXPECT_TRUE(r.chosen);
  EXPECT_EQ(r.source_file, "programma_molto_lungo.t");
  EXPECT_EQ(r.output_device, "out.lst");
  // A slot shows 12 characters, so the 23 of the long name are cut to programma_mo.
  EXPECT_EQ(console.row(14).substr(0, 20), "\xB3 b.t           prog");
  EXPECT_EQ(console.row(14).substr(16, 14), "programma_mo  ");
}

// Only regular files are offered: a FIFO or a directory named like a source is not.
TEST_F(ChooserTest, OnlyRegularFilesAreListed) {
  make_files({"vero.t"});
  // Opening a FIFO for reading normally blocks until a writer appears, so one accepted as a source
  // could hang the program.
  ASSERT_EQ(::mkfifo("tubo.t", 0600), 0);
  std::filesystem::create_directory("cartella.t");
  Session session(console);
  console.press_extended(key::right).press(key::enter).press(key::enter);
  ChooserResult r = choose_source_file(session);
  EXPECT_EQ(r.source_file, "vero.t");  // the only name: right arrow wraps to it
  for (int row = 14; row <= 22; ++row) {
    EXPECT_EQ(console.row(row).find("tubo"), std::string::npos);
    EXPECT_EQ(console.row(row).find("cartella"), std::string::npos);
  }
}

// The screen after the keys given, while the chooser waits for the next one.
template <typename Keys>
void run_until_exhausted(TestConsole& console, Keys keys) {
  // The session ends with this function, but the console belongs to the caller, who can still read
  // its screen afterwards.
  Session session(console);
  keys(console);
  EXPECT_THROW(choose_source_file(session), ScriptExhausted);
}

TEST_F(ChooserTest, CutNameShownWholeOnRow24AndKeysOnRow25) {
  make_files({"PROGRAMMALUNGO.T", "PROGRAMMALUNGA.T", "b.t"});
  struct Step {
    int rights;
    std::string row24;
  };
  // b.t fits its slot, so row 24 stays empty; the two long names differ only in their 14th
  // character and can be told apart only there.
  for (const Step& step : {Step{0, ""}, Step{1, " PROGRAMMALUNGA.T"}, Step{2, " PROGRAMMALUNGO.T"}}) {
    SCOPED_TRACE(step.rights);
    TestConsole c;
    run_until_exhausted(c, [&](TestConsole& k) {
      for (int i = 0; i < step.rights; ++i) k.press_extended(key::right);
    });
    EXPECT_EQ(c.row(14).substr(16, 12), "PROGRAMMALUN");  // both cut alike in the box
    EXPECT_EQ(c.row(14).substr(32, 12), "PROGRAMMALUN");
    EXPECT_EQ(c.row(24), step.row24);
    // On the DOS screen the bytes 1B, 1A, 18 and 19 are the left, right, up and down arrows; 1B is
    // not an Esc here.
    EXPECT_EQ(c.row(25), " \x1B \x1A \x18 \x19 sceglie il file    Invio conferma    Esc annulla");
  }
}

TEST_F(ChooserTest, UpAndDownMoveByOneRow) {
  // The leading zero makes name order equal number order. Twelve names give rows of 5, 5 and 2.
  for (int i = 1; i <= 12; ++i) Workspace::write("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".t", "");
  struct Step {
    std::vector<int> keys;  // extended key codes
    int row, col;
  };
  // Down adds five positions. From 9 that would be 14, past the end, so it stops at 12; from 11,
  // already in the last row, it does not move at all.
  const std::vector<Step> steps = {
      {{key::down}, 15, 3},                                   // 1 -> 6
      {{key::down, key::down}, 16, 3},                        // -> 11
      {{key::down, key::down, key::down}, 16, 3},             // the last row: stays
      {{key::down, key::down, key::up}, 15, 3},               // back to 6
      {{key::up}, 14, 3},                                     // the first row: stays
      {{key::right, key::right, key::right, key::down, key::down}, 16, 17},  // 4 -> 9 -> 12, the last
  };
  for (const Step& step : steps) {
    TestConsole c;
    run_until_exhausted(c, [&](TestConsole& k) {
      for (int code : step.keys) k.press_extended(code);
    });
    EXPECT_TRUE(only_highlight_at(c.screen(), step.row, step.col)) << step.keys.size() << " keys to " << step.row;
  }
}

TEST_F(ChooserTest, NoSourceFiles) {
  Workspace::write("readme.txt", "x");
  for (int k : {int(key::enter), int(key::esc)}) {
    TestConsole c;
    Session session(c);
    // With no names the arrow does nothing, and Enter leaves without a choice just as Esc does.
    c.press_extended(key::left).press(k);
    ChooserResult r = choose_source_file(session);
    EXPECT_FALSE(r.chosen);
    EXPECT_EQ(c.row(14), "\xB3 Nessun file sorgente (.T) nella directory corrente." + std::string(26, ' ') + "\xB3");
    EXPECT_EQ(c.row(11), "");
    EXPECT_EQ(c.keys_left(), 0u);
  }
}

TEST_F(ChooserTest, ListingLayoutWithoutABound) {
  std::vector<std::string> names;
  // A class folder: 1,000 sources make 200 name lines, and the last name is there.
  for (int i = 1; i <= 1000; ++i) names.push_back("f" + std::to_string(i) + ".t");
  const SourceListing big = make_source_listing(names);
  ASSERT_EQ(big.count(), 5 + 200 + 2);
  EXPECT_EQ(big.names[205][4], "f1000.t");
  EXPECT_EQ(big.lines[206].substr(0, 18), "     1000 file(s) ");
  names.resize(65);
  const SourceListing l = make_source_listing(names);
  ASSERT_EQ(l.count(), 20);
  EXPECT_EQ(l.lines[6].substr(0, 26), "f1.t        \tf2.t        \t");
  // Five slots of 12 characters and a tab: 5 x 13 = 65.
  EXPECT_EQ(l.lines[6].size(), 65u);
  EXPECT_EQ(l.lines[19].substr(0, 17), "       65 file(s)");
  EXPECT_EQ(l.names[18][4], "f65.t");
}

// 65 names fill 13 name lines; the box shows 9 and scrolls to keep the highlight in view.
TEST_F(ChooserTest, ManyNamesScroll) {
  for (int i = 1; i <= 65; ++i) Workspace::write("n" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".t", "");
  Session session(console);
  console.press_extended(key::left);  // to 65: line 18, the last
  EXPECT_THROW(choose_source_file(session), ScriptExhausted);
  EXPECT_TRUE(only_highlight_at(console.screen(), 22, 65));
  EXPECT_EQ(console.row(22).substr(0, 6), "\xB3 n61.");
  EXPECT_EQ(console.row(23), "\xC0" + std::string(78, '\xC4') + "\xD9");
  // names above the box: a mark on its top side
  EXPECT_EQ(console.row(13).substr(61, 14), " \x18 altri nomi ");
  TestConsole c;
  Session s2(c);
  // Left wraps to the last name and scrolls down; right wraps back to the first and must scroll up
  // again, moving the mark from the top side to the bottom.
  c.press_extended(key::left).press_extended(key::right).press(key::enter).press(key::enter);
  const ChooserResult r = choose_source_file(s2);
  EXPECT_EQ(r.source_file, "n01.t");
  EXPECT_EQ(c.row(14).substr(0, 6), "\xB3 n01.");
  EXPECT_EQ(c.row(13), "\xDA" + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(c.row(23).substr(61, 14), " \x19 altri nomi ");
}

}  // namespace
}  // namespace tola
