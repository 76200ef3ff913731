// The one report of a tool's run-time failure, shared by the compiler, the
// cross-referencer and the formatter: the bell, then catalogue message 10 (the tables
// cannot be read), 11 (a file that cannot be opened, with its name) or 9 (any other
// failure, with its code), and the key wait so that the user reads it before the shell
// starts again.
#pragma once
#include <string>

#include "shell/session.h"

namespace tola {

struct ToolFailure {
  enum class Kind { tables, file_open, other };
  Kind kind = Kind::other;
  int code = 0;      // for other: the failure code shown with message 9
  std::string file;  // for file_open: the name as on disk
};

// The message is written without a line end. With `empty_line_first` an empty
// line is written before the message (the formatter's report).
void report_tool_failure(Session& session, const ToolFailure& failure, bool empty_line_first = false);

}  // namespace tola
