#include "compiler/translators.h"

namespace tola {
void translate_exception(Compiler&) {}
void translate_end_exception(Compiler&) {}
}  // namespace tola
