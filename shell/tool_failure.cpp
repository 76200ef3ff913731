/*
 * Turns a ToolFailure into one console message chosen by its kind, with the file name or code
 * filled in, and ends with the session's key wait.
 */
#include "shell/tool_failure.h"

#include "console/cp437.h"
#include "language/utilities.h"
#include "shell/messages.h"

namespace tola {

void report_tool_failure(Session& session, const ToolFailure& failure, bool empty_line_first) {
  Console& console = session.console();
  console.bell();
  if (empty_line_first) console.write("\r");
  switch (failure.kind) {
    case ToolFailure::Kind::tables:
      console.write(session.message(msg::tables_unreadable));
      break;
    case ToolFailure::Kind::file_open:
      // The name is held as on disk, so it is decoded to CP437 before going into the message.
      console.write(replace_char_at(session.message(msg::cannot_open), 9, decode_disk_line(failure.file)));
      break;
    case ToolFailure::Kind::other:
      console.write(replace_char_at(session.message(msg::tool_failure), 19, number_text(failure.code)));
      break;
  }
  session.key_wait();
}

}  // namespace tola
