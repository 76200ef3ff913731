// Fuzzes the line scanner in checking mode (with the pair table of data/) and in
// listing mode, and the numeric-literal check.
#include "console/failure.h"
#include "fuzz/fuzz_support.h"
#include "language/scanner.h"
#include "language/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tola::PairTable pairs = tola::load_pair_table(TOLA_FUZZ_DATA_DIR "/tavcomp.dat");
  const std::string_view text = tola::fuzz::as_text(data, size);
  int errors = 0;
  try {
    const tola::ScanResult r = tola::scan_statement(
        text, tola::ScanMode::checking, &pairs, [&](int number, int column) {
          if (number < 0 || column < 1) __builtin_trap();
          ++errors;
        });
    if (r.word_count < 0 || r.word_count > tola::max_words) __builtin_trap();
  } catch (const tola::Failure&) {
  }
  try {
    tola::scan_statement(text, tola::ScanMode::listing, nullptr);
  } catch (const tola::Failure&) {
  }
  (void)tola::is_number_literal(text);
  return 0;
}
