// Fuzzes the T-Code loader and interpreter: the input is a program's text, run for
// some tens of thousands of statements at most on the stream console (no input, output to a
// temporary file). Run-time errors are the program's own and fine; anything escaping
// the interpreter (bad_alloc included), a sanitizer report, a hang or a run out of
// memory is a finding. Programs that name paths outside the work directory or the
// printer are skipped: the fuzzer must not write the machine's files.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "console/stream_console.h"
#include "fuzz/fuzz_support.h"
#include "tcode/interpreter.h"
#include "tcode/loader.h"

namespace {

bool reaches_outside(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find_first_of("/\\~") != std::string::npos || upper.find("LPT") != std::string::npos ||
         upper.find("..") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tola::fuzz::enter_work_directory();
  const std::string_view text = tola::fuzz::as_text(data, size);
  if (size > 4096 || reaches_outside(text)) return 0;
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  if (!in || !out) std::abort();
  {
    tola::StreamConsole console(in, out);
    tola::tcode::Options options;
    options.step_limit = 30000;
    tola::tcode::Interpreter interpreter(console, options);
    try {
      interpreter.run(tola::tcode::load_program_text(text));
    } catch (const tola::tcode::NotTCode&) {  // no program: refused as the command line does
    }
  }
  std::fclose(in);
  std::fclose(out);
  return 0;
}
