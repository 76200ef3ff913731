#include "compiler/translators.h"

namespace tola {
void translate_case_label_end(Compiler&) {}
void translate_case_label(Compiler&) {}
void translate_case(Compiler&) {}
void translate_end_case(Compiler&) {}
void translate_otherwise(Compiler&) {}
void translate_while(Compiler&) {}
void translate_end_while(Compiler&) {}
void translate_repeat(Compiler&) {}
void translate_until(Compiler&) {}
void translate_if(Compiler&) {}
void translate_then(Compiler&) {}
void translate_else(Compiler&) {}
void translate_end_if(Compiler&) {}
void translate_exit(Compiler&) {}
void translate_for(Compiler&) {}
void translate_end_for(Compiler&) {}
}  // namespace tola
