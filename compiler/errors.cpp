// Compile-error reports on the listing.
#include <algorithm>
#include <string>

#include "compiler/compiler.h"
#include "language/utilities.h"
#include "shell/messages.h"

namespace tola {

// Turns compile results and errors into messages. The error path runs from fatal_end or the
// three-argument report_error into the one-argument report_error, which writes the listing and
// records the report. Callers set current_text and entry_index beforehand, since both are read
// from the shared compiler state.
std::optional<ToolFailure> tool_failure_of(const CompileResult& result, const std::string& listing_device) {
  switch (result.failure) {
    case CompileFailure::none: return std::nullopt;
    case CompileFailure::source_open: return ToolFailure::cannot_open(result.failure_file, result.failure_reason);
    case CompileFailure::tables: return ToolFailure::tables_unreadable();
    case CompileFailure::other: return ToolFailure::other(result.failure_code, result.failure_reason);
    case CompileFailure::device_refused: return ToolFailure::refused(listing_device, result.failure_file);
    case CompileFailure::output_refused: return ToolFailure::refused(result.refused_output, result.failure_file);
  }
  return std::nullopt;
}

std::string summary_line(const Catalogue& catalogue, int error_count) {
  if (error_count != 0) return replace_char_at(catalogue[msg::summary_errors], msg::summary_errors_count_at, number_text(error_count));
  return catalogue[msg::summary_no_errors];
}

// Each quote toggles the string state, so text after an unclosed quote counts as string and is
// ignored.
bool holds_lower_case(std::string_view statement) {
  bool in_string = false;
  for (char c : statement) {
    if (c == '"') in_string = !in_string;
    else if (!in_string && c >= 'a' && c <= 'z') return true;
  }
  return false;
}

void Compiler::write_listing(std::string_view text) {
  if (listing) listing->write(text);
}

void Compiler::report_error(int number) {
  error_number = number;
  const std::string index = std::to_string(entry_index);
  write_listing(" " + index + " " + current_text + "\r\n");
  // Entry 12 at column 1 gives 2 + 1 + 1 = 4 blanks, the length of " 12 ", so the caret falls
  // under the first character.
  long blanks = static_cast<long>(index.size()) + 1 + error_column;
  // On a device that wraps, the caret belongs under the last wrapped row.
  if (listing_width > 0) blanks %= listing_width;
  if (blanks < 0) blanks = 0;
  write_listing(std::string(static_cast<std::size_t>(blanks), ' ') + "^\r\n");
  write_listing(catalogue[msg::compile_error_base + number] + error_suffix + "\r\n");
  ++error_count;
  // The end checks run with entry_index one past the last entry; the clamp gives them that entry's
  // origin.
  reports.push_back({entry_index, number, error_column, error_suffix, current_text, origin_of_entry(std::min(entry_index, entry_count))});
  // Column and suffix serve one report; left set, they would leak into the next.
  error_column = 1;
  error_suffix.clear();
}

void Compiler::report_error(int number, int column, std::string suffix) {
  error_column = column;
  error_suffix = std::move(suffix);
  report_error(number);
}

void Compiler::fatal_end() {
  report_error(err::structure_broken);
  ended = true;
  // Unwinds to translate(), skipping call completion; with ended set, compile() writes neither
  // program nor summary.
  throw FatalEnd{};
}

}  // namespace tola
