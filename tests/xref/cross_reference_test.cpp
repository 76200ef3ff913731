// The cross-referencer's core: what is listed, the order of the names, the reference
// numbers and their fields, the rows of the listing and the table limits.
#include "xref/cross_reference.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/cp437.h"
#include "console/failure.h"
#include "tests/support/workspace.h"
#include "tests/xref/xref_test_support.h"

namespace tola {
namespace {

using testing_support::Workspace;
namespace fs = std::filesystem;

// The names in order, each as "NAME:fields".
std::vector<std::string> names_of(const CrossReference& x) {
  std::vector<std::string> out;
  for (const auto& [name, refs] : x.names_in_order()) out.push_back(name + ":" + refs);
  return out;
}

CrossReference of_lines(const std::vector<std::string>& lines) {
  CrossReference x(xref_test::keywords());
  for (const std::string& l : lines) x.add_line(l);
  return x;
}

TEST(CrossReferenceListing, Golden) {
  for (const char* name : {"order", "forms", "seventeen", "no_names"}) {
    SCOPED_TRACE(name);
    Workspace ws;
    TextReader source(xref_test::fixtures + name + ".t");
    CrossReference x(xref_test::keywords());
    x.read(source);
    xref_test::StringWriter out;
    x.write_listing(out, std::string(name) + ".t");
    xref_test::expect_golden(cp437_to_utf8(out.text), std::string(name) + ".lst");
  }
}

TEST(CrossReferenceListing, EmptySourceHasTheFrameOnly) {
  CrossReference x(xref_test::keywords());
  xref_test::StringWriter out;
  x.write_listing(out, "VUOTO.T");
  const std::vector<std::string> rows = xref_test::lines_of(out.text);
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[2], "  PROGRAMMA   : VUOTO.T");
  EXPECT_EQ(rows[7], rows[8]);  // the two empty rows of the frame, nothing between them
  EXPECT_EQ(rows[7], "\xBA             \xBA" + std::string(64, ' ') + "\xBA");
  EXPECT_EQ(rows[9], "\xC8" + std::string(13, '\xCD') + "\xCA" + std::string(64, '\xCD') + "\xBC");
  EXPECT_EQ(rows[10], "");
}

TEST(CrossReferenceNames, OrderByCharacterCodesShorterFirst) {
  // Head, middle and tail insertions; "$" (36) < "1" (49) < "A" (65).
  const CrossReference x = of_lines({"B=1", "A=1", "AB=1", "A$=1", "A1=1 C=B", "AA=1"});
  EXPECT_EQ(names_of(x), (std::vector<std::string>{"A:   2", "A$:   4", "A1:   5", "AA:   7", "AB:   3",
                                                   "B:   1   6", "C:   6"}));
}

TEST(CrossReferenceNames, WhatIsListed) {
  struct Case { std::string line; std::vector<std::string> names; };
  const std::vector<Case> cases = {
      {"print(a) x=1", {}},                          // lower case is dropped
      {"PRINT(\"X=\";A)", {"A:   1"}},              // strings and keywords are not names
      {"X=1E-5+.5+2A", {"X:   1"}},                  // numbers and words from a digit or "."
      {"V[I+1]:=0", {"I:   1", "V[:   1"}},          // the word keeps its bracket
      {"A=A+NOT B", {"A:   1   1", "B:   1"}},       // twice in one piece: the number twice
      {"OK=TRUE OR FALSE", {"OK:   1"}},            // the last four lines of key.dat are words too
      {"! X=1 Y=2", {}},                             // a comment piece
      {"Y=1!X=2", {"Y:   1"}},                      // the word before "!" is a statement of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(names_of(of_lines({c.line})), c.names);
  }
}

TEST(CrossReferenceNames, ContinuationLinesTakeTheNumberOfTheirStatement) {
  // "AND B" continues IF A (1), not the comment piece (2) after it.
  const CrossReference x = of_lines({"IF A ! PROVA", "AND B THEN", "FOR I=1", "TO N", "C=1"});
  EXPECT_EQ(names_of(x), (std::vector<std::string>{"A:   1", "B:   1", "C:   5", "I:   4", "N:   4"}));
  EXPECT_EQ(x.reference_number(), 5);
  // At the start of the file there is nothing to continue: it takes number 1.
  const CrossReference first = of_lines({"AND X", "Y=1"});
  EXPECT_EQ(names_of(first), (std::vector<std::string>{"X:   1", "Y:   2"}));
}

TEST(CrossReferenceNames, SourceLinesGiveTheirFirstAndLastNumbers) {
  const CrossReference x = of_lines({"A=1 B=2 ! C", "", "TO 5", "  ", "C=3", "AND D E=4"});
  std::vector<std::string> got;
  for (const SourceLineNumbers& l : x.source_lines())
    got.push_back(std::to_string(l.line) + ":" + std::to_string(l.first) + "-" + std::to_string(l.last));
  EXPECT_EQ(got, (std::vector<std::string>{"1:1-3", "5:4-4", "6:5-5"}));
}

// The compiler's numbers beside the table's: comments take none, an include brings in
// its file's statements (and those of the files it includes), as FILE:LINE rows.
TEST(CrossReferenceNames, SourceLinesGiveTheCompilersNumbersToo) {
  Workspace ws;
  Workspace::write("A.T", "X=1\r\n!$I=\"B.T\"\r\nY=2 Z=3\r\n");
  Workspace::write("B.T", "! solo un commento\r\nW=4\r\n");
  const CrossReference x = of_lines({"! commento", "P=1", "!$I=\"A.T\"", "Q=2", "!$I=\"NESSUNO.T\"", "R=3"});
  std::vector<std::string> got;
  for (const SourceLineNumbers& l : x.source_lines())
    got.push_back((l.file.empty() ? "" : l.file + ":") + std::to_string(l.line) + " " + std::to_string(l.first) +
                  "-" + std::to_string(l.last) + " " + std::to_string(l.compiled_first) + "-" +
                  std::to_string(l.compiled_last) + (l.unreadable ? " ?" : ""));
  EXPECT_EQ(got, (std::vector<std::string>{"1 1-1 0-0", "2 2-2 1-1", "3 3-3 2-5", "A.T:1 0-0 2-2", "A.T:2 0-0 3-3",
                                           "B.T:2 0-0 3-3", "A.T:3 0-0 4-5", "4 4-4 6-6", "5 5-5 0-0 ?",
                                           "6 6-6 7-7"}));
  xref_test::StringWriter out;
  x.write_listing(out, "P.T");
  EXPECT_NE(out.text.find("\xBA   A.T:3                  compilatore: 4-5"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("compilatore: - (file incluso illeggibile)"), std::string::npos) << out.text;
}

TEST(CrossReferenceFields, FourCharactersLastFourDigits) {
  EXPECT_EQ(reference_field(1), "   1");
  EXPECT_EQ(reference_field(999), " 999");
  EXPECT_EQ(reference_field(1234), "1234");
  EXPECT_EQ(reference_field(12345), "2345");
  // In a row: 999, 1234 and 12345 follow each other without a separating blank.
  std::vector<std::string> lines(12345, "!");
  lines[998] = lines[1233] = lines[12344] = "Z=0";
  const CrossReference x = of_lines(lines);
  xref_test::StringWriter out;
  x.write_listing(out, "N.T");
  const std::vector<std::string> rows = xref_test::lines_of(out.text);
  EXPECT_EQ(rows[8], "\xBA Z           \xBA 99912342345" + std::string(52, ' ') + "\xBA");
}

TEST(CrossReferenceLimits, TablesHoldTheirSizeAndFailPastIt) {
  const auto names = [](int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back("N" + std::to_string(i) + "=1");
    return lines;
  };
  const auto one_line = [](const std::string& piece, int n) {
    std::string line;
    for (int i = 0; i < n; ++i) line += piece + " ";
    return std::vector<std::string>{line};
  };
  struct Case { const char* what; std::vector<std::string> lines; int code; };
  const std::vector<Case> cases = {
      {"500 names", names(500), 0},
      {"501 names", names(501), code::table_bound},
      {"50 pieces", one_line("X=1", 50), 0},
      {"51 pieces", one_line("X=1", 51), code::table_bound},
      {"100 words", {"X=" + std::string(98, '+')}, 0},
      {"101 words", {"X=" + std::string(99, '+')}, code::table_bound},
      {"32767 pieces", std::vector<std::string>(32767, "!"), 0},
      {"32768 pieces", std::vector<std::string>(32768, "!"), code::overflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int got = 0;
    try {
      of_lines(c.lines);
    } catch (const Failure& f) {
      got = f.code();
    }
    EXPECT_EQ(got, c.code);
  }
}

}  // namespace
}  // namespace tola
