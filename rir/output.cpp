// How the document leaves the editor: the .RIR file (F9, F0).
#include "console/files.h"
#include "language/utilities.h"
#include "rir/editor.h"
#include "shell/messages.h"

namespace tola::rir {

void Editor::save(bool and_end) {
  plain_colour();
  console_.screen().locate(3, 1);
  console_.write_line(replace_char_at(session_.message(msg::rir_saving), 15, doc_name_));
  // Written beside the old file and renamed over it: a failure leaves the old file
  // whole, and the document in memory is never touched.
  write_document(doc_, disk_name(doc_name_));
  clear_message_area();
  if (and_end) end();
}

void Editor::prepare_for_compilation() {
  console_.bell();
  put_text(3, 1, full_line("non ancora disponibile"), plain_attribute);
  session_.key_wait();
  draw_key_bar();
  clear_message_area();
}

void Editor::print_document() { prepare_for_compilation(); }

}  // namespace tola::rir
