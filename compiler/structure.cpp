// The program skeleton: the PROGRAM heading, DIM declarations, the directives, the
// main BEGIN (which completes the jump over the procedure section) and END PROGRAM.
#include "compiler/structure.h"

#include <algorithm>

#include "compiler/compiler.h"
#include "language/utilities.h"

namespace tola {

// Valid only as entry 1, where the heading's own text is overwritten by the function definitions;
// BASIC must run a DEF FN before the function is used.
void translate_program(Compiler& c) {
  if (c.entry_index != 1) c.fatal_end();
  c.entry() = builtin_function_line;
  c.after_declaration();
}

// DIM name[bounds],name[bounds],... with no blanks after "DIM ".
void translate_dim(Compiler& c) {
  // A copy, so the reported positions refer to the text as written; the entry itself changes only
  // once the whole list has parsed.
  const std::string e = c.entry();
  const long length = static_cast<long>(e.size());
  long pos = 5;
  for (;;) {
    std::string name;
    while (is_capital(char_at(e, pos)) || is_digit(char_at(e, pos))) name += static_cast<char>(char_at(e, pos++));
    if (is_type_suffix(char_at(e, pos))) name += static_cast<char>(char_at(e, pos++));
    if (char_at(e, pos) != '[') return c.report_error(err::bad_declaration, static_cast<int>(pos));
    // The bracket is stored as part of the name, which keeps "A$[" and "A[" apart in the table.
    name += '[';
    ++pos;
    // After a table overflow array_count stays at max_arrays + 1, because it is raised before its
    // check; the clamp keeps this scan inside the table.
    const int rows = std::min(c.array_count, max_arrays);
    for (int m = 1; m <= rows; ++m)
      if (c.array_table[m][0] == name) return c.report_error(err::bad_declaration, static_cast<int>(pos));
    ++c.array_count;
    if (c.array_count > max_arrays) return c.report_error(err::table_full);
    // Catches a name that starts with a digit, and an empty one: "[5]" leaves just "[" as the
    // name.
    if (!is_capital(static_cast<unsigned char>(name.front()))) return c.report_error(err::bad_declaration, static_cast<int>(pos));
    auto& row = c.array_table[c.array_count];
    row[0] = name;
    // For "A[10,5]" the row becomes name "A[", dimension count 2 and bounds "10 5".
    std::string bounds;
    int dimensions = 1;
    bool digits = false;  // the current bound has digits
    for (;; ++pos) {
      const int ch = char_at(e, pos);
      if (is_digit(ch)) {
        bounds += static_cast<char>(ch);
        digits = true;
      } else if (ch == ',' && digits) {
        bounds += ' ';
        ++dimensions;
        digits = false;
      } else if (ch == ']' && digits) {
        break;
      } else {
        // Any other character, or a bound with no digits ("[]", "[,5]", "[5,]").
        return c.report_error(err::bad_declaration, static_cast<int>(pos));
      }
    }
    row[1] = number_text(dimensions);
    row[2] = bounds;
    ++pos;  // past "]"
    if (pos > length) break;
    if (char_at(e, pos) != ',') return c.report_error(err::bad_declaration, static_cast<int>(pos));
    ++pos;
  }
  c.replace_text("[", "(");
  c.replace_text("]", ")");
  c.after_declaration();
}

void translate_directive(Compiler& c) {
  std::string& e = c.entry();
  if (e == "!$D") {
    e = "DEFDBL A-Z";
  } else if (e == "!$F") {
    e = "ZQ=FRE(0)";
  } else if (e.starts_with("!$S=")) {
    e = "DEF SEG=" + e.substr(4);
  } else if (e == "!$K") {
    // A lone colon is an empty BASIC statement; the directive acts only at compile time, and a
    // second one switches the mode back.
    e = ":";
    c.get_keyboard_mode = !c.get_keyboard_mode;
  } else if (e.starts_with("!$R=")) {
    e = substring_between(e, 6, static_cast<long>(e.size()) - 1);
  } else {
    return c.report_error(err::not_allowed);
  }
  c.after_declaration();
}

// While main_open is set another BEGIN is refused; translate_end_program clears it. The entry
// index serves both as the recorded start of the main block and as the target added to the
// skipping GOTO.
void translate_begin(Compiler& c) {
  if (c.main_open) return c.report_error(err::not_allowed);
  c.entry() = c.begin_text;
  c.main_begin_line = c.entry_index;
  c.append_number(c.skip_goto_line, c.entry_index);
  c.main_open = true;
}

void translate_end_program(Compiler& c) {
  if (c.entry_index != c.entry_count || !c.main_seen) c.fatal_end();
  c.entry() = "SYSTEM";
  c.main_open = false;
  if (c.nesting_depth > 0) c.report_error(err::structures_open, 1, " :" + number_text(c.nesting_depth));
}

}  // namespace tola
