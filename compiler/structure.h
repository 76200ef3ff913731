// Translators of the program skeleton: the PROGRAM heading, DIM, the directives,
// the main BEGIN and END PROGRAM.
#pragma once

namespace tola {

struct Compiler;

void translate_program(Compiler& c);
void translate_dim(Compiler& c);
void translate_directive(Compiler& c);
void translate_begin(Compiler& c);
void translate_end_program(Compiler& c);

// The text of the program heading's line: the three built-in function definitions.
inline constexpr const char* builtin_function_line =
    "DEF FNFRC(X)=-(X>=0)*(X-INT(X))-(X<0)*(X-1-INT(X)):DEF FNASN(X)=ATN(X/SQR(1-X*X)):"
    "DEF FNACS(X)=2*ATN(1)-FNASN(X)";

}  // namespace tola
