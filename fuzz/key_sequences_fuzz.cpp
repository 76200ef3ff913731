// Fuzzes the decoding of terminal key sequences as the terminal console reads them:
// the first byte, then one more while the table says a sequence may still come, the
// end of the input standing for the pause after the last byte. The first bytes of
// the input add a description's own sequences (up to a NUL), as a terminal
// description would. Findings besides crashes and sanitizer reports: a key or a dropped
// sequence that takes no byte or more bytes than were read, a sequence still "partial"
// once no more bytes can come, and a byte that is read twice without end.
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/key_sequences.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = tola::fuzz::as_text(data, size);
  tola::KeySequences sequences;
  const std::size_t nul = input.find('\0');
  if (nul != std::string_view::npos) {
    std::string_view own = input.substr(0, nul);
    input.remove_prefix(nul + 1);
    for (int code = 59; !own.empty(); ++code) {
      const std::size_t cut = own.find('\n');
      sequences.add(own.substr(0, cut), tola::extended_key(code % 100));
      own.remove_prefix(cut == std::string_view::npos ? own.size() : cut + 1);
    }
  }
  using Match = tola::KeySequences::Match;
  std::size_t at = 0, steps = 0;
  while (at < input.size()) {
    if (++steps > input.size() + 1) std::abort();  // no progress
    if (!sequences.may_begin(static_cast<unsigned char>(input[at]))) {
      ++at;
      continue;
    }
    std::size_t n = 1;
    tola::KeySequences::Result r = sequences.match(input.substr(at, n));
    while (r.match == Match::partial) {
      if (at + n < input.size()) {
        ++n;
        r = sequences.match(input.substr(at, n));
      } else {
        r = sequences.match(input.substr(at, n), true);
        if (r.match == Match::partial) std::abort();
      }
    }
    if (r.match == Match::none) {
      ++at;  // the first byte is a character
      continue;
    }
    if (r.length == 0 || r.length > n) std::abort();
    at += r.length;
  }
  return 0;
}
