// The menu step: the screen as drawn, moving through the menus, the parameter box.
#include <gtest/gtest.h>

#include "console/test_console.h"
#include "shell/menus.h"
#include "language/utilities.h"
#include "tests/support/workspace.h"

namespace tola {
namespace {

using testing_support::Workspace;

// An attribute is 16 times the background plus the foreground, so 23 is 7 on 1 and 31 is 15 on 1,
// the same background with the bright foreground.
constexpr unsigned char menu_attr = 23, bar_attr = 31;  // the shipped tola.ini
// The two highlights differ: an open menu's title is 7 on 0, the chosen entry 0 on 7.
constexpr unsigned char title_highlight = 0x07, entry_highlight = 0x70;

// Runs menus on a fresh session in an empty directory (so the shipped data files are used).
class MenuTest : public ::testing::Test {
 protected:
  // Members are built in this order: the workspace must stand before the session picks up its
  // settings, and the menus come last because they work on the session and selection above.
  Workspace ws;
  TestConsole console;
  Session session{console};
  MenuSelection selection;
  // The menus share this selection with the test: setting it chooses where the next step starts,
  // and reading it afterwards shows where the step ended.
  Menus menus{session, selection};

  // The text and attributes of row r, columns a..b.
  std::string text(int r, int a, int b) const { return substring_between(console.screen().row_text(r), a, b); }
  // Both column bounds are included, and EXPECT lets the loop go on, so one run reports every
  // wrong cell.
  void expect_attr(int r, int a, int b, unsigned char attr) const {
    for (int c = a; c <= b; ++c) EXPECT_EQ(console.screen().cell(r, c).attr, attr) << "row " << r << " col " << c;
  }
  // Draws the menus and stops at the first key request with nothing left to press.
  void draw_until_idle() { EXPECT_THROW(menus.menu_step(), ScriptExhausted); }
};

// Tells which entries ask for parameters and so need a second Enter. Entry 4 of menu 2 returns its
// line at once, entry 5 first opens the box. A wrong answer here either runs the script dry or
// leaves a key over.
bool has_parameter_box(MenuSelection at) { return at.menu == 1 || (at.menu == 2 && at.entry >= 5); }

std::string shade(unsigned n) { return std::string(n, '\xB0'); }

TEST_F(MenuTest, FirstScreenIsLaidOutExactly) {
  ASSERT_EQ(session.menu_attribute(), menu_attr);
  ASSERT_EQ(session.bar_attribute(), bar_attr);
  draw_until_idle();
  // Row 1: bar, titles at columns 4, 17, 30, the clock at 55-77.
  std::string bar(80, ' ');
  // String offsets count from 0 and screen columns from 1, so offset 3 with length 7 covers
  // columns 4-10, and offset 54 with length 23 covers columns 55-77.
  bar.replace(3, 7, " Files ");
  bar.replace(16, 9, " Comandi ");
  bar.replace(29, 9, " Utilit\x85 ");
  bar.replace(54, 23, "  22-12-2026  10:11:12 ");
  EXPECT_EQ(console.screen().row_text(1), bar);
  expect_attr(1, 1, 3, bar_attr);
  expect_attr(1, 4, 10, title_highlight);
  expect_attr(1, 11, 54, bar_attr);
  expect_attr(1, 55, 77, menu_attr);
  expect_attr(1, 78, 80, bar_attr);
  // The pull-down of menu 1: columns 4-15, rows 2-8, entry 1 highlighted.
  const char* box[] = {"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
                       "\xB3 Directory\xB3", "\xB3 Rename   \xB3", "\xB3 Type     \xB3",
                       "\xB3 Print    \xB3", "\xB3 Delete   \xB3",
                       "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"};
  // Index 0 is the top border on row 2 and index 6 the bottom border on row 8, so entry n sits on
  // row n + 2.
  for (int i = 0; i < 7; ++i) {
    const int r = i + 2;
    EXPECT_EQ(text(r, 1, 3), shade(3)) << r;
    EXPECT_EQ(text(r, 4, 15), box[i]) << r;
    EXPECT_EQ(text(r, 16, 80), shade(65)) << r;
    // Row 3 holds the highlighted entry and has mixed attributes, so it is checked in three pieces
    // below, where the box borders at columns 4 and 15 keep the menu attribute.
    if (r != 3) expect_attr(r, 1, 80, menu_attr);
  }
  expect_attr(3, 1, 4, menu_attr);
  expect_attr(3, 5, 14, entry_highlight);
  expect_attr(3, 15, 80, menu_attr);
  for (int r = 9; r <= 24; ++r) {
    EXPECT_EQ(console.screen().row_text(r), shade(80)) << r;
    expect_attr(r, 1, 80, menu_attr);
  }
  EXPECT_EQ(console.screen().row_text(25), full_line(session.message(7)));
  expect_attr(25, 1, 80, bar_attr);
}

TEST_F(MenuTest, EntriesOfTheSecondMenuUseTheTenCharacterField) {
  console.press_extended(key::right);
  draw_until_idle();
  EXPECT_EQ(text(1, 17, 25), " Comandi ");
  expect_attr(1, 4, 10, bar_attr);
  expect_attr(1, 17, 25, title_highlight);
  const char* entries[] = {" Compil   ", " Format   ", " Reference", " R.I.R.   ", " Edit     ", " eXecute  "};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(text(j + 3, 18, 27), entries[j]);
  // Six entries fill rows 3-8, which puts this bottom border one row lower than in menu 1.
  EXPECT_EQ(text(9, 17, 28), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  // The pull-down of menu 1 is gone.
  for (int r = 2; r <= 8; ++r) EXPECT_EQ(text(r, 1, 16), shade(16)) << r;
}

TEST_F(MenuTest, ArrowsMoveAndWrap) {
  struct Case { std::vector<Key> keys; MenuSelection expected; };
  const Key right = extended_key(key::right), left = extended_key(key::left), up = extended_key(key::up),
            down = extended_key(key::down);
  const Case cases[] = {
      {{}, {1, 1}},
      {{right}, {2, 1}},
      {{right, right, right}, {1, 1}},      // after menu 3 comes menu 1
      {{left}, {3, 1}},                     // before menu 1 comes menu 3
      {{right, up}, {2, 6}},                // before entry 1 comes the last
      {{left, down, down, down}, {3, 1}},   // after the last comes entry 1
      {{down, down, right, left}, {1, 1}},  // a new menu starts at entry 1
      {{down, up, up}, {1, 5}},
      // Letters (also those whose codes are the arrows' second codes), Esc, function keys.
      {{down, plain_key('M'), plain_key('P'), plain_key('H'), plain_key(key::esc), extended_key(key::fn(1)),
        extended_key(key::home)},
       {1, 2}},
  };
  for (const Case& c : cases) {
    // The selection outlives a menu step, so without this reset a case would start where the one
    // before it ended.
    selection = {};
    for (const Key& k : c.keys) console.press(k);
    console.press(key::enter);
    // The box is closed empty here, since only the selection matters in this test.
    if (has_parameter_box(c.expected)) console.press(key::enter);
    menus.menu_step();
    EXPECT_EQ(selection, c.expected) << c.keys.size() << " keys";
    EXPECT_EQ(console.keys_left(), 0u);
  }
}

TEST_F(MenuTest, EachEntryStartsItsCommandLine) {
  struct Case { MenuSelection at; std::string typed; std::string line; };
  // An entry with a box gives its command, a blank and the typed text, so empty input leaves "dir
  // " with its blank. Entry 6 of menu 2 has no command of its own: the typed text is the whole
  // line, and nothing typed gives an empty line.
  const Case cases[] = {
      {{1, 1}, "", "dir "},          {{1, 1}, "*.t", "dir *.t"},   {{1, 2}, "a b", "ren a b"},
      {{1, 3}, "x", "type x"},        {{1, 4}, "x", "print x"},     {{1, 5}, "*.bak", "del *.bak"},
      {{2, 1}, "", "compil"},         {{2, 2}, "", "format"},       {{2, 3}, "", "xref"},
      {{2, 4}, "", "rir"},            {{2, 5}, "p.t", "edit p.t"},  {{2, 6}, "", ""},
      {{2, 6}, "prova", "prova"},     {{3, 1}, "", "help"},         {{3, 2}, "", "colors"},
      {{3, 3}, "", "exit"},
  };
  for (const Case& c : cases) {
    selection = c.at;
    console.press(key::enter);
    if (has_parameter_box(c.at)) console.type(c.typed).press(key::enter);
    EXPECT_EQ(menus.menu_step(), c.line);
    EXPECT_EQ(console.keys_left(), 0u) << c.line;
    EXPECT_EQ(selection, c.at);
  }
}

TEST_F(MenuTest, ParameterBoxSitsBelowThePullDown) {
  for (MenuSelection at : {MenuSelection{1, 1}, MenuSelection{2, 6}}) {
    selection = at;
    const int top = at.menu == 1 ? 10 : 11;
    console.press(key::enter).type("abc");
    EXPECT_THROW(menus.menu_step(), ScriptExhausted);  // still typing
    EXPECT_EQ(text(top, 2, 79), "\xDA" + std::string(76, '\xC4') + "\xBF");
    EXPECT_EQ(text(top + 1, 2, 79), "\xB3 Parametri: abc" + std::string(61, ' ') + "\xB3");
    // eXecute's says that F8 runs the program under the debugger
    const std::string hint = at.menu == 2 ? " Invio esegue, F8 passo passo nel debugger " : "";
    EXPECT_EQ(text(top + 2, 2, 79),
              "\xC0" + std::string(at.menu == 2 ? 2 : 76, '\xC4') + hint + std::string(at.menu == 2 ? 31 : 0, '\xC4') + "\xD9");
    for (int r = top; r <= top + 2; ++r) {
      expect_attr(r, 2, 79, bar_attr);
      EXPECT_EQ(text(r, 1, 1), shade(1));
      EXPECT_EQ(text(r, 80, 80), shade(1));
    }
    EXPECT_EQ(console.screen().row(), top + 1);
    EXPECT_EQ(console.screen().col(), 18);
    EXPECT_TRUE(console.screen().cursor_visible());
  }
}

TEST_F(MenuTest, ParameterInputScrollsTo255CharactersAndEscEmptiesIt) {
  console.press(key::enter).type(std::string(70, 'x')).press(key::enter);
  EXPECT_EQ(menus.menu_step(), "dir " + std::string(70, 'x'));
  // Past 255 the rest is refused, said on row 24, and Enter once more confirms.
  console.press(key::enter).type(std::string(260, 'y')).press(key::enter);
  EXPECT_THROW(menus.menu_step(), ScriptExhausted);
  EXPECT_NE(console.row(24).find("Al massimo 255 caratteri"), std::string::npos);
  console.press(key::enter).type(std::string(260, 'y')).press(key::enter).press(key::enter);
  EXPECT_EQ(menus.menu_step(), "dir " + std::string(255, 'y'));
  console.press(key::enter).type("abc").press(key::esc).type("d").press(key::enter);
  EXPECT_EQ(menus.menu_step(), "dir d");
}

TEST_F(MenuTest, ClockShowsDayMonthYearAndKeepsTheCursor) {
  // The clock reading has the month first and the display the day first: 12-22 becomes 22-12.
  EXPECT_EQ(clock_text({"12-22-2026", "10:11:12"}), "  22-12-2026  10:11:12 ");
  EXPECT_EQ(clock_text({"01-02-1999", "23:59:00"}), "  02-01-1999  23:59:00 ");
  // The cursor is parked away from row 1 to show that drawing the clock puts it back.
  console.screen().locate(7, 9);
  menus.draw_clock();
  EXPECT_EQ(text(1, 55, 77), "  22-12-2026  10:11:12 ");
  EXPECT_EQ(console.screen().row(), 7);
  EXPECT_EQ(console.screen().col(), 9);
}

// A console whose waits for a key time out a few times while its clock runs on.
class TickingConsole : public TestConsole {
 public:
  // The -1 means that no wait has been seen yet, and it would fail the lower bound checked in the
  // test below.
  int timeouts = 0, seconds = 12, last_wait_ms = -1;
  std::optional<Key> wait_key_for(int timeout_ms) override {
    last_wait_ms = timeout_ms;
    // Each timeout moves the clock on by one second. Once they are used up, the scripted keys are
    // delivered.
    if (timeouts > 0) {
      --timeouts;
      ++seconds;
      return std::nullopt;
    }
    return TestConsole::wait_key_for(timeout_ms);
  }
  ClockReading clock() const override { return {"12-22-2026", "10:11:" + std::to_string(seconds)}; }
};

TEST(MenuClock, RunsWhileTheMenusWaitWithoutSpinning) {
  Workspace ws;
  TickingConsole console;
  Session session(console);
  MenuSelection selection;
  Menus menus(session, selection);
  // This entry has no parameter box, so a single Enter ends the step and the timeouts all fall in
  // the menu's own wait.
  selection = {3, 1};
  console.timeouts = 5;
  console.press(key::enter);
  EXPECT_EQ(menus.menu_step(), "help");
  // Five timeouts take the seconds from 12 to 17, which shows only if the clock is redrawn after a
  // timeout and not just after a key.
  EXPECT_EQ(substring_between(console.screen().row_text(1), 55, 77), "  22-12-2026  10:11:17 ");
  EXPECT_GE(console.last_wait_ms, 50);  // the wait blocks in the backend
  EXPECT_LE(console.last_wait_ms, 500);  // and the clock still changes every second
}

TEST(EntryField, CutsAndPadsToTenCharacters) {
  // The name has 11 characters with its blanks, so the cut removes just the last blank, while "
  // Exit " has 6 and gains four.
  EXPECT_EQ(entry_field(" Directory "), " Directory");
  EXPECT_EQ(entry_field(" Reference "), " Reference");
  EXPECT_EQ(entry_field(" Exit "), " Exit     ");
  EXPECT_EQ(entry_field(""), std::string(10, ' '));
}

}  // namespace
}  // namespace tola
