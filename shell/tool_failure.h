// The failures of the tools and the one mapping from a failure to its text, shared by
// the menus (report_tool_failure: the bell, the text, the key wait so that the user
// reads it before the shell starts again) and the command line (the same text on the
// error stream).
//
// To add a kind of failure: a Kind value with its constructor below, and its case in
// failure_text (tool_failure.cpp); the compiler will name every switch that lacks it.
#pragma once
#include <string>

#include "console/failure.h"
#include "shell/session.h"

namespace tola {

struct ToolFailure {
  enum class Kind {
    tables,          // key.dat / tavcomp.dat cannot be read: message 10
    file_open,       // a file cannot be opened: message 11 with its name
    other,           // any other failure: message 9 with its code
    device_refused,  // the listing device names a file the tool reads or writes
  };
  Kind kind = Kind::other;
  int code = 0;        // for other: the failure code
  std::string file;    // for file_open and device_refused: the name as on disk
  std::string device;  // for device_refused: the device as the user named it
  // What happened in plain Italian (CP437), shown beside the message (the row below it
  // in the menus, the same line on the command line); for other, the code's meaning
  // when empty (failure_reason).
  std::string reason;

  static ToolFailure tables_unreadable() { return {Kind::tables, 0, {}, {}, {}}; }
  static ToolFailure cannot_open(std::string file, std::string reason = {}) {
    return {Kind::file_open, 0, std::move(file), {}, std::move(reason)};
  }
  static ToolFailure other(int code, std::string reason = {}) { return {Kind::other, code, {}, {}, std::move(reason)}; }
  static ToolFailure refused(std::string device, std::string file) {
    return {Kind::device_refused, 0, std::move(file), std::move(device), {}};
  }
  // A file that could not be opened, with what happened (the name is in the message).
  static ToolFailure cannot_open(std::string file, const Failure& f) {
    return cannot_open(std::move(file), failure_reason(f.code(), {}, f.reason()));
  }
  // A run-time failure: its code and what it means.
  static ToolFailure of(const Failure& f) { return other(f.code(), failure_reason(f)); }
};

// The reason shown beside a failure's message, or empty.
std::string failure_reason_text(const ToolFailure& failure);

// The failure that the handler calling it is handling: a Failure gives its code, running
// out of memory gives failure 7; any other exception is thrown on.
ToolFailure current_failure();

// The text of a failure (CP437, no line end): the catalogue's message with its
// placeholder filled in, or the same in plain words when the catalogue lacks it.
std::string failure_text(const Catalogue& catalogue, const ToolFailure& failure);

// The menus' report. With `empty_line_first` an empty line is written before the
// message (the formatter's and the cross-referencer's report).
void report_tool_failure(Session& session, const ToolFailure& failure, bool empty_line_first = false);

}  // namespace tola
