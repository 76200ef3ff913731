// Compiling a source text in a temporary directory, for the compiler tests:
//   auto r = tola::test::compile_text("PROGRAM X\nBEGIN\nEND PROGRAM\n");
//   r.listing  - everything the compiler wrote to its listing
//   r.errors   - the error count
//   r.tcode    - the T-Code file's text (CR LF line ends), or "no file"
// Also: the expected text of one error report, the tables and catalogue of data/.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "compiler/compiler.h"
#include "console/files.h"
#include "shell/session.h"
#include "tests/support/keep_tcode.h"
#include "tests/support/workspace.h"

namespace tola::test {

inline const std::string no_file = "no file";

// A listing sink that keeps the text.
class StringWriter : public TextWriter {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(std::string_view text) override { out_.append(text); }

 private:
  std::string& out_;
};

inline const CompilerTables& test_tables() {
  static const CompilerTables tables = load_compiler_tables(TOLA_DATA_DIR_FOR_TESTS);
  return tables;
}

inline const Catalogue& test_catalogue() {
  static const Catalogue catalogue = load_catalogue(std::string(TOLA_DATA_DIR_FOR_TESTS) + "/tola.msg");
  return catalogue;
}

using testing_support::fresh_directory;
using testing_support::keep_tcode;
using testing_support::ScopedDirectory;

inline void write_text_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

struct Compiled {
  std::string listing;
  int errors = 0;
  std::string tcode;          // the file's text, or no_file
  CompileResult result;
  std::filesystem::path dir;  // where it ran (kept for inspection)
  bool temp_left = false;     // temp.tmp still there afterwards
};

struct CompileOptions {
  std::map<std::string, std::string> files;  // further files in the directory (includes)
  int listing_width = 0;
  CompileHooks* hooks = nullptr;
  std::string source_name = "PROVA.T";
  const CompilerTables* tables = nullptr;  // default: data/
};

// Writes source as the file PROVA.T (lines as given: use "\n" or "\r\n") in a fresh
// directory and compiles it there.
inline Compiled compile_text(std::string_view source, const CompileOptions& options = {}) {
  Compiled out;
  out.dir = fresh_directory();
  write_text_file(out.dir / options.source_name, source);
  for (const auto& [name, text] : options.files) write_text_file(out.dir / name, text);
  ScopedDirectory in(out.dir);
  CompileInput input;
  input.source_path = options.source_name;
  input.tables = options.tables ? options.tables : &test_tables();
  input.catalogue = &test_catalogue();
  input.open_listing = [&out] { return std::make_unique<StringWriter>(out.listing); };
  input.listing_width = options.listing_width;
  input.hooks = options.hooks;
  out.result = compile(input);
  out.errors = out.result.error_count;
  out.tcode = std::filesystem::exists(out.result.output_path) ? read_whole_file(out.result.output_path) : no_file;
  if (out.tcode != no_file) keep_tcode(out.tcode);  // for scripts/differential.sh --corpus
  out.temp_left = std::filesystem::exists("temp.tmp");
  return out;
}

// The three lines of one error report for entry `index` whose text is `text`.
inline std::string error_report(int index, std::string_view text, int error, int column = 1,
                                std::string_view suffix = {}) {
  const std::string number = std::to_string(index);
  return " " + number + " " + std::string(text) + "\r\n" +
         std::string(number.size() + 1 + static_cast<std::size_t>(column), ' ') + "^\r\n" +
         test_catalogue()[17 + error] + std::string(suffix) + "\r\n";
}

// The summary at the end of a listing.
inline std::string summary(int errors) {
  const Catalogue& m = test_catalogue();
  std::string last = m[35];
  if (errors != 0) {
    last = m[34];
    const std::string n = (errors < 0 ? "" : " ") + std::to_string(errors);
    last = last.substr(0, 19) + n + (last.size() > 20 ? last.substr(20) : "");
  }
  return "\r\n" + m[33] + "\r\n\r\n" + last + "\r\n";
}

// T-Code text from lines written without line ends.
inline std::string tcode_lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (auto l : lines) {
    out.append(l);
    out.append("\r\n");
  }
  return out;
}

}  // namespace tola::test
