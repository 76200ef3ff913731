#include "language/splitter.h"

#include "console/failure.h"
#include "language/utilities.h"

namespace tola {

PieceTable::PieceTable(std::span<std::string> slots, int& counter)
    : slot_([slots](int i) -> std::string& { return slots[static_cast<std::size_t>(i)]; }),
      capacity_(static_cast<int>(slots.size())),
      counter_(counter) {}

PieceTable::PieceTable(std::function<std::string&(int)> slot, int capacity, int& counter)
    : slot_(std::move(slot)), capacity_(capacity), counter_(counter) {}

void PieceTable::add(std::string_view piece) {
  if (counter_ + 1 >= capacity_) fail(code::table_bound);
  ++counter_;
  slot_(counter_).assign(piece);
}

void PieceTable::extend(std::string_view word) {
  if (counter_ < 0 || counter_ >= capacity_) fail(code::table_bound);
  std::string& piece = slot_(counter_);
  piece += ' ';
  piece += word;
}

namespace {

// Keywords that start a piece and take the next word with them.
bool opens_joined_piece(std::string_view w) {
  return w == "END" || w == "PROGRAM" || w == "PROCEDURE" || w == "FUNCTION" || w == "DIM" ||
         w == "UNTIL" || w == "WHILE" || w == "CASE" || w == "FOR" || w == "IF";
}

// Words that continue the current piece and take the next word with them.
bool continues_and_joins(std::string_view w) {
  return w == "TO" || w == "STEP" || w == "AND" || w == "NOT" || w == "OR";
}

}  // namespace

void split_statements(std::string line, SplitMode mode, PieceTable& pieces) {
  line += ' ';
  const long length = static_cast<long>(line.size());
  bool in_string = false;
  bool join = false;
  long start = 1;  // first position of the word being collected
  for (long i = 1; i <= length; ++i) {
    const int c = char_at(line, i);
    if (c == '"') in_string = !in_string;
    if (in_string) continue;
    if (c == '!') {
      // The rest of the line is a comment or a directive; the word before it is dropped.
      if (mode == SplitMode::listing)
        pieces.add(substring_between(line, i, length));
      else if (char_at(line, i + 1) == '$')
        pieces.add(substring_between(line, i, length - 1));
      return;
    }
    if (c != ' ') continue;

    const std::string_view word(line.data() + (start - 1), static_cast<std::size_t>(i - start));
    start = i + 1;
    if (word.empty()) continue;
    if (join && word != "NOT") {
      pieces.extend(word);
      join = false;
    } else if (opens_joined_piece(word)) {
      pieces.add(word);
      join = true;
    } else if (word == "OF") {
      pieces.extend(word);
    } else if (continues_and_joins(word)) {
      pieces.extend(word);
      join = true;
    } else if (word.ends_with("NOT")) {
      pieces.add(word);
      join = true;
    } else if (word == "EXIT" && line.compare(static_cast<std::size_t>(i - 1), 4, " IF ") == 0) {
      // "IF" and the word after it make one word that the join adds to "EXIT":
      // the scan resumes after the blank that follows "IF".
      pieces.add(word);
      join = true;
      i += 3;
    } else {
      pieces.add(word);
    }
  }
}

}  // namespace tola
