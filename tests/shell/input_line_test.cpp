/*
 * Drives a one-row input field narrower than its text and checks both the text kept and the cells
 * drawn. Keys reach it in two ways: queued on a scripted console and consumed by edit() until
 * Enter or Esc ends it, or passed one at a time to handle(), which shows the state between keys.
 * The last test goes through read_input_line(), which places the field at the screen's cursor.
 */
#include "shell/input_line.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "console/test_console.h"

namespace tola {
namespace {

std::string cells(const Screen& s, int row, int first, int last) {
  std::string t;
  for (int c = first; c <= last; ++c) t += static_cast<char>(s.cell(row, c).ch);
  return t;
}

// The field of 10 cells at row 5, columns 11-20, between two frame sides.
class InputLineTest : public ::testing::Test {
 protected:
  // The sides must be on the screen beforehand, since the tests tell a scroll mark from an
  // untouched side by what these two cells hold.
  void SetUp() override {
    console.screen().put(5, 10, '[', 7);
    console.screen().put(5, 21, ']', 7);
  }
  TestConsole console;
  InputLine line{{5, 11, 10}, 255};
};

TEST_F(InputLineTest, LongTextScrollsAndIsKeptWhole) {
  const std::string typed = "/home/studente/esercizi/out.txt";
  console.type(typed).press(key::enter);
  EXPECT_EQ(line.edit(console), InputLine::State::entered);
  EXPECT_EQ(line.text(), typed);
  // The field shows the end of the text with the cursor after it; a mark on the left
  // side tells of the hidden start, the right side stays.
  const Screen& s = console.screen();
  // 31 characters are typed into 10 cells: the last 9 are shown and the tenth cell stays blank for
  // the cursor.
  EXPECT_EQ(cells(s, 5, 11, 20), typed.substr(typed.size() - 9) + " ");
  EXPECT_EQ(s.cell(5, 10).ch, 0xAE);
  EXPECT_EQ(s.cell(5, 21).ch, ']');
  EXPECT_EQ(s.row(), 6);  // after Enter: the start of the next row
  EXPECT_EQ(s.col(), 1);
}

TEST_F(InputLineTest, EditingKeysInsideTheText) {
  struct Case {
    std::vector<Key> keys;
    std::string text;
    int cursor;
  };
  const auto k = [](int c) { return plain_key(c); };
  const auto x = [](int c) { return extended_key(c); };
  const Case cases[] = {
      {{k('a'), k('c'), x(key::left), k('b')}, "abc", 2},
      {{k('a'), k('b'), k('c'), x(key::home), x(key::del)}, "bc", 0},
      {{k('a'), k('b'), k('c'), x(key::home), x(key::right), k(key::backspace)}, "bc", 0},
      {{k('a'), k('b'), x(key::home), x(key::end), k('c')}, "abc", 3},
      {{k('a'), k('b'), k(key::esc), k('d')}, "d", 1},
      {{k('a'), x(key::left), x(key::left), k(key::backspace), x(key::up)}, "a", 0},
      {{k('a'), k(127), k(7)}, "a", 1},  // DEL and control codes are not text
  };
  for (const Case& c : cases) {
    InputLine l({5, 11, 10}, 255);
    // Keys that change nothing, such as Left or Backspace at the start, must also report editing.
    for (const Key& key : c.keys) EXPECT_EQ(l.handle(key, console.screen()), InputLine::State::editing);
    EXPECT_EQ(l.text(), c.text);
    EXPECT_EQ(l.cursor(), c.cursor);
  }
}

TEST_F(InputLineTest, HomeShowsTheStartAndMarksTheHiddenEnd) {
  // 17 characters overflow the 10 cells, so with the start in view the mark moves to the right
  // side.
  console.type(std::string(15, 'x') + "yz").press_extended(key::home).press(key::enter);
  line.edit(console);
  const Screen& s = console.screen();
  EXPECT_EQ(line.first_shown(), 0);
  EXPECT_EQ(cells(s, 5, 11, 20), std::string(10, 'x'));
  EXPECT_EQ(s.cell(5, 10).ch, '[');
  EXPECT_EQ(s.cell(5, 21).ch, 0xAF);
}

TEST_F(InputLineTest, DeletingBringsTheHiddenStartBack) {
  InputLine l({5, 11, 10}, 255);
  for (char c : std::string(12, 'x')) l.handle(plain_key(c), console.screen());
  // The cursor after 12 characters needs a cell too, so the first shown is 12 - 9 = 3; with 8 left
  // everything fits again.
  EXPECT_EQ(l.first_shown(), 3);
  for (int i = 0; i < 4; ++i) l.handle(plain_key(key::backspace), console.screen());
  EXPECT_EQ(l.first_shown(), 0);
}

TEST_F(InputLineTest, TheLimitRefusesWithTheBellAndSaysSo) {
  InputLine l({5, 11, 10}, 12);
  console.type(std::string(15, 'a')).press(key::enter);
  l.edit(console);
  EXPECT_EQ(l.text(), std::string(12, 'a'));
  EXPECT_TRUE(l.refused());
  // One bell per refused key: 15 typed less the 12 that fit.
  EXPECT_EQ(console.screen().take_bells(), 3);
  l.clear_refused();
  EXPECT_FALSE(l.refused());
  EXPECT_NE(too_long_text(12).find("12 caratteri"), std::string::npos);

  // No limit is passed here, so this pins the default of 255.
  InputLine full({5, 11, 10});
  for (int i = 0; i < 300; ++i) full.handle(plain_key('q'), console.screen());
  EXPECT_EQ(full.text().size(), 255u);
}

TEST_F(InputLineTest, EscCancelsWhenAsked) {
  // The third argument makes Esc end the edit with the text kept; without it Esc empties the field
  // and editing goes on.
  InputLine l({5, 11, 10}, 255, true);
  console.type("abc").press(key::esc);
  EXPECT_EQ(l.edit(console), InputLine::State::cancelled);
  EXPECT_EQ(l.text(), "abc");
}

TEST_F(InputLineTest, StartingTextAndTheReadHelper) {
  line.set_text(std::string(300, 'n'));
  EXPECT_EQ(line.text().size(), 255u);
  EXPECT_EQ(line.cursor(), 255);
  console.screen().locate(7, 70);
  console.type("0123456789abcd").press(key::enter);
  // Starts true so that the check below proves the helper writes the flag.
  bool refused = true;
  EXPECT_EQ(read_input_line(console, 11, 255, &refused), "0123456789abcd");
  EXPECT_FALSE(refused);
  // Columns 70 to 80 are the 11 cells asked for: 10 characters and the cursor's blank.
  EXPECT_EQ(cells(console.screen(), 7, 70, 80), "456789abcd ");
}

}  // namespace
}  // namespace tola
