// Loading a T-Code program: the file is read whole and every line is parsed once into
// a Program (program.h).
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tcode/program.h"

namespace tola::tcode {

// The text is not a line-numbered program at all (no line, or a line without number).
struct NotTCode : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses program text (CP437, any line ends). Lines may come in any order: they are
// sorted, and a later line of the same number replaces an earlier one. A line whose
// text cannot be parsed keeps the statements before the fault and then a syntax
// error, reported when the line runs.
// With Paths::reference no load-time shortcut is taken (paths.h).
std::unique_ptr<Program> load_program_text(std::string_view text, Paths paths = Paths::fast);

// Reads and parses a file. A file that cannot be read is a tola::Failure (53 when it is
// missing); NotTCode when the file is no T-Code program.
std::unique_ptr<Program> load_program_file(const std::string& path, Paths paths = Paths::fast);

// Limits that keep the parser and the evaluator from recursing without bound.
inline constexpr int max_expression_nesting = 120;  // brackets and unary operators
inline constexpr int max_if_nesting = 120;          // an IF in the THEN or ELSE part of another
inline constexpr int max_expression_depth = 600;    // height of an expression tree

}  // namespace tola::tcode
