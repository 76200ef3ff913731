#include "compiler/compiler_tool.h"

namespace tola {
void run_compiler_tool(Console&) {}
}  // namespace tola
