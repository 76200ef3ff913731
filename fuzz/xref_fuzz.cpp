// Fuzzes the cross-referencer's core on a source file: the whole file is read as the
// tool reads it and the listing is written to memory. Its own failures (a table
// bound, too many pieces) are fine; anything else escaping is a finding, and so is a
// name list out of order, a reference list that is not whole fields, or a table of
// source lines whose numbers do not rise.
#include <string>

#include "console/failure.h"
#include "console/files.h"
#include "fuzz/fuzz_support.h"
#include "language/tables.h"
#include "xref/cross_reference.h"

namespace {

class StringWriter : public tola::TextWriter {
 public:
  void write(std::string_view text) override {
    if (out_.size() < (1u << 22)) out_.append(text);
  }

 private:
  std::string out_;
};

void check(const tola::CrossReference& xref) {
  const auto names = xref.names_in_order();
  if (static_cast<int>(names.size()) != xref.node_count()) __builtin_trap();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0 && !(names[i - 1].first < names[i].first)) __builtin_trap();
    const std::string& refs = names[i].second;
    if (refs.empty() || refs.size() % tola::reference_field_width != 0) __builtin_trap();
  }
  int last = 0;
  long line = 0;
  for (const tola::SourceLineNumbers& l : xref.source_lines()) {
    if (l.line <= line || l.first <= last || l.last < l.first) __builtin_trap();
    line = l.line;
    last = l.last;
  }
  if (last > xref.reference_number()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tola::KeywordTable keywords =
      tola::load_keywords(TOLA_FUZZ_DATA_DIR "/key.dat", tola::xref_keyword_count);
  tola::fuzz::enter_work_directory();
  tola::fuzz::write_file("SRC.T", tola::fuzz::as_text(data, size));
  tola::CrossReference xref(keywords);
  try {
    tola::TextReader source("SRC.T");
    xref.read(source);
  } catch (const tola::Failure&) {
    check(xref);
    return 0;
  }
  check(xref);
  StringWriter out;
  xref.write_listing(out, "SRC.T");
  return 0;
}
