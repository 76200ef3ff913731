// The table of the built-in functions: name, argument counts, kind of result.
// To add a function: its Fn (builtins.h), a line here (and the size of the array), and
// its case in Interpreter::builtin or builtin_s (functions.cpp).
#include "tcode/builtins.h"

#include <array>

namespace tola::tcode {

namespace {

// name, id, least and most arguments, string result, only inside PRINT
constexpr std::array<BuiltinInfo, 50> table{{
    {"ABS", Fn::Abs, 1, 1, false, false},     {"ATN", Fn::Atn, 1, 1, false, false},
    {"COS", Fn::Cos, 1, 1, false, false},     {"SIN", Fn::Sin, 1, 1, false, false},
    {"TAN", Fn::Tan, 1, 1, false, false},     {"EXP", Fn::Exp, 1, 1, false, false},
    {"LOG", Fn::Log, 1, 1, false, false},     {"SQR", Fn::Sqr, 1, 1, false, false},
    {"INT", Fn::Int, 1, 1, false, false},     {"FIX", Fn::Fix, 1, 1, false, false},
    {"SGN", Fn::Sgn, 1, 1, false, false},     {"RND", Fn::Rnd, 0, 1, false, false},
    {"CINT", Fn::Cint, 1, 1, false, false},   {"CSNG", Fn::Csng, 1, 1, false, false},
    {"CDBL", Fn::Cdbl, 1, 1, false, false},   {"LEN", Fn::Len, 1, 1, false, false},
    {"ASC", Fn::Asc, 1, 1, false, false},     {"CHR$", Fn::Chr, 1, 1, true, false},
    {"STR$", Fn::Str, 1, 1, true, false},     {"VAL", Fn::Val, 1, 1, false, false},
    {"LEFT$", Fn::Left, 2, 2, true, false},   {"RIGHT$", Fn::Right, 2, 2, true, false},
    {"MID$", Fn::Mid, 2, 3, true, false},     {"INSTR", Fn::Instr, 2, 3, false, false},
    {"SPACE$", Fn::Space, 1, 1, true, false}, {"STRING$", Fn::String, 2, 2, true, false},
    {"HEX$", Fn::Hex, 1, 1, true, false},     {"OCT$", Fn::Oct, 1, 1, true, false},
    {"PEEK", Fn::Peek, 1, 1, false, false},   {"EOF", Fn::Eof, 1, 1, false, false},
    {"LOF", Fn::Lof, 1, 1, false, false},     {"LOC", Fn::Loc, 1, 1, false, false},
    {"INPUT$", Fn::Input, 1, 2, true, false}, {"INKEY$", Fn::Inkey, 0, 0, true, false},
    {"TIMER", Fn::Timer, 0, 0, false, false}, {"DATE$", Fn::Date, 0, 0, true, false},
    {"TIME$", Fn::Time, 0, 0, true, false},   {"ERR", Fn::Err, 0, 0, false, false},
    {"ERL", Fn::Erl, 0, 0, false, false},     {"FRE", Fn::Fre, 1, 1, false, false},
    {"POS", Fn::Pos, 1, 1, false, false},     {"CSRLIN", Fn::Csrlin, 0, 0, false, false},
    {"CVI", Fn::Cvi, 1, 1, false, false},     {"CVS", Fn::Cvs, 1, 1, false, false},
    {"CVD", Fn::Cvd, 1, 1, false, false},     {"MKI$", Fn::Mki, 1, 1, true, false},
    {"MKS$", Fn::Mks, 1, 1, true, false},     {"MKD$", Fn::Mkd, 1, 1, true, false},
    {"TAB", Fn::Tab, 1, 1, false, true},      {"SPC", Fn::Spc, 1, 1, false, true},
}};

}  // namespace

const BuiltinInfo* find_builtin(std::string_view name) {
  for (const BuiltinInfo& b : table)
    if (b.name == name) return &b;
  return nullptr;
}

std::span<const BuiltinInfo> builtin_table() { return table; }

}  // namespace tola::tcode
