// The register code: a program's statements compiled at load time into one flat run of
// instructions over a frame of numeric slots. The frame holds the program's numeric
// variables first (their slots as the parser gave them), then the constants, then the
// temporaries of expressions; every operand is a slot index or an instruction index.
// Each operation is typed from what the parser knows: an integer operation whose result
// leaves the 16-bit range gives the single-precision value there, as the tree evaluator
// does, so every slot holds exactly the value the tree evaluator would compute.
// Statements the register code does not do itself run as the statement loop runs them
// (RunStatement). The compiler is compile_expressions.cpp, the run run_register_code.cpp.
#pragma once
#include <cstdint>
#include <vector>

#include "tcode/program.h"

namespace tola::tcode {

// Operations. f[x] is frame slot x; "go to a" names an instruction index; a taken jump
// to an earlier instruction, GOSUB and RunStatement count towards the next look at the
// keyboard. Errors are those of the tree evaluator for the same operation.
enum class Code : std::uint16_t {
  // ---- moves and the conversions of a store
  Move,               // a b       f[a] := f[b]
  ToSingle,           // a b       f[a] := single(f[b]); error 6 past the single range (an element's store)
  ToSingleChecked,    // a b       the same, and error 6 for a value that is no number (LET)
  ToInteger,          // a b       f[a] := f[b] rounded to a 16-bit integer; error 6 past it
  MoveChecked,        // a b       f[a] := f[b] of a single-precision variable b, which holds a
                      //           single value, or no number (FOR, READ): error 6 for that (LET)
  // ---- arithmetic: Integer results past 16 bits are the single-precision value
  AddInteger,         // a b c     f[a] := f[b] + f[c]
  AddSingle,          // a b c
  AddDouble,          // a b c
  SubtractInteger,    // a b c     f[a] := f[b] - f[c]
  SubtractSingle,     // a b c
  SubtractDouble,     // a b c
  MultiplyInteger,    // a b c     f[a] := f[b] * f[c]
  MultiplySingle,     // a b c
  MultiplyDouble,     // a b c
  DivideSingle,       // a b c     f[a] := f[b] / f[c]; error 11 when f[c] is 0
  DivideDouble,       // a b c
  NegateInteger,      // a b       f[a] := -f[b]
  NegateSingle,       // a b
  NegateDouble,       // a b
  IntegerDivide,      // a b c     f[a] := f[b] \ f[c] on 16-bit integers
  Modulo,             // a b c     f[a] := f[b] MOD f[c] on 16-bit integers
  PowerSingle,        // a b c     f[a] := f[b] ^ f[c]
  PowerDouble,        // a b c
  AddConstantInteger, // a b       f[a] := f[a] + f[b] into an integer variable; error 6 past 16 bits
  AddConstantSingle,  // a b       f[a] := f[a] + f[b] (single) of a single variable and a constant
  MultiplyAddSingle,  // a b c d   f[a] := f[b] + f[c] * f[d], the product finished (single) first
  AddElementSingle,   // a b c     f[a] := f[a] + numeric array b at f[c] (S=S+A(I)); node(i) is the
                      //           element, taken by the tree evaluator as LoadElement does
  FloorQuotient,      // a b c     f[a] := INT(f[b] / f[c]), the quotient single; error 11 when f[c] is 0
  RemainderSingle,    // a b c     f[a] := f[b] - INT(f[b] / f[c]) * f[c], each step single
  // ---- comparisons and logic: truth values are -1 and 0
  Equal,              // a b c     f[a] := f[b] = f[c]
  NotEqual,           // a b c     f[a] := f[b] <> f[c]
  Less,               // a b c     f[a] := f[b] < f[c]
  LessEqual,          // a b c     f[a] := f[b] <= f[c]
  Greater,            // a b c     f[a] := f[b] > f[c]
  GreaterEqual,       // a b c     f[a] := f[b] >= f[c]
  StepTest,           // a b c d   f[a] := f[d] >= 0 ? f[b] <= f[c] : f[b] >= f[c] (a FOR's test)
  Not,                // a b       f[a] := NOT f[b] (16-bit)
  And,                // a b c     f[a] := f[b] AND f[c] (16-bit)
  Or,                 // a b c
  Xor,                // a b c
  Eqv,                // a b c
  Imp,                // a b c
  // ---- built-in functions done here
  Floor,              // a b       f[a] := INT(f[b])
  AbsoluteInteger,    // a b       f[a] := ABS(f[b]) (ABS(-32768) is single)
  Absolute,           // a b       f[a] := ABS(f[b]) of a single or double
  Length,             // a b       f[a] := LEN of string variable b
  Evaluate,           // a b       f[a] := the value of expression node b, by the tree evaluator
  // ---- array elements; node(i) is the ArrNum node, lvalue(i) the LValue, of instruction i,
  //      taken by the tree evaluator when the array has not the dimensions written
  LoadElement,        // a b c     f[a] := numeric array b at f[c]
  LoadElementPlus,    // a b c d   f[a] := numeric array b at f[c] + f[d] (single precision sum)
  LoadElement2,       // a b c d   f[a] := numeric array b at f[c], f[d]
  StoreElement,       // a b c     numeric array a at f[b] := f[c]
  StoreElementPlus,   // a b c d   numeric array a at f[b] + f[c] := f[d] (single precision sum)
  StoreElement2,      // a b c d   numeric array a at f[b], f[c] := f[d]
  // ---- jumps; each that may go back to an earlier instruction comes with its ...Back
  //      twin right after it, which the compiler takes when the target is not ahead: only
  //      the twin counts towards the look at the keyboard
  Jump,               // a         go to a
  JumpBack,
  IfZero,             // a b       go to a when f[b] = 0
  IfZeroBack,
  IfNotZero,          // a b       go to a when f[b] <> 0
  IfNotZeroBack,
  IfEqual,            // a b c     go to a when f[b] = f[c]
  IfEqualBack,
  IfNotEqual,         // a b c     go to a when f[b] <> f[c]
  IfNotEqualBack,
  IfLess,             // a b c     go to a when f[b] < f[c]
  IfLessBack,
  IfLessEqual,        // a b c     go to a when f[b] <= f[c]
  IfLessEqualBack,
  IfGreater,          // a b c     go to a when f[b] > f[c]
  IfGreaterBack,
  IfGreaterEqual,     // a b c     go to a when f[b] >= f[c]
  IfGreaterEqualBack,
  UnlessLess,         // a b c     go to a unless f[b] < f[c] (so also when one is no number)
  UnlessLessBack,
  UnlessLessEqual,    // a b c     go to a unless f[b] <= f[c]
  UnlessLessEqualBack,
  UnlessGreater,      // a b c     go to a unless f[b] > f[c]
  UnlessGreaterBack,
  UnlessGreaterEqual, // a b c     go to a unless f[b] >= f[c]
  UnlessGreaterEqualBack,
  // compare-and-branch on elements of one-dimensional numeric arrays, to target; x is
  // array a at f[b], y array c at f[d] (the Plus forms: array a at f[c] + f[d], the sum in
  // single precision); node(i) is the comparison, its sides taken by the tree evaluator
  // when an array has not one dimension
  IfLessElements,            // a b c d   go to target when x < y
  IfLessElementsBack,
  IfGreaterElements,         // a b c d   when x > y
  IfGreaterElementsBack,
  UnlessLessElements,        // a b c d   unless x < y
  UnlessLessElementsBack,
  UnlessGreaterElements,     // a b c d   unless x > y
  UnlessGreaterElementsBack,
  IfLessElementsPlus,        // a b c d   the same four with y of the Plus form
  IfLessElementsPlusBack,
  IfGreaterElementsPlus,
  IfGreaterElementsPlusBack,
  UnlessLessElementsPlus,
  UnlessLessElementsPlusBack,
  UnlessGreaterElementsPlus,
  UnlessGreaterElementsPlusBack,
  StepLessEqual,      // a b c d   f[a] := f[a] + f[b] (single); go to d when f[a] <= f[c], else
                      //           past the next instruction (the IF of the FOR's test, kept
                      //           for RESUME NEXT after an error in the addition)
  StepLessEqualBack,
  StepGreaterEqual,   // a b c d   the same with f[a] >= f[c] (a negative step)
  StepGreaterEqualBack,
  StepLessEqualDifference,     // a b c d   f[a] := f[a] + f[b] (single); go to target when
                               //           f[a] <= f[c] - f[d] (single, the limit an error of the
                               //           IF's), else past the IF's own two instructions after it
  StepLessEqualDifferenceBack,
  StepGreaterEqualDifference,  // a b c d   the same with f[a] >= f[c] - f[d]
  StepGreaterEqualDifferenceBack,
  Gosub,              // a b       push the return to statement b, go to a
  Return,             //           pop the return and go back to its instruction
  ForOpen,            // a b c d   FOR of numeric slot a of Ty d, its start stored in f[a] and its
                      //           limit f[b] and step f[c] converted: opens the loop, or goes to
                      //           target (past its NEXT) when it would not run once
  Next,               // a         NEXT of slot a (-1: the innermost loop): steps it and goes back
                      //           to its body while it is within the limit
  OnJump,             // a b c d   ON f[a] GOTO (d = 0) or GOSUB (d = 1): the k-th of the c
                      //           statements args[b..b+c); k not in 1..c goes on after it
  // ---- whole loops
  CopyLoop,           // a b c d   the loop FOR v=start TO limit:A(v)=B(v):NEXT of statement
                      //           statement_of as one block copy: numeric array a from array
                      //           b, v in slot c, go to instruction d after it; where the
                      //           copy is not plain (an array not dimensioned so, a conversion)
                      //           it goes on with the next instruction, the loop as written
  // ---- everything else
  RunStatement,       // a         statement a, run as the statement loop runs it
};

inline constexpr int code_count = static_cast<int>(Code::RunStatement) + 1;

// The ...Back twin of a jump code.
constexpr Code back_twin(Code c) { return static_cast<Code>(static_cast<int>(c) + 1); }

struct Instruction {
  const void* handler = nullptr;  // the label of code (threaded dispatch), set on the first run
  const Instruction* to = nullptr;  // a jump's target, set with the handler from target
  std::int32_t a = 0, b = 0, c = 0, d = 0;
  std::int32_t target = -1;         // a jump's target instruction (its field a or d), or -1
  Code code = Code::RunStatement;
};

struct RegisterCode {
  std::vector<Instruction> code;
  std::vector<std::int32_t> statement_of;  // per instruction: the statement it belongs to
  std::vector<std::int32_t> node_of;       // per instruction: its expression node or LValue, or -1
  std::vector<std::int32_t> entry;         // per statement (and one past the last): its first instruction
  std::vector<double> constants;           // the values of slots first_constant...
  struct CopyLoop {
    double start, limit;  // the loop's bounds as its variable holds them
    Ty type;              // of the loop's variable
  };
  std::vector<CopyLoop> copy_loops;        // of CopyLoop instructions: node_of is the index here
  std::int32_t first_constant = 0;
  std::int32_t frame_size = 0;             // variables, constants and temporaries
  bool ready = false;                      // handlers and jump targets set (on the first run)
  // Set on the first run where the dispatch is threaded (else null): the handler of every
  // code, in the order of Code; that of the counted run; and the one that leaves the run
  // at a statement's first instruction, put there for a pause under a hook.
  const void* const* handlers = nullptr;
  const void* counted_handler = nullptr;
  const void* pause_handler = nullptr;
};

// The statements a jump may reach, per statement (and one past the last): the first of
// every line, each statement's next (where RESUME NEXT goes), the targets of GOTO, GOSUB,
// RETURN n, ON ERROR, RESUME n, IF, WHILE, WEND, ON GOTO and ON GOSUB, the statement past
// a FOR's NEXT and the return of every GOSUB. With for_bodies also the statement after a
// FOR, where its NEXT goes back to (a whole FOR loop taken as one block leaves it out).
std::vector<bool> jump_targets(const Program& p, bool for_bodies);

// Whether the run of the register code can stop at a statement for a hook (its dispatch
// threaded, its handlers swapped; run_register_code.cpp).
bool register_code_can_pause();

// Compiles the statements of p; every slot of a numeric variable of p keeps its index.
RegisterCode compile_register_code(const Program& p);

}  // namespace tola::tcode
