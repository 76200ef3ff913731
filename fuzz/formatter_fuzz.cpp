// Fuzzes the formatter on a source file, on the screen's width and paged as for the
// printer (odd first byte), with its listing in memory.
#include <new>
#include <string>

#include "console/failure.h"
#include "console/files.h"
#include "console/test_console.h"
#include "format/formatter.h"
#include "fuzz/fuzz_support.h"

namespace {

class StringWriter : public tola::TextWriter {
 public:
  void write(std::string_view text) override {
    if (out_.size() < (1u << 20)) out_.append(text);
  }

 private:
  std::string out_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tola::fuzz::enter_work_directory();
  const std::string_view text = tola::fuzz::as_text(data, size);
  tola::fuzz::write_file("SRC.T", text);
  const bool printer = size > 0 && (data[0] & 1);
  tola::TestConsole console;
  StringWriter out;
  try {
    tola::TextReader source("SRC.T");
    tola::Formatter formatter(console, out, "SRC.T", printer, "12-22-2026 10:11:12", "sbilanciato");
    formatter.run(source);
  } catch (const tola::Failure&) {
  }
  return 0;
}
