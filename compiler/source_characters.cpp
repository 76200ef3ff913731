// Characters of a source that the PC set lacks (È, Ù, €): the reader puts their
// substitutes in the line; here each one becomes error 0 at the entry and column where
// it landed, naming the character, so that no T-Code file is written.
#include <limits>

#include "compiler/compiler.h"
#include "language/compile_errors.h"
#include "language/source_line.h"

namespace tola {

namespace {

// A byte the line does not hold that the splitter treats like any letter: it stands in
// for each substitute while the line is split, so it shows where each one went.
int free_marker(const std::string& line) {
  for (int b = 1; b < 0x20; ++b) {
    if (b == '\t' || b == '\r' || b == '\n') continue;
    if (line.find(static_cast<char>(b)) == std::string::npos) return b;
  }
  return -1;
}

}  // namespace

void Compiler::split_line_with_missing(const std::string& line, const std::vector<MissingChar>& missing,
                                       PieceTable& pieces, const SourceOrigin& origin) {
  const int marker = free_marker(line);
  const int first_new = entry_count + 1;
  std::size_t found = 0;
  if (marker >= 0) {
    std::string marked;
    std::size_t from = 0;
    for (const MissingChar& m : missing) {
      marked.append(line, from, m.column - 1 - from);
      marked += static_cast<char>(marker);
      from = m.column - 1 + pc_substitute(m.code).size();
    }
    marked.append(line, from, std::string::npos);
    // The entry before may be extended by this line (OF, TO, ... at its start): only
    // what this line adds to it is looked through.
    const int before = first_new - 1;
    const std::size_t before_length = entries[before].size();
    split_statements(marked, SplitMode::directive, pieces);
    for (int e = before; e <= entry_count && found < missing.size(); ++e) {
      std::string& text = entries[e];
      std::size_t p = e == before ? before_length : 0;
      while ((p = text.find(static_cast<char>(marker), p)) != std::string::npos && found < missing.size()) {
        const MissingChar& m = missing[found++];
        const std::string_view sub = pc_substitute(m.code);
        text.replace(p, 1, sub);
        if (e > 0) missing_chars.push_back({e, {}, static_cast<int>(p) + 1, m, origin});
        else missing_chars.push_back({1, line, static_cast<int>(m.column), m, origin});
        p += sub.size();
      }
    }
    // The statement shown is the entry as the splitting left it.
    for (std::size_t k = missing_chars.size() - found; k < missing_chars.size(); ++k)
      if (missing_chars[k].statement.empty()) missing_chars[k].statement = entries[missing_chars[k].entry];
  } else {
    split_statements(line, SplitMode::directive, pieces);
  }
  // The rest stood where no entry takes it (a comment): shown with the line itself.
  for (; found < missing.size(); ++found)
    missing_chars.push_back({std::max(1, entry_count), line, static_cast<int>(missing[found].column), missing[found], origin});
}

void Compiler::report_missing_chars_up_to(int entry) {
  while (missing_chars_reported < missing_chars.size() && missing_chars[missing_chars_reported].entry <= entry) {
    const MissingCharReport& r = missing_chars[missing_chars_reported++];
    const int saved_index = entry_index;
    const std::string saved_text = current_text;
    entry_index = r.entry;
    current_text = r.statement;
    report_error(err::bad_character, r.column, missing_char_suffix(r.found));
    reports.back().origin = r.origin;
    reports.back().character = r.found.code;
    entry_index = saved_index;
    current_text = saved_text;
  }
}

}  // namespace tola
