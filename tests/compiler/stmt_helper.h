// Helpers for the statement translator tests: programs from lines, the T-Code lines
// by number, golden fixtures, expected listings.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "compile_helper.h"
#include "compiler/structure.h"
#include "tests/support/file_bytes.h"
#include "tests/support/run_in_dir.h"

namespace tola::test {

// Source text from lines, one statement per line.
inline std::string source_of(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// "PROGRAM T", the declarations, BEGIN, the statements and END PROGRAM. With no
// declarations the statements start at entry 3.
inline std::string main_program(const std::vector<std::string>& statements,
                                const std::vector<std::string>& declarations = {}) {
  std::vector<std::string> lines{"PROGRAM T"};
  lines.insert(lines.end(), declarations.begin(), declarations.end());
  lines.push_back("BEGIN");
  lines.insert(lines.end(), statements.begin(), statements.end());
  lines.push_back("END PROGRAM");
  return source_of(lines);
}

// The T-Code lines by number (the text after the number).
inline std::map<int, std::string> tcode_by_line(const std::string& tcode) {
  std::map<int, std::string> out;
  std::istringstream in(tcode);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits == 0) continue;
    out[std::stoi(line.substr(0, digits))] = line.substr(digits);
  }
  return out;
}

using testing_support::read_file;

inline const std::filesystem::path tcode_binary = std::filesystem::path(TOLA_BINARY_DIR) / "tcode";

// Runs the built `tcode file` in dir with input on standard input; its standard output
// and error together, or "<timeout>" when it does not end within 10 seconds.
inline std::string run_tcode(const std::filesystem::path& dir, const std::string& file, const std::string& input) {
  write_text_file(dir / "stdin.txt", input);
  keep_tcode(read_file(dir / file), input);  // for scripts/differential.sh --corpus
  const testing_support::DirRun r = testing_support::run_in_dir(dir, {tcode_binary.string(), file}, dir / "stdin.txt",
                                                                dir / "stdout.txt", std::chrono::seconds(10));
  return r.timed_out ? "<timeout>" : r.out;
}

inline std::filesystem::path statements_fixture(const std::string& name) {
  return std::filesystem::path(TOLA_FIXTURES_DIR) / "statements" / name;
}

// A fixture text with its line ends made CR LF.
inline std::string fixture_crlf(const std::string& name) {
  std::string text = read_file(statements_fixture(name)), out;
  for (const char ch : text) {
    if (ch == '\r') continue;
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// The program heading's line of the three built-in function definitions.
inline const char* builtin_line() { return builtin_function_line; }

// One expected error report.
struct Report {
  int entry;
  std::string text;
  int error;
  int column = 1;
  std::string suffix = {};
};

// The whole listing for these reports; `fatal` leaves out the summary (error 2).
inline std::string listing_of(const std::vector<Report>& reports, bool fatal = false) {
  std::string out;
  for (const auto& r : reports) out += error_report(r.entry, r.text, r.error, r.column, r.suffix);
  if (!fatal) out += summary(static_cast<int>(reports.size()));
  return out;
}

}  // namespace tola::test
