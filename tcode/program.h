// The compiled form of a T-Code program: every line parsed once into statements with
// expression trees; jump targets are statement indices and variables are slots, both
// resolved when the program is loaded.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tcode/builtins.h"
#include "tcode/numbers.h"

namespace tola::tcode {

enum class Op : std::uint8_t {
  ConstNum, ConstStr, VarNum, VarStr, ArrNum, ArrStr,
  Neg, Add, Sub, Mul, Div, IDiv, Mod, Pow,
  Eq, Ne, Lt, Le, Gt, Ge,            // numeric comparisons
  SEq, SNe, SLt, SLe, SGt, SGe,      // string comparisons
  Not, And, Or, Xor, Eqv, Imp,
  Concat, Builtin, UserFn,
  Mismatch,                          // an operand of the wrong kind: error 13 when evaluated
};

struct Node {
  Op op;
  Ty ty;          // Str for string-valued nodes; a numeric type otherwise
  Fn fn = Fn::Abs;
  std::int32_t a = 0, b = 0;  // children, or slot, or (argument start, count)
  std::int32_t c = 0;         // user function index; channel flag for builtins
  double num = 0;             // constant value
};

enum class SOp : std::uint8_t {
  Nop, SyntaxError,
  LetSng, LetDbl, LetInt, LetStr, AppendStr, LetArr, MidAssign,
  Goto, Gosub, Return, ReturnTo, IfFalse, IfTrue, OnGoto, OnGosub,
  For, Next, While, Wend, End, Stop, System,
  Print, Input, LineInput, Write, Read, Restore, Data,
  Dim, Erase, Clear, DefFn, DefSeg, OnError, Resume, RaiseError,
  Open, Close, Field, LSet, RSet, Put, Get, Kill, Name, Swap, Randomize,
  Cls, Locate, Color, Beep, Poke, Call, Chain,
};

struct Stmt {
  SOp op;
  std::uint8_t flag = 0;
  std::int32_t line = 0;      // line number, for ERL and messages
  std::int32_t a = -1, b = -1, c = -1, d = -1;
  std::int32_t next = -1;     // statement after this one for RESUME NEXT (-1: the next index)
};

// A place a value can be stored in.
struct LValue {
  bool is_string = false;
  bool is_array = false;
  Ty ty = Ty::Sng;
  std::int32_t slot = 0;
  std::int32_t subs = 0, nsubs = 0;  // subscript expressions in Program::args
};

enum class PrintKind : std::uint8_t { Expr, Comma, Semicolon, Tab, Spc };
struct PrintItem {
  PrintKind kind;
  std::int32_t expr = -1;
};

struct UserFunction {
  std::string name;
  Ty ty = Ty::Sng;
  std::vector<LValue> params;
  std::int32_t body = -1;
  std::int32_t def_stmt = -1;  // -1: no DEF FN for it in the program
};

struct DataItem {
  std::string text;
  bool quoted = false;
  std::int32_t line = 0;
};

struct ProgramLine {
  std::int32_t number;
  std::int32_t first_stmt;
};

struct Program {
  std::vector<Node> nodes;
  std::vector<Stmt> stmts;
  std::vector<std::int32_t> args;       // argument lists, subscripts, jump tables
  std::vector<std::string> strings;     // string constants
  std::vector<LValue> lvalues;
  std::vector<PrintItem> print_items;
  std::vector<UserFunction> functions;
  std::vector<DataItem> data;
  std::vector<ProgramLine> lines;       // ascending

  // Names of slots (upper case with their type character), for FRE and tests.
  std::vector<std::string> num_names;   // "A!", "I%", "X#"
  std::vector<Ty> num_types;
  std::vector<std::string> str_names;   // "A$"
  std::vector<std::string> num_array_names;
  std::vector<Ty> num_array_types;
  std::vector<std::string> str_array_names;

  // Statement index of a line number, or -1.
  std::int32_t find_line(std::int32_t number) const;
  // First DATA item at or after a line number.
  std::int32_t data_index_for_line(std::int32_t number) const;
};

}  // namespace tola::tcode
