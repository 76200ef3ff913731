// The built-in functions of the dialect, in one table: name, argument counts, result.
// key.dat's function words (those ending in "(") must all be found here.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace tola::tcode {

enum class Fn : std::uint8_t {
  Abs, Atn, Cos, Sin, Tan, Exp, Log, Sqr, Int, Fix, Sgn, Rnd, Cint, Csng, Cdbl,
  Len, Asc, Chr, Str, Val, Left, Right, Mid, Instr, Space, String, Hex, Oct,
  Peek, Eof, Lof, Loc, Input, Inkey, Timer, Date, Time, Err, Erl, Fre, Pos, Csrlin,
  Cvi, Cvs, Cvd, Mki, Mks, Mkd, Tab, Spc
};

struct BuiltinInfo {
  std::string_view name;  // as written, with "$" for string functions
  Fn id;
  std::int8_t min_args, max_args;  // 0,0: written without brackets
  bool string_result;
  bool print_only;  // TAB and SPC: only inside PRINT
};

// The entry for a name (upper case, with its "$"), or nullptr.
const BuiltinInfo* find_builtin(std::string_view name);
// The whole table, for listings and tests.
std::span<const BuiltinInfo> builtin_table();

}  // namespace tola::tcode
