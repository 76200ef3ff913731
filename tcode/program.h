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
#include "tcode/paths.h"

namespace tola::tcode {

// Expression nodes. Every node lives in Program::nodes and names its children by their
// index there; lists (arguments, subscripts) are runs in Program::args: "args[a..a+b)".
// Operands of each operation (ty is the node's result type: Str, or Int/Sng/Dbl):
enum class Op : std::uint8_t {
  ConstNum,  // num           the constant num
  ConstStr,  // a             strings[a]
  VarNum,    // a             the numeric scalar in slot a
  VarStr,    // a             the string scalar in slot a
  ArrNum,    // a b c         numeric array c, element at the subscripts args[a..a+b)
  ArrStr,    // a b c         string array c, element at the subscripts args[a..a+b)
  Neg,       // a             -a
  Add, Sub, Mul, Div, IDiv, Mod, Pow,  // a b   a op b (IDiv is "\")
  Eq, Ne, Lt, Le, Gt, Ge,              // a b   numeric comparisons: -1 true, 0 false
  SEq, SNe, SLt, SLe, SGt, SGe,        // a b   string comparisons: -1 true, 0 false
  Not,       // a             NOT a (16-bit integer)
  And, Or, Xor, Eqv, Imp,              // a b   bitwise on 16-bit integers
  Concat,    // a b           a + b of two strings
  Builtin,   // fn a b c      built-in fn, arguments args[a..a+b); c = 1 when one was written "#n"
  UserFn,    // a b c         user function functions[c], arguments args[a..a+b)
  StepTest,  // a b c         the step test of a compiled FOR, (a<=b AND c>=0) OR (a>=b AND c<0),
             //               each of a, b, c evaluated once, in that order
  Mismatch,  //               an operand of the wrong kind: error 13 when evaluated
};

struct Node {
  Op op;
  Ty ty;          // Str for string-valued nodes; a numeric type otherwise
  Fn fn = Fn::Abs;
  std::int32_t a = 0, b = 0;  // as the table of Op says
  std::int32_t c = 0;
  double num = 0;             // constant value
};

// Statements. Operands a, b, c, d and flag of each operation; "-1" in a field means
// "not written" (no channel, no STEP, ...). Targets are statement indices resolved at
// load time (-1: the line number does not exist, error 8 when the jump is taken);
// "(fix-up)" marks fields the loader fills after every line is parsed. Runs of
// statement data: "items c,d" = print_items[c..c+d), "lvalues c,d" = lvalues[c..c+d),
// "args c,d" = args[c..c+d).
//
// To add a statement: a line here, a parser in statement_parser.cpp (its keyword in the
// table of lexer.cpp if it is new), and a do_ function called from the statement loop
// in interpreter.cpp.
enum class SOp : std::uint8_t {
  Nop,          //                  nothing (DEFINT, WIDTH, KEY, TRON, ...)
  SyntaxError,  //                  error 2: the rest of the line could not be parsed
  LetSng,       // a b              numeric slot a := single(expr b)
  LetDbl,       // a b              numeric slot a := double(expr b)
  LetInt,       // a b              numeric slot a := integer(expr b)
  LetStr,       // a b              string slot a := expr b
  AppendStr,    // a b              string slot a += expr b (S$=S$+X in place)
  PrependStr,   // a b              string slot a := expr b + slot a (S$=X+S$ in place)
  LetArr,       // a b              array element lvalues[a] := expr b
  AppendArr,    // a b              string element lvalues[a] += expr b (A$(I)=A$(I)+X in place)
  AddConst,     // flag a b c       numeric slot a (of Ty flag) := expr b, which is slot a + the
                //                  constant node c (I=I+1)
  AddSng,       // a b              single-precision slot a := slot a + expr b (S=S+X)
  ForTail,      // flag a b c d     AddConst of flag a c, then the IF that follows it: when expr b
                //                  is not 0 jump to target d, else go on after that IF
  MidAssign,    // a b c            MID$(lvalues[a], args[b], args[b+1] or -1) = expr c
  Goto,         // a                jump to target a
  Gosub,        // a                push the return, jump to target a
  Return,       //                  pop the return and jump back
  ReturnTo,     // a                RETURN n: pop the return, jump to target a
  IfFalse,      // a b next         when expr a is 0 jump to target b
  IfTrue,       // a b next         when expr a is not 0 jump to target b
  OnGoto,       // a c d            ON a GOTO: the a-th of the targets args c,d
  OnGosub,      // a c d            ON a GOSUB: the a-th of the targets args c,d
  For,          // flag a b c d     FOR: flag = Ty of numeric slot a, start expr b,
                //                  limit args[c], step args[c+1] or -1,
                //                  d = the statement after its NEXT (fix-up; -1 none)
  Next,         // a                NEXT of numeric slot a, or of the innermost FOR (-1)
  While,        // a b              WHILE expr a; b = the statement after its WEND (fix-up)
  Wend,         // a                jump back to its WHILE, statement a (fix-up; -1 none)
  End,          // flag             end the program; flag 1: the end after the last line
  Stop,         //                  end the program with "Interrotto in" the line
  System,       //                  end the program
  Print,        // a b c d          PRINT [#a,] [USING b;] items c,d
  Input,        // flag a b c d     INPUT [#a,] ["prompt" strings[b] ;|,] lvalues c,d;
                //                  flag & 1: ";" after INPUT (no effect here), flag & 2: ","
                //                  after the prompt (no "? ")
  LineInput,    // a b c            LINE INPUT [#a,] [strings[b];] lvalues[c] (d = 1)
  Write,        // a c d            WRITE [#a,] items c,d
  Read,         // c d              READ lvalues c,d
  Restore,      // flag a b         a = the DATA item to read next (fix-up; -1: line b does not
                //                  exist, error 8); flag 1: a line
                //                  number b was written
  Data,         //                  nothing at run time (the items are in Program::data)
  Dim,          // c d              DIM lvalues c,d (arrays; subscripts are the bounds)
  Erase,        // c d              ERASE the arrays args c,d: 2 * slot, + 1 for a string array
  Clear,        //                  close the files, clear variables and stacks
  DefFn,        // a                functions[a] is defined from here on
  DefSeg,       // a                DEF SEG = expr a (-1: the program's own segment)
  OnError,      // a                error handler at target a; a = -2: ON ERROR GOTO 0
  Resume,       // flag a           flag 0: RESUME, 1: RESUME NEXT, 2: RESUME to target a
  RaiseError,   // a                ERROR expr a
  Open,         // flag a b c d     OPEN: mode expr a ("I", "O", ...) or, when -1, the mode
                //                  letter flag; channel b, file name c, record length d or -1
  Close,        // c d              CLOSE the channels args c,d (d = 0: all)
  Field,        // a c d            FIELD #a, d pairs args[c+2i] width AS lvalues[args[c+2i+1]]
  LSet,         // a b              LSET lvalues[a] = expr b
  RSet,         // a b              RSET lvalues[a] = expr b
  Put,          // a b              PUT #a [, record b or -1]
  Get,          // a b              GET #a [, record b or -1]
  Kill,         // a                KILL expr a (a pattern)
  Name,         // a b              NAME expr a AS expr b
  Swap,         // a b              SWAP lvalues[a], lvalues[b]
  Randomize,    // a                RANDOMIZE expr a (-1: ask for the seed)
  Cls,          //                  clear the screen
  Locate,       // c d              LOCATE with the arguments args c,d (-1: left out)
  Color,        // c d              COLOR with the arguments args c,d (-1: left out)
  Beep,         //                  the bell
  Poke,         // a b              POKE address a, value b
  Call,         //                  CALL: error 5 (no machine code)
  Chain,        // a                CHAIN to the program file expr a
};

struct Stmt {
  SOp op;
  std::uint8_t flag = 0;      // as the table of SOp says
  std::int32_t line = 0;      // line number, for ERL and messages
  std::int32_t a = -1, b = -1, c = -1, d = -1;  // as the table of SOp says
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
  bool reads_cursor = false;            // POS or CSRLIN appear in the program
  Paths paths = Paths::fast;            // how it was loaded, and so how it runs (paths.h)
  PathCounts formed;                    // the fast paths the loader formed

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
