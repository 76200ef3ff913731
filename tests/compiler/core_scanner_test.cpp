// The line scanner in both modes, the pair check and the number check.
#include <gtest/gtest.h>

#include "compile_helper.h"

namespace tola {
namespace {

using test::test_catalogue;
using test::test_tables;

// Feeds single lines to the scanner and compares the words, reports and counts that come out. A
// Scan owns the listing string, the writer on it and the compiler, and sets the compiler up as if
// entry 1 of 1 were being translated, so its reports carry entry 1. words() loads the text, scans
// it and copies the word array; a test then reads the listing, error count and bracket depths left
// behind. The CoreTables tests work without a Scan: they load keyword and pair tables from written
// files and look into the shipped ones.
struct Scan {
  std::string listing;
  test::StringWriter writer{listing};
  Compiler c;
  explicit Scan(const CompilerTables& tables = test_tables()) : c(tables, test_catalogue()) {
    // The compiler keeps a pointer to a member of this object, so a copied or moved Scan would
    // still report through the old one.
    c.listing = &writer;
    c.entry_index = 1;
    c.entry_count = 1;
  }
  std::vector<std::string> words(const std::string& text, ScanMode mode = ScanMode::checking) {
    c.current_text = text;
    c.entries[1] = text;
    c.scan_line(text, mode);
    std::vector<std::string> out;
    // Words are numbered from 1, so slot 0 is not read.
    for (int i = 1; i <= c.word_count; ++i) out.push_back(c.words[i]);
    return out;
  }
};

using Words = std::vector<std::string>;

// The start of a word decides how far it runs: 1E-5 stays whole as a number with an exponent,
// while B1E-5 gives B1E, - and 5. A name keeps the bracket right after it, as in V[, but a bracket
// after = stands alone. The colon of := is dropped.
TEST(CoreScanner, WordsOfStatements) {
  struct Case { const char* text; Words words; };
  const Case cases[] = {
      {"A = B", {"A", "=", "B"}},
      {"A=B", {"A", "=", "B"}},
      {"PRINT(\"X=\";A)", {"PRINT(", "\"X=\"", ";", "A", ")"}},
      {"V[I+1]:=0", {"V[", "I", "+", "1", "]", "=", "0"}},
      {"X=-Y>0", {"X", "=", "-", "Y", ">", "0"}},
      {"1->", {"1", "->"}},
      {"A=1E-5", {"A", "=", "1E-5"}},
      {"A=B1E-5", {"A", "=", "B1E", "-", "5"}},
      {"X=A<=B", {"X", "=", "A", "<=", "B"}},
      {"IF A<>B", {"IF", "A", "<>", "B"}},
      {"END ->", {"END", "->"}},
      {"X=(A)", {"X", "=", "(", "A", ")"}},
      {"A  B", {"A", "B"}},
      {"", {}},
      {"PRINT(\"AB", {"PRINT(", "\"AB"}},  // an unclosed string runs to the end
      {"X=%101+$1F", {"X", "=", "%101", "+", "$1F"}},
  };
  for (const auto& k : cases) {
    Scan s;
    EXPECT_EQ(s.words(k.text), k.words) << k.text;
  }
}

TEST(CoreScanner, ListingModeDropsCharactersOutsideTheSet) {
  Scan s;
  EXPECT_EQ(s.words("print(a)", ScanMode::listing), (Words{"(", ")"}));
  EXPECT_EQ(s.c.error_count, 0);
  EXPECT_EQ(s.words("X=1 \x82", ScanMode::listing), (Words{"X", "=", "1"}));
}

TEST(CoreScanner, CharacterErrorsAndBracketCounts) {
  Scan s;
  // A lower-case letter: one error at the character before it, one at the letter.
  s.words("AbC");
  EXPECT_EQ(s.c.error_count, 2);
  EXPECT_EQ(s.listing, test::error_report(1, "AbC", 0, 1) + test::error_report(1, "AbC", 0, 2));

  Scan t;
  t.words("X=(A+[B]");
  EXPECT_EQ(t.c.paren_depth, 1);
  EXPECT_EQ(t.c.bracket_depth, 0);
  // Inside a string nothing is checked or counted.
  t.words("PRINT(\"(ab[\")");
  // Each scan starts its depths afresh: the 1 left by the line before is gone. Counting inside the
  // string as well would give 1 for both depths.
  EXPECT_EQ(t.c.paren_depth, 0);
  EXPECT_EQ(t.c.bracket_depth, 0);
  EXPECT_EQ(t.c.error_count, 0);
}

TEST(CoreScanner, PairTableBitsAndEndColumn) {
  CompilerTables tables = test_tables();
  // Cleared in a copy, so that only the two pairs set below can be reported. Both rows are the
  // character code less 31: "+" is 43, row 12, and "A" is 65, row 34. By the same rule "*" is 11,
  // the third bit from the top (32) of the second column.
  for (auto& row : tables.pairs.cells) row.fill(0);
  // "+" followed by "*": value 32 in column 2 of row 12; "A" at the end: column 9 of row 34.
  tables.pairs.cells[12][2] = 32;
  tables.pairs.cells[34][9] = 128;
  Scan s(tables);
  s.words("X=B+*C");
  EXPECT_EQ(s.listing, test::error_report(1, "X=B+*C", 11, 4));
  // Reports pile up in the one string, so it is emptied before the next line.
  s.listing.clear();
  s.words("X=A");
  EXPECT_EQ(s.listing, test::error_report(1, "X=A", 11, 3));
  s.listing.clear();
  s.words("X=B");  // a row of zeros allows everything
  EXPECT_TRUE(s.listing.empty());
}

TEST(CoreScanner, MoreThanAHundredWordsIsAFailure) {
  std::string hundred = "A";
  for (int i = 1; i < 50; ++i) hundred += "+A";  // 99 words
  Scan s;
  // The last "+" is word 100 and still fits; the line below has 99 + 4 = 103.
  EXPECT_EQ(s.words(hundred + "+").size(), 100u);
  try {
    s.words(hundred + "+A+A");
    FAIL() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.code(), code::table_bound);
  }
}

TEST(CoreScanner, LongLineOfWrongCharactersGivesALimitedListing) {
  Scan s;
  // At least one report must appear, but the number has to stay within twenty however long the
  // line is.
  s.words(std::string(100000, 'x'));
  EXPECT_GT(s.c.error_count, 0);
  EXPECT_LE(s.c.error_count, 20);
}

TEST(CoreScanner, CheckNumber) {
  struct Case { const char* word; bool valid; };
  const Case cases[] = {{"12", true},  {"3.25", true},  {"1E5", true},  {"1.5E-3", true}, {"2E+10", true},
                        {"1.", false}, {"1.E5", false}, {"12A", false}, {"1%", false},    {"1E", false},
                        {"1E+", false}, {"1.5.2", false}, {"0", true}};
  for (const auto& k : cases) {
    // A fresh Scan for each word, so the error count belongs to that word alone.
    Scan s;
    s.c.check_number(k.word);
    EXPECT_EQ(s.c.error_count == 0, k.valid) << k.word;
    if (!k.valid) {
      // No line was scanned, so the report shows an empty text and the word appears only in the
      // suffix.
      EXPECT_EQ(s.listing, test::error_report(1, "", 6, 1, std::string(" : ") + k.word));
    }
  }
}

TEST(CoreTables, KeywordLookupAndLoading) {
  const KeywordTable& k = test_tables().keywords;
  EXPECT_EQ(k.count, 63);
  // number() gives the position in the file counted from 1, and 0 for a word it does not find;
  // case matters.
  EXPECT_EQ(k.number("PRINT("), 1);
  EXPECT_EQ(k.number("END"), 24);
  EXPECT_EQ(k.number("print("), 0);
  EXPECT_EQ(k.number("DIM"), 0);  // line 64: only for the cross-referencer

  const auto dir = test::fresh_directory();
  // The first of two equal lines counts; a trailing blank never matches.
  std::string lines = "PRINT(\r\nX \r\nPRINT(\r\n";
  // Fills the file up to the 63 lines the loader wants. Each word carries its own line number, so
  // W63 must give 63.
  for (int i = 4; i <= 63; ++i) lines += "W" + std::to_string(i) + "\r\n";
  test::write_text_file(dir / "key.dat", lines);
  const KeywordTable mine = load_keywords((dir / "key.dat").string());
  EXPECT_EQ(mine.number("PRINT("), 1);
  EXPECT_EQ(mine.number("X"), 0);
  EXPECT_EQ(mine.number("W63"), 63);
  EXPECT_EQ(load_keywords(TOLA_DATA_DIR_FOR_TESTS "/key.dat", 67).number("FALSE"), 67);
}

TEST(CoreTables, BadTableFilesFail) {
  const auto dir = test::fresh_directory();
  const auto path = [&](const char* n) { return (dir / n).string(); };
  test::write_text_file(dir / "short.dat", "A\r\nB\r\n");
  EXPECT_THROW(load_keywords(path("short.dat")), Failure);
  EXPECT_THROW(load_keywords(path("missing.dat")), Failure);

  std::string numbers;
  for (int i = 0; i < 575; ++i) numbers += "0,";
  test::write_text_file(dir / "t575.dat", numbers);
  EXPECT_THROW(load_pair_table(path("t575.dat")), Failure);
  // 575 + 1 makes the full 64 rows of 9, so only the value, one above 32767, can cause the
  // failure.
  test::write_text_file(dir / "big.dat", numbers + "32768");
  EXPECT_THROW(load_pair_table(path("big.dat")), Failure);

  // Numbers are rounded; blanks, commas and line ends separate them.
  test::write_text_file(dir / "round.dat", "31.6 " + numbers.substr(2) + "\r\n127.6");
  // Without its first "0," the string holds 574 zeros, so the two fractions complete the 576
  // numbers and land in the first and the last cell.
  const PairTable t = load_pair_table(path("round.dat"));
  EXPECT_EQ(t.cells[1][1], 32);
  EXPECT_EQ(t.cells[64][9], 128);
}

TEST(CoreTables, ShippedPairTableFollowsItsRules) {
  const PairTable& p = test_tables().pairs;
  const std::string ops = "+-*/^";
  for (char a : ops) {
    for (char b : std::string("*/^)],;=<")) EXPECT_TRUE(p.forbidden(a, b)) << a << b;
    // Of the operators only the minus may stand before ">", since the two form the arrow.
    EXPECT_EQ(p.forbidden(a, '>'), a != '-') << a;
    EXPECT_TRUE(p.forbidden(a, 0)) << a;
  }
  for (char a : std::string("([,;=<>"))
    for (char b : std::string("*/^")) EXPECT_TRUE(p.forbidden(a, b)) << a << b;
  for (const char* pair : {"==", "<<", ">>"}) EXPECT_TRUE(p.forbidden(pair[0], pair[1])) << pair;
  for (char a : std::string("=<([")) EXPECT_TRUE(p.forbidden(a, 0)) << a;
  // What valid statements need.
  for (const char* pair : {"()", "[]", "->", "<>", "<=", ">=", "(-", "-(", "*-", "^-", "--", "E-", "E+",
                           ")M", "D(", "\"A", "A\"", ",\"", "=\"", " -", "1-", "-1"})
    EXPECT_FALSE(p.forbidden(pair[0], pair[1])) << pair;
  // ">" may end a line because case labels such as 1-> do.
  for (char a : std::string(">)]\"A1 ")) EXPECT_FALSE(p.forbidden(a, 0)) << a;
}

}  // namespace
}  // namespace tola
