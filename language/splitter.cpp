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

// One line's scan: the classification of each word that a blank ends.
class LineSplit {
 public:
  LineSplit(const std::string& line, PieceTable& pieces) : line_(line), pieces_(pieces) {}

  // The word from the start position up to position `end` (exclusive, 1-based);
  // returns how many characters after `end` the scan skips.
  long take_word(long end) {
    const std::string_view word(line_.data() + (start_ - 1), static_cast<std::size_t>(end - start_));
    start_ = end + 1;
    if (word.empty()) return 0;
    if (join_ && word != "NOT") {
      pieces_.extend(word);
      join_ = false;
    } else if (opens_joined_piece(word)) {
      pieces_.add(word);
      join_ = true;
    } else if (word == "OF") {
      pieces_.extend(word);
    } else if (continues_and_joins(word)) {
      pieces_.extend(word);
      join_ = true;
    } else if (word.ends_with("NOT")) {
      pieces_.add(word);
      join_ = true;
    } else if (word == "EXIT" && line_.compare(static_cast<std::size_t>(end - 1), 4, " IF ") == 0) {
      // "IF" and the word after it make one word that the join adds to "EXIT":
      // the scan resumes after the blank that follows "IF".
      pieces_.add(word);
      join_ = true;
      return 3;
    } else {
      pieces_.add(word);
    }
    return 0;
  }

  long start() const { return start_; }

 private:
  const std::string& line_;
  PieceTable& pieces_;
  bool join_ = false;
  long start_ = 1;  // first position of the word being collected
};

}  // namespace

void split_statements(std::string line, SplitMode mode, PieceTable& pieces) {
  line += ' ';
  const long length = static_cast<long>(line.size());
  LineSplit split(line, pieces);
  bool in_string = false;
  for (long i = 1; i <= length; ++i) {
    const int c = char_at(line, i);
    if (c == '"') in_string = !in_string;
    if (in_string) continue;
    if (c == '!') {
      // A word written right against the "!" is a statement of its own, as if a blank
      // stood before the "!"; the rest of the line is a comment or a directive.
      split.take_word(i);
      if (mode == SplitMode::listing)
        pieces.add(substring_between(line, i, length));
      else if (char_at(line, i + 1) == '$')
        pieces.add(substring_between(line, i, length - 1));
      return;
    }
    if (c == ' ') i += split.take_word(i);
  }
  // An unclosed double quote: the rest of the line, from the word that holds it, is
  // one word, so that the compiler reports it and a listing shows it whole.
  if (in_string && split.start() < length) split.take_word(length);
}

}  // namespace tola
