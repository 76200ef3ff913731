// Cutting one source line into statement pieces: every blank outside a double-quoted
// string ends a statement, except where a keyword joins the following words to it
// (FOR I=1 TO 10 STEP 2, IF A>B AND C, CASE X OF, END IF, EXIT IF A<0).
//
// The pieces go into a table the caller owns, together with its counter:
// - the formatter and the cross-referencer own 51 pieces (0-50) and set the counter
//   to 0 before each line, so pieces 1..counter are that line's;
// - the compiler passes its entries (0-2500) and never resets the counter, so its
//   pieces accumulate line after line, and a line may extend the last piece of the
//   line before ("AND X>0" at the start of a line).
// New pieces go to counter + 1, counter + 2, ...; words joined by OF, TO, STEP, AND,
// NOT, OR or a pending keyword extend the piece at the counter (entry 0 while the
// counter is 0: no caller lists it, the formatter shows it as a continuation line).
// A new piece past the table's last entry is the run-time failure 9 (table bound);
// the counter then stays at the last entry.
//
// Usage:
//   std::array<std::string, 51> pieces;  int count = 0;
//   PieceTable table(pieces, count);                       // over an array
//   PieceTable table([&](int i) -> std::string& { return entries[i]; },
//                    max_entries + 1, entry_count);        // over any indexed table
//   split_statements(line, SplitMode::listing, table);
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tola {

enum class SplitMode {
  directive,  // compiler: "!$..." directives become pieces, other comments vanish
  listing,    // formatter, cross-referencer: comments and directives become pieces
};

class PieceTable {
 public:
  // Over the caller's array: entries 0..slots.size()-1.
  PieceTable(std::span<std::string> slots, int& counter);
  // Over any table: slot(i) for i in 0..capacity-1 must give entry i.
  PieceTable(std::function<std::string&(int)> slot, int capacity, int& counter);

  int counter() const { return counter_; }
  int capacity() const { return capacity_; }
  // The piece at the counter (entry 0 while the counter is 0).
  std::string& current() { return slot_(counter_); }
  // Counter + 1, and the text becomes that piece; past the last entry: failure 9.
  void add(std::string_view piece);
  // The current piece gets one blank and the word.
  void extend(std::string_view word);

 private:
  std::function<std::string&(int)> slot_;
  int capacity_;
  int& counter_;
};

// Splits one line (a blank is appended to it first) and adds its pieces to the table.
// A word written against a "!" ends there, as if a blank stood before the "!"; an
// unclosed double quote makes the rest of the line, from the word that holds it, one
// word (the compiler's scanner then reports the quote).
void split_statements(std::string line, SplitMode mode, PieceTable& pieces);

}  // namespace tola
