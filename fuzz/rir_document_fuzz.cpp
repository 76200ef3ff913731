// Fuzzes what the editor reads from disk: a document file (a first byte that is odd
// and 0x80 or more: rir.dat, the menu texts, instead). A document that is read must
// come back the same after it is saved and read again, with the same kind and
// boundary line; the file layer's failures (too many lines, a line too long) are
// fine, anything else escaping is a finding.
#include <string>

#include "console/failure.h"
#include "fuzz/fuzz_support.h"
#include "rir/document.h"

namespace {

void document(std::string_view bytes) {
  tola::fuzz::write_file("DOC.RIR", bytes);
  tola::rir::Document doc;
  try {
    doc = tola::rir::read_document("DOC.RIR");
  } catch (const tola::Failure&) {
    return;
  }
  if (doc.decl_boundary < 0 || doc.decl_boundary > doc.line_count() + 1) __builtin_trap();
  for (const std::string& line : doc.lines) {
    const tola::rir::SlotFind slot = tola::rir::find_slot(line, 1);
    if (slot.position != 0 &&
        line.compare(static_cast<std::size_t>(slot.position - 1), slot.marker.size(), slot.marker) != 0)
      __builtin_trap();
  }
  tola::rir::write_document(doc, "COPY.RIR");
  const tola::rir::Document again = tola::rir::read_document("COPY.RIR");
  if (again.lines != doc.lines || again.kind != doc.kind || again.decl_boundary != doc.decl_boundary)
    __builtin_trap();
}

void menu_texts(std::string_view bytes) {
  tola::fuzz::write_file("rir.dat", bytes);
  try {
    (void)tola::rir::load_menu_texts("rir.dat");
  } catch (const tola::Failure&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tola::fuzz::enter_work_directory();
  const std::string_view bytes = tola::fuzz::as_text(data, size);
  if (size > 0 && (data[0] & 1) && data[0] >= 0x80) menu_texts(bytes.substr(1));
  else document(bytes);
  return 0;
}
