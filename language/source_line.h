// Reading one line of a TOLA source for the tools that cut it into statements (the
// compiler, the formatter, the cross-referencer). Editors indent with tab characters:
// a tab outside a string literal counts as one blank, so it separates statements and is
// no "Carattere non ammesso", and every column (and a caret under it) stays where it
// was. A tab inside a string literal is the programmer's text and stays.
#pragma once
#include <string>

#include "console/files.h"

namespace tola {

// The line with every tab outside double-quoted strings turned into a blank.
std::string blank_tabs(std::string line);

// The next line of the source (failure 62 past its end), tabs blanked.
std::string read_source_line(TextReader& reader);

}  // namespace tola
