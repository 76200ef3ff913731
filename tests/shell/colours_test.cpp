// The colour set-up: the screen as drawn, the cursor and its keys, the choices and
// their brightness, saving tola.ini, and the shell keeping the choices and showing a
// saved one at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/failure.h"
#include "console/test_console.h"
#include "language/utilities.h"
#include "shell/colours.h"
#include "shell/shell.h"
#include "tests/support/workspace.h"

namespace tola {
namespace {

using testing_support::Workspace;

constexpr unsigned char white_on_black = 0x07;

class ColourTest : public ::testing::Test {
 protected:
  Workspace ws;  // empty: the shipped tola.msg and tola.ini (23, 31) are used
  TestConsole console;
  Session session{console};
  ColourChoice choice;

  void run(std::string_view keys) {
    console.type(keys);
    colour_setup(session, choice);
    EXPECT_EQ(console.keys_left(), 0u);
  }
  std::string text(int r, int a, int b) const { return substring_between(console.screen().row_text(r), a, b); }
  unsigned char attr(int r, int c) const { return console.screen().cell(r, c).attr; }
};

TEST_F(ColourTest, ScreenShowsTheFrameTheGridTheLegendAndBothColumns) {
  run("\x1b");
  EXPECT_EQ(text(1, 15, 64), "  T O L A   S Y S T E M  -  INSTALLAZIONE  COLORI ");
  EXPECT_EQ(attr(1, 15), 0x70);
  EXPECT_EQ(attr(1, 14), white_on_black);
  EXPECT_EQ(text(1, 1, 2), "\xDA\xC4");
  EXPECT_EQ(text(1, 79, 79), "\xBF");
  EXPECT_EQ(text(2, 22, 55), "COMBINAZIONI DI COLORI DISPONIBILI");
  EXPECT_EQ(attr(2, 22), 0x0F);
  EXPECT_EQ(text(5, 1, 79), "\xC0" + std::string(77, '\xC4') + "\xD9");
  EXPECT_EQ(text(7, 1, 9), std::string(9, ' '));
  EXPECT_EQ(text(7, 10, 73), " Nero    Blu     Verde   Azzur.  Rosso   Magen.  Giallo  Bianco ");
  // Every cell of the grid in its own colours; the names in white on their colour.
  for (int fg = 0; fg < 8; ++fg) {
    const int row = 9 + fg;
    EXPECT_EQ(attr(7, 10 + 8 * fg), fg == 7 ? 0x70 : make_attribute(7, fg));
    EXPECT_EQ(attr(row, 1), fg == 7 ? 0x70 : make_attribute(7, fg));
    EXPECT_EQ(attr(row, 9), white_on_black);
    for (int bg = 0; bg < 8; ++bg) {
      const int col = 10 + 8 * bg;
      if (row == 12 && col == 42) continue;  // the cursor
      EXPECT_EQ(text(row, col, col + 7), "  AaBb  ");
      EXPECT_EQ(attr(row, col + 3), make_attribute(fg, bg)) << fg << " on " << bg;
    }
  }
  EXPECT_EQ(text(18, 1, 80), "Tasto     Azione" + std::string(35, ' ') + "NUOVI" + std::string(11, ' ') +
                                 "VECCHI" + std::string(7, ' '));
  EXPECT_EQ(text(19, 1, 49), full_line(session.message(67)).substr(0, 49));
  EXPECT_EQ(console.row(21), session.message(69).substr(0, session.message(69).find_last_not_of(' ') + 1));
  EXPECT_EQ(console.row(22), " Esc   Esce");
  EXPECT_EQ(text(23, 1, 80), full_line(session.message(70)));
  // New samples in the fresh choices (0), old ones in the current attributes.
  EXPECT_EQ(text(19, 50, 73), "  Menu  " + std::string(8, ' ') + "  Menu  ");
  EXPECT_EQ(text(20, 50, 73), "  Barre " + std::string(8, ' ') + "  Barre ");
  EXPECT_EQ(attr(19, 52), 0);
  EXPECT_EQ(attr(20, 52), 0);
  EXPECT_EQ(attr(19, 68), 23);
  EXPECT_EQ(attr(20, 68), 31);
}

TEST_F(ColourTest, CursorBlinksOnItsCellAndIsWhiteOnBlackOnTheDiagonal) {
  run("\x1b");
  EXPECT_EQ(text(12, 42, 49), "\x10 AaBb \x11");  // foreground 3 on background 4
  EXPECT_EQ(attr(12, 42), make_attribute(3 + 16, 4));
  EXPECT_EQ(attr(12, 42) & 0x80, 0x80);

  // Up one and left two: foreground 2 on background 2, the old cell a plain sample again.
  console.press_extended(key::up).press_extended(key::left).type("4\x1b");
  colour_setup(session, choice);
  EXPECT_EQ(text(11, 26, 33), "\x10      \x11");
  EXPECT_EQ(attr(11, 26), make_attribute(7 + 16, 0));
  EXPECT_EQ(text(12, 42, 49), "  AaBb  ");
  EXPECT_EQ(attr(12, 42), make_attribute(3, 4));
}

// Each row: the keys, then the new menu and bar attributes they leave (the cursor
// starts on foreground 3, background 4).
TEST_F(ColourTest, KeysMoveTheCursorWrapAndChooseTheAttributes) {
  struct Case {
    std::vector<Key> keys;
    int menu, bar;
  };
  const Key up = extended_key(key::up), down = extended_key(key::down), left = extended_key(key::left),
            right = extended_key(key::right);
  const auto with = [](std::vector<Key> v, std::string_view s) {
    for (unsigned char c : s) v.push_back(plain_key(c));
    return v;
  };
  const Case cases[] = {
      {with({}, "mn"), 67, 0},                                        // 4 x 16 + 3
      {with({}, "mS"), 75, 0},                                        // bright
      {with({}, "2222444bs"), 0, 31},                                 // 7 on 1, bright
      {with({down, down, down, down, left, left, left, left}, "Ms"), 8 + 7, 0},  // 7 on 0
      {with({right, right, right, right}, "mx"), 3, 0},               // from column 66 to 10
      {with({}, "66664mx"), 16 * 7 + 3, 0},                           // and from 10 to 66
      {with({down, down, down, down, down}, "bn"), 0, 64},            // from row 16 to 9
      {with({up, up, up, up}, "Mn"), 16 * 4 + 7, 0},                  // from row 9 to 16
      {with({extended_key(key::home), extended_key(key::f1)}, "HKPhkp\b13579mn"), 67, 0},  // no moves
      {with({}, "mnBs"), 67, 75},
      {with({}, "mscC"), 23, 31},                                     // the current ones
  };
  int row = 0;
  for (const Case& c : cases) {
    ColourChoice fresh;
    for (const Key& k : c.keys) console.press(k);
    console.press(key::esc);
    colour_setup(session, fresh);
    EXPECT_EQ(fresh.menu_attribute, c.menu) << "row " << row;
    EXPECT_EQ(fresh.bar_attribute, c.bar) << "row " << row;
    EXPECT_EQ(console.keys_left(), 0u);
    ++row;
  }
  EXPECT_FALSE(Workspace::exists("tola.ini"));
  EXPECT_EQ(session.menu_attribute(), 23);
}

TEST_F(ColourTest, QuestionIsAskedOnRow25AndClearedAfterTheAnswer) {
  run("mn\x1b");
  EXPECT_NE(console.transcript().find(session.message(66)), std::string::npos);
  EXPECT_EQ(console.row(25), "");
  EXPECT_EQ(attr(19, 50), 67);  // "NUOVI" redrawn with the choice
  EXPECT_EQ(text(19, 50, 57), "  Menu  ");
}

TEST_F(ColourTest, EnterAnsweredYesSavesTheOneLineAndTheSessionTakesIt) {
  run("2222444mnbs\rS");  // 7 on 1: 23, and bright: 31
  EXPECT_EQ(Workspace::read("tola.ini"), " 23 " + std::string(10, ' ') + " 31 \r\n");
  EXPECT_NE(console.transcript().find(session.message(65)), std::string::npos);
  EXPECT_EQ(session.menu_attribute(), 23);
  EXPECT_EQ(session.bar_attribute(), 31);
  EXPECT_EQ(load_settings("tola.ini").bar_attribute, 31);

  EXPECT_EQ(settings_line(127, 8), " 127 " + std::string(9, ' ') + " 8 ");
}

// A save whose text could not be read on its background (a fresh shell's choices are
// black on black; red on red; the same colour blinking) is refused with a message, and
// the grid stays for another choice; tola.ini and the session keep what they had.
TEST_F(ColourTest, AnInvisiblePairIsNeverSaved) {
  Workspace::write("tola.ini", " 23            31 \r\n");
  const struct {
    const char* keys;
    const char* what;
  } cases[] = {
      {"\rs", "dei menu"},            // 0 on 0 for both
      {"mn4bn\rs", "delle barre"},    // menu 3 on 4, bar 3 on 3
      {"4mnmn4bn\rS", "dei menu"},    // menu 3 on 3
  };
  for (const auto& k : cases) {
    ColourChoice fresh;
    TestConsole c;
    Session s(c);
    c.type(k.keys).type("x").press(key::esc);
    colour_setup(s, fresh);
    EXPECT_NE(c.transcript().find(std::string("Non salvo: il testo ") + k.what), std::string::npos) << k.keys;
    EXPECT_EQ(c.keys_left(), 0u) << k.keys;
    EXPECT_EQ(Workspace::read("tola.ini"), " 23            31 \r\n") << k.keys;
    EXPECT_EQ(s.menu_attribute(), 23) << k.keys;
  }
  EXPECT_TRUE(is_invisible_attribute(0x44));
  EXPECT_TRUE(is_invisible_attribute(0x80 | 0x11));
  EXPECT_FALSE(is_invisible_attribute(0x4C));  // bright red on red can be read
  EXPECT_FALSE(is_invisible_attribute(0x08));  // grey on black
}

TEST_F(ColourTest, EscOrAnotherAnswerChangesNothing) {
  for (std::string_view keys : {"mS\x1b", "mS\rn", "mS\r\x1b"}) {
    run(keys);
    EXPECT_FALSE(Workspace::exists("tola.ini")) << keys;
    EXPECT_EQ(session.menu_attribute(), 23) << keys;
  }
}

TEST_F(ColourTest, UnwritableSettingsFailAndKeepTheColours) {
  std::filesystem::create_directory("tola.ini");  // not a file: it cannot be replaced
  console.type("mSbS\rS");
  EXPECT_THROW(colour_setup(session, choice), Failure);
  EXPECT_EQ(session.menu_attribute(), 23);
  EXPECT_TRUE(std::filesystem::is_directory("tola.ini"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);  // no temporary left
}

// Through the shell: a saved choice colours the next menus at once, the choices stay
// for the next use in the same shell, and a new shell starts them at 0.
TEST_F(ColourTest, ShellKeepsTheChoicesAndRedrawsTheMenusInTheSavedColours) {
  {
    TestConsole con;
    Shell shell(con);
    con.type("2222mn" "244bn" "\rS");  // menu 7 on 4 (71), bar 0 on 2 (32)
    shell.execute("colors");
    EXPECT_EQ(shell.session().menu_attribute(), 71);
    EXPECT_EQ(shell.session().bar_attribute(), 32);
    EXPECT_EQ(Workspace::read("tola.ini"), " 71 " + std::string(10, ' ') + " 32 \r\n");
    EXPECT_THROW(shell.pass(), ScriptExhausted);  // the next menus, drawn before the first key
    EXPECT_EQ(con.screen().cell(1, 1).attr, 32);
    EXPECT_EQ(con.screen().cell(2, 1).attr, 71);
    EXPECT_EQ(con.screen().cell(25, 1).attr, 32);

    con.type("\x1b");
    shell.execute("colors");
    EXPECT_EQ(con.screen().cell(19, 52).attr, 71);
    EXPECT_EQ(con.screen().cell(20, 52).attr, 32);
  }
  TestConsole con;
  Shell shell(con);
  con.type("\x1b");
  shell.execute("colors");
  EXPECT_EQ(con.screen().cell(19, 52).attr, 0);
  EXPECT_EQ(con.screen().cell(19, 68).attr, 71);  // "VECCHI": what tola.ini holds now
}

// A save that fails goes to the shell's handler with the colours as they were, and the
// next menus are drawn as before.
TEST_F(ColourTest, FailedSaveInTheShellLeavesTheMenusUsable) {
  std::filesystem::create_directory("tola.ini");
  Shell shell(console);
  console.press_extended(key::left).press_extended(key::down).type("\r" "mSbS\rS");
  EXPECT_THROW(shell.pass(), Failure);
  EXPECT_THROW(shell.pass(), ScriptExhausted);
  EXPECT_EQ(shell.session().menu_attribute(), 23);
  EXPECT_EQ(console.screen().cell(1, 1).attr, 31);
  EXPECT_EQ(console.screen().cell(2, 1).attr, 23);
  EXPECT_EQ(console.row(2).substr(0, 3), "\xB0\xB0\xB0");
}

}  // namespace
}  // namespace tola
