// The line scanner shared by the compiler and the cross-referencer: cuts one statement
// into words and, in checking mode, enforces the character set and the forbidden pairs
// and counts the brackets. Also the syntax check of numeric literals.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "console/bounded_table.h"
#include "language/tables.h"

namespace tola {

inline constexpr int max_words = 100;  // words 1..100 of one statement

enum class ScanMode {
  checking,  // the compiler: errors 0 (character) and 11 (pair), bracket counts
  listing,   // the cross-referencer: words only
};

struct ScanResult {
  BoundedTable<std::string, max_words + 1> words;  // 1..word_count; 0 stays empty
  int word_count = 0;
  int paren_depth = 0;    // "(" minus ")" outside strings (checking mode)
  int bracket_depth = 0;  // "[" minus "]" outside strings (checking mode)
  bool unclosed_string = false;  // a double quote opens a string that never closes
};

// Called for each error 0 or 11 with its 1-based column (at most 20 per statement).
using ScanErrorSink = std::function<void(int number, int column)>;

// Scans one statement. In checking mode `pairs` should be given. More than 100 words:
// failure 9.
ScanResult scan_statement(std::string_view text, ScanMode mode, const PairTable* pairs,
                          const ScanErrorSink& on_error = {});
// The same into an existing result, reusing its storage (the compiler scans every entry
// once or more, and 101 fresh words each time would cost a third of its time).
void scan_statement(std::string_view text, ScanMode mode, const PairTable* pairs,
                    const ScanErrorSink& on_error, ScanResult& result);

// Whether the word is a numeric literal: digits, optionally "." and digits, optionally
// "E", a sign and digits.
bool is_number_literal(std::string_view word);

}  // namespace tola
