// Fuzzes the whole compilation: the input is the source; after a line "%%%" the rest
// is the include file INC.T, which the source may include (!$I="INC.T"), itself too.
// The listing goes to memory; run-time failures are the compiler's own report and
// fine, anything else escaping (bad_alloc included) is a finding.
#include <memory>
#include <string>

#include "compiler/compiler.h"
#include "console/files.h"
#include "fuzz/fuzz_support.h"
#include "shell/session.h"

namespace {

class StringWriter : public tola::TextWriter {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(std::string_view text) override {
    if (out_.size() < (1u << 20)) out_.append(text);
  }

 private:
  std::string& out_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tola::CompilerTables tables = tola::load_compiler_tables(TOLA_FUZZ_DATA_DIR);
  static const tola::Catalogue catalogue = tola::load_catalogue(TOLA_FUZZ_DATA_DIR "/tola.msg");
  tola::fuzz::enter_work_directory();
  const std::string_view text = tola::fuzz::as_text(data, size);
  const std::size_t cut = text.find("\n%%%\n");
  tola::fuzz::write_file("SRC.T", text.substr(0, cut));
  tola::fuzz::write_file("INC.T", cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 5));

  std::string listing;
  tola::CompileInput input;
  input.source_path = "SRC.T";
  input.tables = &tables;
  input.catalogue = &catalogue;
  input.open_listing = [&] { return std::make_unique<StringWriter>(listing); };
  input.listing_width = 80;
  const tola::CompileResult r = tola::compile(input);
  if (r.error_count < 0) __builtin_trap();
  return 0;
}
