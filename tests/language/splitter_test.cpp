/*
 * Checks how a source line is cut into statement pieces, in a listing mode that keeps remarks and
 * a directive mode that drops them but keeps "!$" lines. Pieces land in a caller's table from
 * entry 1 on, counted by a counter that the caller owns. A small wrapper gives a fresh table for
 * single lines, while another test shares one table and counter across several lines, so that a
 * continuation word can extend a piece begun on an earlier line. Entry 0 catches continuation
 * words that come before any piece. The last tests cover the table's bound and very long pieces.
 */
#include "language/splitter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/failure.h"

namespace tola {
namespace {

// The outcome of one split on a fresh table. Entry 0 is kept apart because it is never counted as
// a piece, yet it can receive text.
struct Split {
  std::vector<std::string> pieces;  // 1..counter
  std::string entry0;
};

// The 51 slots are entry 0 plus room for 50 pieces. The counter starts at 0 and is read back after
// the split to know how many slots to copy.
Split split(const std::string& line, SplitMode mode) {
  std::array<std::string, 51> slots;
  int counter = 0;
  PieceTable table(slots, counter);
  split_statements(line, mode, table);
  Split r{{slots.begin() + 1, slots.begin() + 1 + counter}, slots[0]};
  return r;
}

// One input with the pieces expected in both modes. The two lists differ where a remark is
// present: listing mode keeps it with a blank added at its end, directive mode leaves it out.
struct Case {
  const char* line;
  std::vector<std::string> listing;    // pieces in listing mode
  std::vector<std::string> directive;  // pieces in directive mode
};

using V = std::vector<std::string>;

TEST(Splitter, PiecesOfTypicalLinesInBothModes) {
  const std::vector<Case> cases = {
      {"FOR I=1 TO 10 STEP 2", V{"FOR I=1 TO 10 STEP 2"}, V{"FOR I=1 TO 10 STEP 2"}},
      {"IF A>B AND NOT D THEN X=1 ELSE X=2", V{"IF A>B AND NOT D", "THEN", "X=1", "ELSE", "X=2"},
       V{"IF A>B AND NOT D", "THEN", "X=1", "ELSE", "X=2"}},
      {"CASE N OF", V{"CASE N OF"}, V{"CASE N OF"}},
      {"END IF", V{"END IF"}, V{"END IF"}},
      {"EXIT IF A<0", V{"EXIT IF A<0"}, V{"EXIT IF A<0"}},
      {"EXIT IF A<0 B=1", V{"EXIT IF A<0", "B=1"}, V{"EXIT IF A<0", "B=1"}},
      {"EXIT", V{"EXIT"}, V{"EXIT"}},
      {"A=NOT B", V{"A=NOT B"}, V{"A=NOT B"}},
      {"IF NOT A", V{"IF NOT A"}, V{"IF NOT A"}},
      // the join takes one word only: "B" after a joined "A=NOT" is a statement of its own
      {"IF A=NOT B", V{"IF A=NOT", "B"}, V{"IF A=NOT", "B"}},
      {"WHILE X<10 OR Y>2", V{"WHILE X<10 OR Y>2"}, V{"WHILE X<10 OR Y>2"}},
      {"END PROGRAM", V{"END PROGRAM"}, V{"END PROGRAM"}},
      {"END", V{"END"}, V{"END"}},
      {"PROCEDURE STAMPA(A,B)", V{"PROCEDURE STAMPA(A,B)"}, V{"PROCEDURE STAMPA(A,B)"}},
      {"", V{}, V{}},
      {"     ", V{}, V{}},
      {"A=1  B=2", V{"A=1", "B=2"}, V{"A=1", "B=2"}},
      {"  A=1", V{"A=1"}, V{"A=1"}},
      {"for i=1 to 3", V{"for", "i=1", "to", "3"}, V{"for", "i=1", "to", "3"}},
      // strings: blanks and "!" inside them end nothing
      {"PRINT(\"A B ! C\") X=1", V{"PRINT(\"A B ! C\")", "X=1"}, V{"PRINT(\"A B ! C\")", "X=1"}},
      // an unclosed quote: the rest of the line, from its word, is one piece
      {"X=1 PRINT(\"A B", V{"X=1", "PRINT(\"A B"}, V{"X=1", "PRINT(\"A B"}},
      {"PRINT(\"CIAO)", V{"PRINT(\"CIAO)"}, V{"PRINT(\"CIAO)"}},
      {"PRINT(\"A ! B) X=1", V{"PRINT(\"A ! B) X=1"}, V{"PRINT(\"A ! B) X=1"}},
      {"IF A$=\"X THEN", V{"IF A$=\"X THEN"}, V{"IF A$=\"X THEN"}},
      // comments and directives
      {"PRINT(A) ! fine", V{"PRINT(A)", "! fine "}, V{"PRINT(A)"}},
      // a word right before "!" is a piece, as if a blank stood there
      {"PRINT(A)!x", V{"PRINT(A)", "!x "}, V{"PRINT(A)"}},
      {"X=1! IMPOSTO X", V{"X=1", "! IMPOSTO X "}, V{"X=1"}},
      {"Y!=1/3", V{"Y", "!=1/3 "}, V{"Y"}},
      {"A=1!$D", V{"A=1", "!$D "}, V{"A=1", "!$D"}},
      {"IF A>B AND!x", V{"IF A>B AND", "!x "}, V{"IF A>B AND"}},
      {"PRINT(A) !x", V{"PRINT(A)", "!x "}, V{"PRINT(A)"}},
      {"!$I=prova.t", V{"!$I=prova.t "}, V{"!$I=prova.t"}},
      {"! remark", V{"! remark "}, V{}},
      {"A=1 !$D", V{"A=1", "!$D "}, V{"A=1", "!$D"}},
      {"PRINT(\"!\")", V{"PRINT(\"!\")"}, V{"PRINT(\"!\")"}},
  };
  for (const Case& c : cases) {
    // Puts the source line into the message of a failing check, since the loop would otherwise
    // hide which case it was.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(split(c.line, SplitMode::listing).pieces, c.listing);
    EXPECT_EQ(split(c.line, SplitMode::directive).pieces, c.directive);
  }
}

TEST(Splitter, LeadingContinuationWordsGoToEntryZero) {
  const Split a = split("AND X>0", SplitMode::listing);
  EXPECT_TRUE(a.pieces.empty());
  // A continuation word is appended, after a blank, to the entry the counter points at. With no
  // piece yet that is entry 0, which explains the leading blank and the empty list.
  EXPECT_EQ(a.entry0, " AND X>0");
  const Split b = split("OF", SplitMode::listing);
  EXPECT_TRUE(b.pieces.empty());
  EXPECT_EQ(b.entry0, " OF");
  const Split c = split("TO 10 STEP 2 PRINT(I)", SplitMode::listing);
  // TO and STEP take their operands along into entry 0. PRINT(I) starts a statement, so it becomes
  // piece 1.
  EXPECT_EQ(c.pieces, V{"PRINT(I)"});
  EXPECT_EQ(c.entry0, " TO 10 STEP 2");
}

// The compiler's way: the counter is never reset and the pieces accumulate.
TEST(Splitter, AccumulatingTableAcrossLines) {
  std::vector<std::string> entries(2501);
  int count = 0;
  // This form of the table reaches its entries through a function and is told the size, 2501, so
  // the pieces can use 1 to 2500. The use of at() turns an index outside the vector into an
  // exception.
  PieceTable table([&](int i) -> std::string& { return entries.at(static_cast<std::size_t>(i)); },
                   2501, count);
  split_statements("IF A>B", SplitMode::directive, table);
  // The counter still stands at 1 here, so "AND C>D" is joined to the "IF A>B" of the line before.
  // THEN then opens piece 2.
  split_statements("AND C>D THEN", SplitMode::directive, table);
  split_statements("X=1 END", SplitMode::directive, table);
  split_statements("IF", SplitMode::directive, table);  // "END" at the line end joins nothing
  // A remark adds no piece in directive mode, so the count stays at 5.
  split_statements("! note", SplitMode::directive, table);
  ASSERT_EQ(count, 5);
  EXPECT_EQ((V{entries.begin() + 1, entries.begin() + 6}),
            (V{"IF A>B AND C>D", "THEN", "X=1", "END", "IF"}));
  // Entry 0 stays empty because a piece already existed when the first continuation word arrived.
  EXPECT_EQ(entries[0], "");
}

TEST(Splitter, TableBoundIsFailureNine) {
  std::string fifty, fifty_one;
  // The blank after the last word matters: the "Z" added below becomes a 51st piece and does not
  // lengthen "A50".
  for (int i = 1; i <= 50; ++i) fifty += "A" + std::to_string(i) + " ";
  fifty_one = fifty + "Z";
  EXPECT_EQ(split(fifty, SplitMode::listing).pieces.size(), 50u);
  try {
    split(fifty_one, SplitMode::listing);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code(), code::table_bound);
  }
  // a table that is already full cannot take even one piece more
  std::array<std::string, 3> small;
  int count = 2;
  // Three slots with the counter at 2 means that entries 1 and 2 are taken and none is left,
  // because entry 0 does not count as room.
  PieceTable full(small, count);
  EXPECT_THROW(split_statements("X", SplitMode::directive, full), Failure);
  // The bound is checked before the counter moves, so a refused piece leaves the table's count as
  // it was.
  EXPECT_EQ(count, 2);
}

TEST(Splitter, LongLineWithoutBlanksIsOnePiece) {
  // Guards against a fixed limit on the length of a piece: the whole line has to come back
  // unchanged.
  const std::string line(100000, 'X');
  const Split s = split(line, SplitMode::listing);
  ASSERT_EQ(s.pieces.size(), 1u);
  EXPECT_EQ(s.pieces[0], line);
}

}  // namespace
}  // namespace tola
