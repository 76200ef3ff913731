// Translation helpers and the error report layout, on a Compiler with one entry.
#include <gtest/gtest.h>

#include "compile_helper.h"

namespace tola {
namespace {

using test::test_catalogue;
using test::test_tables;

// Holds a compiler with one entry, its text as current_text and a listing kept in memory, so that
// one helper at a time can be called and its effects read from the compiler's fields. The helpers
// return little: split_list leaves its items, last_item and arrow_index, find_char leaves found
// and found_position, and the reports go to the listing. Positions in an entry count from 1 and
// ranges include both ends. The index can be chosen because its number of digits moves the caret
// of a report.
struct Fixture {
  std::string listing;
  test::StringWriter writer{listing};
  Compiler c{test_tables(), test_catalogue()};
  explicit Fixture(std::string entry, int index = 1) {
    c.entry_index = index;
    c.entry_count = index;
    c.entries[index] = std::move(entry);
    c.current_text = c.entries[index];
    c.listing = &writer;
  }
};

TEST(CoreHelpers, ReplaceTextIsPlainLeftToRightAndDoesNotRescan) {
  struct Case { const char* entry; const char* x; const char* y; const char* result; };
  // The text put in is not searched again, or "A" to "AA" would never end. Matches are taken from
  // the left: in "AAA" the first two letters go and the third stays, giving "BA".
  const Case cases[] = {
      {"A+A", "A", "AA", "AA+AA"},
      {"GOSUB 32767:X=1:GOSUB 32767", "GOSUB 32767", "GOSUB 12", "GOSUB 12:X=1:GOSUB 12"},
      {"AAA", "AA", "B", "BA"},
      {"PRINT(\"A\")", "A", "B", "PRINT(\"B\")"},  // plain text: strings included
      {"", "A", "B", ""},
      {"X", "", "B", "X"},                        // an empty pattern changes nothing
      {"ABC", "C", "", "AB"},
  };
  for (const auto& k : cases) {
    Fixture f(k.entry);
    f.c.replace_text(k.x, k.y);
    EXPECT_EQ(f.c.entry(), k.result) << k.entry;
  }
}

TEST(CoreHelpers, SplitListItemsAndArrow) {
  struct Case { const char* entry; int first; int last; std::vector<std::string> items; int arrow; };
  // The last field is the index of the item before the arrow, or -1 without one: in "A,B->C" that
  // is item 1, B. Only the first arrow separates, so "B->C" stays whole, and an arrow at the start
  // leaves an empty item 0. Commas inside round brackets or strings do not separate.
  const Case cases[] = {
      {"A,B->C", 1, 6, {"A", "B", "C"}, 1},
      {"X,F(1,2)", 1, 8, {"X", "F(1,2)"}, -1},
      {"\"A,B\",C", 1, 7, {"\"A,B\"", "C"}, -1},
      {"A->B->C", 1, 7, {"A", "B->C"}, 0},
      {"->X,Y", 1, 5, {"", "X", "Y"}, 0},
      {"P(A, B)", 3, 6, {"A", " B"}, -1},           // items keep their blanks
      {"CLOSE()", 7, 6, {")"}, -1},                 // empty range: the character at first
      {"V[1,2],W", 1, 8, {"V[1", "2]", "W"}, -1},   // square brackets are not counted
  };
  for (const auto& k : cases) {
    Fixture f(k.entry);
    f.c.split_list(k.first, k.last);
    // last_item is an index, so the count is one more. ASSERT leaves the test on a mismatch, as
    // the loop below would otherwise read beyond the expected items.
    ASSERT_EQ(f.c.last_item + 1, static_cast<int>(k.items.size())) << k.entry;
    for (int i = 0; i <= f.c.last_item; ++i) EXPECT_EQ(f.c.list_items[i], k.items[static_cast<std::size_t>(i)]) << k.entry;
    EXPECT_EQ(f.c.arrow_index, k.arrow) << k.entry;
  }
}

TEST(CoreHelpers, SplitListOverTwentyOneItemsIsAFailure) {
  std::string list = "1";
  for (int i = 2; i <= 21; ++i) list += "," + std::to_string(i);
  Fixture ok(list);
  ok.c.split_list(1, static_cast<int>(list.size()));
  // Twenty-one items fill the indexes 0 to 20; the next one has no place.
  EXPECT_EQ(ok.c.last_item, 20);
  Fixture over(list + ",22");
  try {
    // The three extra positions take in ",22".
    over.c.split_list(1, static_cast<int>(list.size()) + 3);
    FAIL() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.code(), code::table_bound);
  }
}

TEST(CoreHelpers, FindCharSkipsStringLiterals) {
  Fixture f("PRINT(\"=\",A=B)");
  f.c.find_char('=', 1, 14);
  EXPECT_TRUE(f.c.found);
  // The equals sign at 8 lies between quotes and is passed over; the one at 12 belongs to A=B.
  EXPECT_EQ(f.c.found_position, 12);
  f.c.find_char('"', 1, 14);
  // The quotes themselves count as part of the literal, so a search for one finds nothing.
  EXPECT_FALSE(f.c.found);
  f.c.find_char('=', 13, 14);
  EXPECT_FALSE(f.c.found);
  f.c.find_char('(', 1, 14);
  EXPECT_EQ(f.c.found_position, 6);
}

TEST(CoreHelpers, CheckName) {
  struct Case { const char* name; bool ok; int suffix; bool args; };
  // Suffix and arguments are reported for refused names too: "A$B" still gives $, and "P(A,B"
  // still counts as having arguments though its bracket is not closed.
  const Case cases[] = {
      {"A1", true, 0, false},     {"NOME$", true, '$', false}, {"V%(I)", true, '%', true},
      {"P(A,B)", true, 0, true},  {"A", true, 0, false},       {"1A", false, 0, false},
      {"A_B", false, 0, false},   {"A$B", false, '$', false},  {"P(A,B", false, 0, true},
      {"", false, 0, false},      {"a", false, 0, false},      {"A$(", false, '$', true},
  };
  // One compiler serves all names, so each call has to clear what the one before left: "A" follows
  // "P(A,B)" and must show no arguments.
  Fixture f("");
  for (const auto& k : cases) {
    EXPECT_EQ(f.c.check_name(k.name), k.ok) << k.name;
    EXPECT_EQ(f.c.name_suffix, k.suffix) << k.name;
    EXPECT_EQ(f.c.name_has_args, k.args) << k.name;
  }
}

TEST(CoreHelpers, StructureStackMismatchAndOverflow) {
  Fixture f("END WHILE");
  f.c.push_structure(structure::while_loop);
  f.c.push_structure(structure::for_loop);
  // The wrong closing is reported but still takes the FOR away. The next pop therefore finds the
  // WHILE and adds no error, and the depth is back at 0.
  f.c.pop_structure(structure::while_loop);  // the FOR is innermost
  EXPECT_EQ(f.c.error_count, 1);
  EXPECT_EQ(f.listing, test::error_report(1, "END WHILE", 7));
  f.c.pop_structure(structure::while_loop);
  EXPECT_EQ(f.c.error_count, 1);
  EXPECT_EQ(f.c.nesting_depth, 0);

  // The 51st code is not stored; its closing finds the 50th.
  Fixture g("X");
  for (int i = 0; i < 50; ++i) g.c.push_structure(structure::if_block);
  g.c.push_structure(structure::for_loop);
  EXPECT_EQ(g.c.nesting_depth, 50);
  // The FOR was dropped without a report, so its closing meets an IF block and is the first error
  // counted.
  g.c.pop_structure(structure::for_loop);
  EXPECT_EQ(g.c.error_count, 1);

  // With nothing open, the bottom entry (0 before any push) is compared.
  Fixture h("X");
  h.c.pop_structure(structure::if_block);
  EXPECT_EQ(h.c.error_count, 1);
}

TEST(CoreHelpers, EndsWithoutBracket) {
  EXPECT_FALSE(Fixture("PRINT(A)").c.ends_without_bracket());
  EXPECT_TRUE(Fixture("PRINT(A").c.ends_without_bracket());
  // An empty entry has no last character to look at and counts as having no bracket.
  EXPECT_TRUE(Fixture("").c.ends_without_bracket());
}

TEST(CoreErrors, ReportLayoutCaretAndReset) {
  Fixture f("FOR I$=1 TO 10", 12);
  f.c.error_column = 5;
  f.c.report_error(13);
  EXPECT_EQ(f.listing, " 12 FOR I$=1 TO 10\r\n        ^\r\n" + test_catalogue()[30] + "\r\n");
  // The next report finds the column back at 1 and the suffix empty.
  f.listing.clear();
  f.c.error_suffix = " : X";
  f.c.report_error(6);
  f.c.report_error(5);
  EXPECT_EQ(f.listing, test::error_report(12, "FOR I$=1 TO 10", 6, 1, " : X") +
                           test::error_report(12, "FOR I$=1 TO 10", 5));
  EXPECT_EQ(f.c.error_count, 3);
  EXPECT_EQ(f.c.error_column, 1);
  EXPECT_TRUE(f.c.error_suffix.empty());
}

TEST(CoreErrors, CaretIndentForLongIndexAndScreenWidth) {
  Fixture f("X=1", 1234);
  f.c.report_error(5, 3);
  // Four digits and column 3 also make eight blanks: 4 + 1 + 3. A longer index moves the caret
  // along with the text above it.
  EXPECT_EQ(f.listing.substr(f.listing.find('\n') + 1, 9), std::string(8, ' ') + "^");

  // On the screen the count of blanks is taken modulo 80: 85 gives 5.
  Fixture s(std::string(100, 'A'), 1);
  s.c.listing_width = 80;
  s.c.report_error(0, 83);  // 1 digit + 1 + 83 = 85 blanks
  const std::string caret = s.listing.substr(s.listing.find('\n') + 1);
  EXPECT_EQ(caret.substr(0, 6), "     ^");
}

}  // namespace
}  // namespace tola
