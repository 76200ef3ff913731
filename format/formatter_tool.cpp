#include "format/formatter_tool.h"

namespace tola {
void run_formatter_tool(Console&) {}
}  // namespace tola
