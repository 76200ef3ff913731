#include "compiler/translators.h"

namespace tola {
void translate_procedure(Compiler&) {}
void translate_end_procedure(Compiler&) {}
void translate_procedure_call(Compiler&, int) {}
void translate_function(Compiler&) {}
void finish_statements(Compiler&) {}
}  // namespace tola
