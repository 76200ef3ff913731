/*
 * Flips a flag at each double quote, so an unclosed quote keeps the tabs after it as well.
 */
#include "language/source_line.h"

namespace tola {

std::string blank_tabs(std::string line) {
  bool in_string = false;
  for (char& c : line) {
    if (c == '"') in_string = !in_string;
    else if (c == '\t' && !in_string) c = ' ';
  }
  return line;
}

std::string read_source_line(TextReader& reader) { return blank_tabs(reader.read_line()); }

}  // namespace tola
