// The screen pager of the listings: rows counted as the screen fills them, the stop
// with its marker at a full screen, and Esc at the stop.
#include "shell/listing_pager.h"

#include <gtest/gtest.h>

#include "console/test_console.h"

namespace tola {
namespace {

std::string times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Each text fills exactly 24 rows from the top of a cleared screen: no stop yet; the
// next character stops (the script has no key left, so the wait ends the test run).
TEST(ListingPager, StopsAfterAFullScreenOfRows) {
  struct Case { const char* what; std::string text; bool by_character = false; };
  const std::vector<Case> cases = {
      {"short lines", times(24, "L\r\n")},
      {"empty lines", times(24, "\r\n")},
      {"rows of exactly 80", times(24, std::string(80, 'W') + "\r\n")},
      {"rows of 160 wrap once", times(12, std::string(160, 'W') + "\r\n")},
      {"rows of 80, a character per write", times(24, std::string(80, 'W') + "\r\n"), true},
      {"tabs to column 80", times(24, std::string(10, '\t') + "\r\n")},
      {"bell and line feed take no room", times(24, "\a\nX\r")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestConsole con;
    ListingPager pager(con, ListingPager::Abandon::throws);
    if (c.by_character)
      for (char ch : c.text) pager.write(std::string_view(&ch, 1));
    else
      pager.write(c.text);
    EXPECT_EQ(pager.rows(), 24);
    EXPECT_THROW(pager.write("Y"), ScriptExhausted);
    EXPECT_EQ(con.row(25).substr(43), "Un tasto continua, Esc interrompe T");
    EXPECT_EQ(con.screen().row(), 25);
  }
}

TEST(ListingPager, TheStopPutsBackWhatWasUnderTheMarker) {
  TestConsole con;
  con.screen().put(25, 44, 'w', 7);  // under the words
  con.screen().put(25, 77, 'a', 7);
  con.screen().put(25, 78, 'b', 7);
  con.screen().put(25, 79, 'c', 7);
  con.type("x");
  ListingPager pager(con, ListingPager::Abandon::throws);
  pager.write(times(24, "L\r\n") + "Z");
  EXPECT_EQ(con.keys_left(), 0u);
  EXPECT_EQ(con.row(25), "Z" + std::string(42, ' ') + "w" + std::string(32, ' ') + "abc");
  EXPECT_EQ(con.screen().col(), 2);
  EXPECT_EQ(pager.rows(), 0);
  EXPECT_FALSE(pager.abandoned());
  // The next stop is a full screen later.
  pager.write(times(23, "\r\n"));
  con.type("y");
  pager.write("\r\nW");
  EXPECT_EQ(con.keys_left(), 0u);
}

TEST(ListingPager, EscAtTheStopEndsTheListing) {
  for (const auto mode : {ListingPager::Abandon::throws, ListingPager::Abandon::drops_rest}) {
    SCOPED_TRACE(mode == ListingPager::Abandon::throws ? "throws" : "drops_rest");
    TestConsole con;
    con.press(key::esc);
    ListingPager pager(con, mode);
    std::unique_ptr<TextWriter> borrowed = pager.borrow();  // the same count through either
    pager.write(times(12, "L\r\n"));
    borrowed->write(times(12, "M\r\n"));
    const std::size_t before = con.transcript().size();
    if (mode == ListingPager::Abandon::throws) {
      EXPECT_THROW(borrowed->write("AFTER\r\n"), ListingAbandoned);
      EXPECT_THROW(pager.write("MORE\r\n"), ListingAbandoned);
    } else {
      borrowed->write("AFTER\r\n");
      pager.write("MORE\r\n");
    }
    EXPECT_TRUE(pager.abandoned());
    EXPECT_EQ(con.transcript().size(), before + 33 + 3);  // the words and the marker only
    EXPECT_EQ(con.keys_left(), 0u);
  }
}

}  // namespace
}  // namespace tola
