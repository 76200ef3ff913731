// Fuzzes the statement splitter in both modes, over a formatter-sized table (51
// pieces, counter reset per line) and over a compiler-sized one (never reset).
#include <array>
#include <string>
#include <vector>

#include "console/failure.h"
#include "fuzz/fuzz_support.h"
#include "language/splitter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tola::fuzz::as_text(data, size);
  std::array<std::string, 51> pieces;
  std::vector<std::string> entries(2501);
  int count = 0, entry_count = 0;
  tola::PieceTable small(pieces, count);
  // Indexing goes through at(), so an index beyond 2500 throws an exception that the handlers
  // below do not name, and the run ends as a finding.
  tola::PieceTable large([&](int i) -> std::string& { return entries.at(static_cast<std::size_t>(i)); },
                         2501, entry_count);
  std::size_t start = 0;
  // With <= an empty input still gives one empty line, and "A\n" gives "A" and then an empty one.
  // The last pass sets start to size + 1, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(start, end - start));
    count = 0;
    try {
      tola::split_statements(line, tola::SplitMode::listing, small);
    } catch (const tola::Failure&) {
    }
    try {
      tola::split_statements(line, tola::SplitMode::directive, large);
    } catch (const tola::Failure&) {
    }
    // Checked after failures too: a split that throws must still leave both counters within their
    // tables.
    if (count < 0 || count > 50 || entry_count < 0 || entry_count > 2500) __builtin_trap();
    start = end + 1;
  }
  return 0;
}
