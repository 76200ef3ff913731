// The compiler's use of the line scanner: the words of the current statement, its
// errors reported on the listing, and the number check.
#include "compiler/compiler.h"
#include "language/scanner.h"

namespace tola {

void Compiler::scan_line(std::string_view text, ScanMode mode) {
  ScanResult scan = scan_statement(text, mode, &tables.pairs,
                                   [this](int number, int column) { report_error(number, column); });
  words = std::move(scan.words);
  word_count = scan.word_count;
  paren_depth = scan.paren_depth;
  bracket_depth = scan.bracket_depth;
  unclosed_string = scan.unclosed_string;
}

void Compiler::check_number(const std::string& word) {
  if (!is_number_literal(word)) report_error(err::bad_number, 1, " : " + word);
}

}  // namespace tola
