#include "compiler/translators.h"

namespace tola {
void translate_chain(Compiler&) {}
void translate_read(Compiler&) {}
void translate_get(Compiler&) {}
void translate_close(Compiler&) {}
void translate_call(Compiler&) {}
void translate_poke(Compiler&) {}
void translate_open(Compiler&) {}
void translate_print(Compiler&) {}
void translate_data(Compiler&) {}
void translate_seek(Compiler&) {}
void translate_input(Compiler&) {}
void check_assignment(Compiler&) {}
}  // namespace tola
