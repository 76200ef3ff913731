// The line scanner on its own, as the cross-referencer uses it: no compiler around it.
#include "language/scanner.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "language/compile_errors.h"

namespace tola {
namespace {

// Word slots count from 1, so the copy runs from 1 to word_count inclusive and leaves slot 0 out.
std::vector<std::string> words_of(const ScanResult& r) {
  std::vector<std::string> out;
  for (int i = 1; i <= r.word_count; ++i) out.push_back(r.words[i]);
  return out;
}

TEST(LanguageScanner, ListingModeGivesWordsAndNoErrors) {
  int reports = 0;
  // The sink counts whatever is reported, so a zero afterwards shows that listing mode stayed
  // silent, not that reports went unseen.
  const ScanResult r = scan_statement("FOR I=1 TO N-1", ScanMode::listing, nullptr,
                                      [&](int, int) { ++reports; });
  // Operators split words even without blanks: "N-1" gives three words and "I=1" another three,
  // eight in all.
  EXPECT_EQ(words_of(r), (std::vector<std::string>{"FOR", "I", "=", "1", "TO", "N", "-", "1"}));
  EXPECT_EQ(reports, 0);
}

TEST(LanguageScanner, CheckingModeReportsCharactersAndCountsBrackets) {
  std::vector<std::pair<int, int>> reports;
  const auto sink = [&](int n, int col) { reports.emplace_back(n, col); };
  // One "(" is left open, so its depth ends at 1, while "[" and "]" cancel to 0. The imbalance
  // shows in the result and not as a report.
  const ScanResult r = scan_statement("X=([A]", ScanMode::checking, nullptr, sink);
  EXPECT_EQ(r.paren_depth, 1);
  EXPECT_EQ(r.bracket_depth, 0);
  EXPECT_TRUE(reports.empty());
  // "B" is followed by a character outside the set, and the "a" is one itself.
  scan_statement("X=Ba", ScanMode::checking, nullptr, sink);
  // Columns count from 1: in "X=Ba" the "B" stands at 3 and the "a" at 4, and the two reports come
  // in that order.
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{err::bad_character, 3}, {err::bad_character, 4}}));
}

TEST(LanguageScanner, UnclosedStringIsErrorZeroAtItsQuote) {
  std::vector<std::pair<int, int>> reports;
  const auto sink = [&](int n, int col) { reports.emplace_back(n, col); };
  const ScanResult open = scan_statement("PRINT(\"A\";\"CIAO)", ScanMode::checking, nullptr, sink);
  EXPECT_TRUE(open.unclosed_string);
  // PRINT( fills columns 1 to 6, the closed string 7 to 9 and ";" 10, so the quote left open is at
  // 11.
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{err::bad_character, 11}}));
  reports.clear();
  EXPECT_FALSE(scan_statement("PRINT(\"A\")", ScanMode::checking, nullptr, sink).unclosed_string);
  // Listing mode still sets the flag but sends nothing to the sink, so the list cleared above has
  // to stay empty.
  EXPECT_TRUE(scan_statement("PRINT(\"A", ScanMode::listing, nullptr, sink).unclosed_string);
  EXPECT_TRUE(reports.empty());
}

TEST(LanguageScanner, NumberLiterals) {
  for (const char* good : {"0", "12", "1.5", "1E5", "1.5E-3", "2E+7"}) EXPECT_TRUE(is_number_literal(good)) << good;
  // A point needs a digit on both sides, and an exponent needs at least one digit after its
  // optional sign.
  for (const char* bad : {"", "1.", ".5", "1E", "1E+", "1.5.2", "12A", "1.E5"}) EXPECT_FALSE(is_number_literal(bad)) << bad;
}

}  // namespace
}  // namespace tola
