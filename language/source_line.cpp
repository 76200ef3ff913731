/*
 * Prepares source lines for statement splitting by blanking tabs in place, and builds the text
 * that reports a character the PC set lacks.
 */
#include "language/source_line.h"

namespace tola {

std::string blank_tabs(std::string line) {
  // Starts false for each line, so an unclosed quote protects tabs only up to its own line's end.
  bool in_string = false;
  for (char& c : line) {
    if (c == '"') in_string = !in_string;
    else if (c == '\t' && !in_string) c = ' ';
  }
  return line;
}

std::string read_source_line(TextReader& reader) { return blank_tabs(reader.read_line()); }

std::string read_source_line(TextReader& reader, std::vector<MissingChar>& missing) {
  std::string line = blank_tabs(reader.read_line());
  // Columns stay valid because blanking never changes the line's length.
  missing = reader.missing();
  return line;
}

std::string missing_char_suffix(const MissingChar& m, int line) {
  std::string s = " : " + code_point_name(m.code) + " alla ";
  if (line > 0) s += "riga " + std::to_string(line) + ", ";
  s += "colonna " + std::to_string(m.char_column);
  const std::string spelling = pc_spelling(m.code);
  return s + (spelling.empty() ? ", che il PC non ha" : ", sul PC si scrive " + spelling);
}

}  // namespace tola
