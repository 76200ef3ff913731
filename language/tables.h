// The compiler's two data files: the keyword table (key.dat) and the table of
// forbidden character pairs (tavcomp.dat). Read by the compiler, the cross-referencer
// and the R.I.R. editor.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace tola {

inline constexpr int pair_rows = 64;     // codes 32..95
inline constexpr int pair_columns = 9;   // 8 bit masks + end of statement
inline constexpr int pair_end = 64;      // next-character index that stands for the end

// key.dat's keywords come in groups, by their line number: where in a statement each
// may stand; the compiler reads the first three groups, the cross-referencer all four.
// To add a keyword: its line at the end of its group in data/key.dat and its group's
// size here (the tests that name keywords by their number follow).
enum class KeywordGroup {
  none,                  // not a keyword (a case label's "->")
  first_word_only,       // 1-23: PRINT( .. FUNCTION, only a statement's first word
  first_or_second_word,  // 24-31: END .. EXCEPTION, also second (END WHILE, EXIT IF)
  never_first_word,      // 32-63: operators, functions and constants (64-67: DIM, ERR,
                         // TRUE, FALSE, read by the cross-referencer only)
};
inline constexpr int first_word_keywords = 23;
inline constexpr int first_or_second_word_keywords = 8;
inline constexpr int never_first_word_keywords = 32;
inline constexpr int xref_only_keywords = 4;

inline constexpr int last_first_word_keyword = first_word_keywords;
inline constexpr int last_first_or_second_word_keyword = last_first_word_keyword + first_or_second_word_keywords;
// The lines of key.dat the compiler reads, and those the cross-referencer reads.
inline constexpr int compiler_keyword_count = last_first_or_second_word_keyword + never_first_word_keywords;
inline constexpr int xref_keyword_count = compiler_keyword_count + xref_only_keywords;
inline constexpr int max_keywords = xref_keyword_count;

constexpr KeywordGroup keyword_group(int keyword_number) {
  if (keyword_number <= last_first_word_keyword) return KeywordGroup::first_word_only;
  if (keyword_number <= last_first_or_second_word_keyword) return KeywordGroup::first_or_second_word;
  return KeywordGroup::never_first_word;
}

// keywords(1..count), the line number being the keyword number.
struct KeywordTable {
  std::array<std::string, max_keywords + 1> words{};
  int count = 0;

  // The smallest k with words(k) == word, 0 when there is none.
  int number(std::string_view word) const;
};

// pair_table(1..64, 1..9): row r = character code r + 31; bit 7 - (k MOD 8) of
// column k DIV 8 + 1 set = the pair (this character, next index k) is forbidden.
// k = next code - 32, or 64 for the end of the statement.
struct PairTable {
  std::array<std::array<int, pair_columns + 1>, pair_rows + 1> cells{};

  // c: character code 32..95; next: code 32..95 or 0 for the end of the statement.
  // Codes outside these ranges are never forbidden here (the scanner rejects them).
  bool forbidden(int c, int next) const;
};

struct CompilerTables {
  KeywordTable keywords;
  PairTable pairs;
};

// Reads the first `count` lines of key.dat, each whole. Missing file, fewer lines:
// tola::Failure (context reading_file / opening_file, file = path).
KeywordTable load_keywords(const std::string& path, int count = compiler_keyword_count);
// Reads 576 numeric items, rounded to integers; fewer items or one above 32767:
// tola::Failure.
PairTable load_pair_table(const std::string& path);
// Both, from data_file_path("key.dat") / data_file_path("tavcomp.dat") when dir is
// empty, else from dir/key.dat and dir/tavcomp.dat.
CompilerTables load_compiler_tables(const std::string& dir = {});

}  // namespace tola
