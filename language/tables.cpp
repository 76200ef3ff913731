/*
 * Loads the keyword list and the bit table of forbidden pairs, then answers lookups in them, by
 * linear search for a word and by index arithmetic for a pair. A loader that fails leaves by
 * exception, so its caller does not receive a half-filled table.
 */
#include "language/tables.h"

#include <cmath>

#include "console/data_files.h"
#include "console/failure.h"
#include "console/files.h"

namespace tola {

int KeywordTable::number(std::string_view word) const {
  for (int k = 1; k <= count; ++k)
    if (words[static_cast<std::size_t>(k)] == word) return k;
  return 0;
}

bool PairTable::forbidden(int c, int next) const {
  if (c < 32 || c > 95) return false;
  int k;
  if (next == 0) k = pair_end;
  else if (next >= 32 && next <= 95) k = next - 32;
  else return false;
  // 'A' before 'B': k = 66 - 32 = 34, row = 65 - 31 = 34, column = 34 / 8 + 1 = 5, shift = 7 - 2 =
  // 5.
  const int row = c - 31;
  const int column = k / 8 + 1;
  return (cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] >> (7 - k % 8)) & 1;
}

KeywordTable load_keywords(const std::string& path, int count) {
  if (count < 0 || count > max_keywords) fail(code::table_bound, path);
  KeywordTable table;
  TextReader reader(path);
  for (int k = 1; k <= count; ++k) table.words[static_cast<std::size_t>(k)] = reader.read_line();
  table.count = count;
  return table;
}

PairTable load_pair_table(const std::string& path) {
  PairTable table;
  TextReader reader(path);
  for (int r = 1; r <= pair_rows; ++r) {
    for (int col = 1; col <= pair_columns; ++col) {
      const double value = std::round(reader.read_number());
      // The negated range test also refuses NaN, which fails both comparisons, before the cast to
      // int.
      if (!(value >= -32768.0 && value <= 32767.0)) fail(code::overflow, path);
      table.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)] = static_cast<int>(value);
    }
  }
  return table;
}

CompilerTables load_compiler_tables(const std::string& dir) {
  const auto path = [&](const std::string& name) {
    return dir.empty() ? data_file_path(name) : dir + "/" + name;
  };
  CompilerTables tables;
  tables.keywords = load_keywords(path("key.dat"));
  tables.pairs = load_pair_table(path("tavcomp.dat"));
  return tables;
}

}  // namespace tola
