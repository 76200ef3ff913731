/*
 * Turns a failure into words and shows it to the user. A tool's exception handler gets a
 * ToolFailure from current_failure, and report_tool_failure writes its message, then its reason if
 * there is one, and waits for a key. The message comes from the session's catalogue, with built-in
 * Italian words for an entry that is empty.
 */
#include "shell/tool_failure.h"

#include <exception>
#include <new>

#include "console/cp437.h"
#include "console/devices.h"
#include "console/failure.h"
#include "language/utilities.h"
#include "shell/messages.h"

namespace tola {

ToolFailure current_failure() {
  try {
    // Rethrows the exception being handled so that the clauses below can sort it by type; with
    // none being handled, this ends the program through std::terminate.
    throw;
  } catch (const Failure& f) {
    return ToolFailure::of(f);
  } catch (const std::bad_alloc&) {
    return ToolFailure::other(code::out_of_memory);
  }
}

namespace {

// A reason on its row, clear of the key wait's " T " at column 77.
std::string fit_reason(std::string reason) {
  constexpr std::size_t room = 75;
  // The dots count towards the room: a reason of 80 characters keeps its first 72 and ends at 75.
  if (reason.size() > room) reason = reason.substr(0, room - 3) + "...";
  return reason;
}

}  // namespace

std::string failure_text(const Catalogue& catalogue, const ToolFailure& failure) {
  switch (failure.kind) {
    case ToolFailure::Kind::tables: {
      const std::string& text = catalogue[msg::tables_unreadable];
      return text.empty() ? "key.dat, tavcomp.dat: tabelle illeggibili" : text;
    }
    case ToolFailure::Kind::file_open: {
      const std::string& text = catalogue[msg::cannot_open];
      // The name is held as on disk, but the message is CP437, so it is converted before it goes
      // in.
      const std::string name = decode_disk_line(failure.file);
      return text.empty() ? name + ": impossibile aprire il file"
                          : replace_char_at(text, msg::cannot_open_name_at, name);
    }
    case ToolFailure::Kind::other: {
      const std::string& text = catalogue[msg::tool_failure];
      const std::string code = number_text(failure.code);
      return text.empty() ? "errore di sistema" + code : replace_char_at(text, msg::tool_failure_code_at, code);
    }
    case ToolFailure::Kind::device_refused:
      return refused_device_text(failure.device, failure.file);
  }
  return {};
}

std::string failure_reason_text(const ToolFailure& failure) {
  if (!failure.reason.empty()) return failure.reason;
  // An out-of-memory failure from current_failure carries no reason, so its text is found here
  // from the code.
  if (failure.kind == ToolFailure::Kind::other) return failure_reason(failure.code);
  return {};
}

void report_tool_failure(Session& session, const ToolFailure& failure, bool empty_line_first) {
  Console& console = session.console();
  console.bell();
  if (empty_line_first) console.write("\r");
  console.write(failure_text(session.catalogue(), failure));
  // What happened, on the row below the message.
  if (const std::string reason = failure_reason_text(failure); !reason.empty())
    console.write("\r" + fit_reason(reason));
  // The words appear only if their part of row 25 is blank, so a message or reason there is not
  // overwritten.
  session.key_wait(back_to_menus);
}

}  // namespace tola
