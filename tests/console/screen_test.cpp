#include <gtest/gtest.h>

#include <cstring>

#include "console/screen.h"
#include "console/test_console.h"

using namespace tola;

TEST(Screen, WrapsAtColumn80AndCarriageReturnEndsTheLine) {
  Screen s;
  s.write(std::string(79, 'a') + "bc");
  EXPECT_EQ(s.cell(1, 80).ch, 'b');
  EXPECT_EQ(s.cell(2, 1).ch, 'c');
  EXPECT_EQ(s.row(), 2);
  EXPECT_EQ(s.col(), 2);
  s.write("\rx\n");
  EXPECT_EQ(s.cell(3, 1).ch, 'x');
  EXPECT_EQ(s.row(), 3);  // LF does nothing
  EXPECT_EQ(s.col(), 2);
}

TEST(Screen, KeepingOnlyTheCursorMovesItAsTheCellsWouldBeWritten) {
  Screen full, light;
  light.keep_cursor_only();
  const std::string text = std::string(79, 'a') + "bc\r\tx\by" + std::string(30 * 81, 'q') + "\r\r";
  full.write(text);
  light.write(text);
  EXPECT_EQ(light.row(), full.row());
  EXPECT_EQ(light.col(), full.col());
  EXPECT_EQ(light.row_text(1), std::string(80, ' '));  // no cell written
  // every length of run from every column, at the last row too, with the codes between
  const std::string pieces[] = {"x", std::string(7, 'y'), std::string(8, 'z'), std::string(79, 'w'),
                                std::string(80, 'v'), std::string(81, 'u'), std::string(161, 't'),
                                "\r", "\b", "\t", "\a", "\n", "\x01\x0B", "ab\bcd\tef\agh\rij"};
  for (int start : {1, 2, 72, 79, 80})
    for (int row : {1, 24, 25})
      for (const std::string& a : pieces)
        for (const std::string& b : pieces) {
          full.locate(row, start);
          light.locate(row, start);
          full.write(a + b);
          light.write(a);
          light.write(b);
          ASSERT_EQ(light.row(), full.row()) << row << "," << start << " " << a << b;
          ASSERT_EQ(light.col(), full.col()) << row << "," << start << " " << a << b;
          full.write("s");  // a pending wrap is the same as well
          light.write("s");
          ASSERT_EQ(light.row(), full.row()) << row << "," << start << " " << a << b;
          ASSERT_EQ(light.col(), full.col()) << row << "," << start << " " << a << b;
          ASSERT_EQ(light.take_bells(), full.take_bells());
        }
}

TEST(Screen, TabWritesBlanksToTheNextStopOfEightColumns) {
  Screen s;
  s.write(std::string(80, '#') + std::string(80, '#'));  // old text the blanks must cover
  s.locate(1, 1);
  // Stops are at columns 9, 17 and so on. After "a" the tab blanks columns 2-8; after eight x's
  // the cursor is already on a stop, column 9, so the tab blanks a full eight and Y lands in
  // column 17.
  s.write("a\tb\rxxxxxxxx\tY\r\tZ");
  EXPECT_EQ(s.row_text(1).substr(0, 10), "a       b#");
  EXPECT_EQ(s.row_text(2).substr(0, 18), "xxxxxxxx        Y#");
  EXPECT_EQ(s.row_text(3).substr(0, 9), "        Z");
  s.locate(5, 75);
  s.write("\tW");  // from column 75 the next stop is past the row: W starts the next one
  EXPECT_EQ(s.row_text(5).substr(74), "      ");
  EXPECT_EQ(s.cell(6, 1).ch, 'W');
}

TEST(Screen, FullBottomRowScrollsOnlyWhenMoreTextComes) {
  Screen s;
  s.locate(1, 1);
  s.write("top");
  s.locate(25, 1);
  s.write(std::string(80, 'z'));
  EXPECT_EQ(s.row_text(1).substr(0, 3), "top");  // not scrolled yet
  EXPECT_EQ(s.row(), 25);
  EXPECT_EQ(s.col(), 80);
  // The wrap left pending at column 80 happens now: the z's move up to row 24 and "!" starts row
  // 25.
  s.write("!");
  EXPECT_EQ(s.row_text(24), std::string(80, 'z'));
  EXPECT_EQ(s.row_text(25), "!" + std::string(79, ' '));
  EXPECT_NE(s.row_text(1).substr(0, 3), "top");
}

TEST(Screen, CarriageReturnOnLastRowScrollsInCurrentColour) {
  Screen s;
  s.locate(2, 1);
  s.write("second");
  s.set_colour(14, 1);
  s.locate(25, 1);
  // Unlike a full row, a carriage return here scrolls at once, so row 2 is already row 1 before
  // more text comes.
  s.write("last\r");
  EXPECT_EQ(s.row_text(1).substr(0, 6), "second");
  EXPECT_EQ(s.row_text(24).substr(0, 4), "last");
  EXPECT_EQ(s.cell(25, 1), (Cell{' ', make_attribute(14, 1)}));
  EXPECT_EQ(s.row(), 25);
  EXPECT_EQ(s.col(), 1);
}

TEST(Screen, SaveAndRestoreTheWhole4000ByteImage) {
  Screen s;
  s.set_colour(16 + 12, 3);
  s.locate(25, 80);
  s.write("Q");
  // Moving away drops the wrap pending after Q in the last cell; otherwise the next character
  // would scroll Q up.
  s.locate(1, 1);
  s.write("\xC9");
  ScreenImage image = s.save();
  ASSERT_EQ(image.size(), 4000u);
  EXPECT_EQ(image[0], 0xC9);
  EXPECT_EQ(image[1], make_attribute(28, 3));
  // Each cell is a character byte then an attribute byte, row by row: (24 * 80 + 79) * 2 = 3998.
  EXPECT_EQ(image[3998], 'Q');
  EXPECT_EQ(image[3999], 0x80 | 0x30 | 12);

  s.set_colour(7, 0);
  s.clear();
  s.restore(image);
  EXPECT_EQ(s.save(), image);
}

TEST(Screen, AttributeRewriteKeepsTheCharacter) {
  Screen s;
  s.locate(5, 10);
  s.write("K");
  // Writing K marked row 5 too, so the mask is emptied to show that the attribute change alone
  // sets bit 4, row minus 1.
  s.clear_damage();
  s.set_cell_attribute(5, 10, 0x4F);
  EXPECT_EQ(s.cell(5, 10), (Cell{'K', 0x4F}));
  EXPECT_EQ(s.damage(), 1u << 4);
  s.set_cell_attribute(26, 1, 0x11);  // outside: ignored
  s.set_cell_attribute(5, 0, 0x11);
  EXPECT_EQ(s.damage(), 1u << 4);
}

TEST(Screen, BellIsCountedAndWritesNothing) {
  Screen s;
  s.write("a\ab\a");
  EXPECT_EQ(s.take_bells(), 2);
  EXPECT_EQ(s.take_bells(), 0);
  EXPECT_EQ(s.row_text(1).substr(0, 3), "ab ");
}

TEST(Screen, AttributeByteLayout) {
  EXPECT_EQ(make_attribute(15, 1), 0x1F);
  EXPECT_EQ(make_attribute(16 + 4, 7), 0xF4);  // blink, white background, red
  EXPECT_EQ(make_attribute(7, 0), 0x07);
}

TEST(TestConsoleLine, EditingKeys) {
  struct Case {
    const char* typed;
    const char* expected;
  } cases[] = {
      {"abc\r", "abc"},
      {"abx\bc\r", "abc"},
      {"\b\bab\r", "ab"},           // Backspace on an empty line does nothing
      {"wrong\x1bright\r", "right"},  // Esc empties the line
      {"\r", ""},
  };
  for (const Case& c : cases) {
    TestConsole con;
    con.screen().locate(3, 5);
    con.type(c.typed);
    EXPECT_EQ(con.read_line(), c.expected) << c.typed;
    // 4 + length + (76 - length) = 80 columns, so this also proves that erased characters are gone
    // from the screen.
    EXPECT_EQ(con.screen().row_text(3), (std::string(4, ' ') + c.expected).append(76 - std::strlen(c.expected), ' '))
        << c.typed;
    EXPECT_EQ(con.screen().row(), 4);
    EXPECT_EQ(con.screen().col(), 1);
  }
}

// The keys that move and delete within the line; Ins switches to typing over the
// characters and back; the length limit holds wherever the cursor is.
TEST(TestConsoleLine, CursorKeysEditWithinTheLine) {
  struct Step {
    std::string text;  // typed as it stands
    int extended = 0;  // then this extended key, when not 0
  };
  struct Case {
    std::vector<Step> steps;
    int max_length;
    const char* expected;
  } cases[] = {
      {{{"ab", key::left}, {"cdef"}}, 4, "acdb"},
      {{{"bcd", key::home}, {"a", key::end}, {"e"}}, 0, "abcde"},
      {{{"abcd", key::home}, {"", key::del}, {"", key::right}, {"", key::del}}, 0, "bd"},
      {{{"abcd", key::end}, {"", key::del}}, 0, "abcd"},  // Del at the end: nothing
      {{{"abcd", key::left}, {"", key::left}, {"\b"}}, 0, "acd"},
      {{{"abcd", key::home}, {"", key::insert}, {"XY", key::insert}, {"Z"}}, 0, "XYZcd"},
      {{{"ab", key::insert}, {"", key::left}, {"cde"}}, 3, "acd"},  // past the end it adds, up to the limit
      {{{"ab", key::right}, {"", key::up}, {"c"}}, 0, "abc"},         // other extended keys: nothing
  };
  for (const Case& c : cases) {
    TestConsole con;
    for (const Step& st : c.steps) {
      con.type(st.text);
      if (st.extended) con.press_extended(st.extended);
    }
    con.type("\r");
    EXPECT_EQ(con.read_line(c.max_length), c.expected) << c.expected;
  }
}

// Ctrl+C ends the line as interrupted; a line longer than the row scrolls within it
// and is shown from its start once entered.
TEST(TestConsoleLine, CtrlCInterruptsAndALongLineScrolls) {
  TestConsole con;
  con.type("abc\x03");
  const Console::LineInput stopped = con.input_line();
  EXPECT_TRUE(stopped.interrupted);
  EXPECT_EQ(stopped.text, "abc");

  TestConsole wide;
  wide.screen().locate(5, 71);
  const std::string typed = "0123456789ABCDEFGHIJ";
  wide.type(typed);
  wide.press_extended(key::home).press_extended(key::end);
  EXPECT_EQ(wide.screen().row(), 5);
  wide.type("\r");
  EXPECT_EQ(wide.read_line(255), typed);
  EXPECT_EQ(wide.screen().row_text(5).substr(70), "0123456789");
}

TEST(TestConsoleLine, EmptyScriptEndsTheTestInsteadOfHanging) {
  TestConsole con;
  con.type("ab");
  EXPECT_THROW(con.read_line(), ScriptExhausted);
}
