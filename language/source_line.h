// Reading one line of a TOLA source for the tools that cut it into statements (the
// compiler, the formatter, the cross-referencer). Editors indent with tab characters:
// a tab outside a string literal counts as one blank, so it separates statements and is
// no "Carattere non ammesso", and every column (and a caret under it) stays where it
// was. A tab inside a string literal is the programmer's text and stays.
//
// A character the PC set lacks (È, Ù, €) cannot be written in a source: the reader
// gives its substitute in the line and reports it, and every tool names it with the
// text of missing_char_suffix after "Carattere non ammesso".
#pragma once
#include <string>
#include <vector>

#include "console/files.h"

namespace tola {

// The line with every tab outside double-quoted strings turned into a blank.
std::string blank_tabs(std::string line);

// The next line of the source (failure 62 past its end), tabs blanked.
std::string read_source_line(TextReader& reader);
// The same, with the characters the PC set lacks in the line (columns in the line).
std::string read_source_line(TextReader& reader, std::vector<MissingChar>& missing);

// What follows the error text for such a character: " : U+00D9 alla colonna 10, sul
// PC si scrive U'" (with line > 0: "alla riga 3, colonna 10"), or "..., che il PC non
// ha" when there is no way to write it.
std::string missing_char_suffix(const MissingChar& m, int line = 0);

}  // namespace tola
