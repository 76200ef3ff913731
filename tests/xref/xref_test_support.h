// What the cross-referencer's tests share: the keyword table, the fixtures, a writer
// that keeps the text, and the golden-file check.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/files.h"
#include "language/tables.h"
#include "tests/support/workspace.h"

namespace tola::xref_test {

inline const std::string fixtures = std::string(TOLA_FIXTURES_DIR) + "/xref/";

inline const KeywordTable& keywords() {
  static const KeywordTable table =
      load_keywords(std::string(TOLA_DATA_DIR_FOR_TESTS) + "/key.dat", xref_keyword_count);
  return table;
}

class StringWriter : public TextWriter {
 public:
  void write(std::string_view t) override { text.append(t); }
  std::string text;
};

// The rows of a written text (CR LF or CR ends a row; the last end makes no row).
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> rows;
  std::string row;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      rows.push_back(row);
      row.clear();
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      row += text[i];
    }
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

// Compares a listing as written to a file (UTF-8, CR LF) with its golden file; on a
// difference the listing is kept beside the build for inspection.
inline void expect_golden(const std::string& actual, const std::string& golden) {
  const std::string expected = testing_support::Workspace::read(fixtures + golden);
  if (actual != expected) {
    const std::filesystem::path keep = std::filesystem::path(TOLA_BINARY_DIR) / "xref_actual";
    std::filesystem::create_directories(keep);
    testing_support::Workspace::write((keep / golden).string(), actual);
    ADD_FAILURE() << golden << " differs; the listing is in " << (keep / golden);
  }
}

}  // namespace tola::xref_test
