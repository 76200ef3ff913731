// The two ways of running a loaded program, and the fast paths that tell them apart.
//
// Paths::fast is the ordinary run: the loader rewrites common forms into cheaper ones
// (shortcuts.cpp, constant folding in expression_parser.cpp) and the statement loop
// takes its shortcuts (shared string bytes, comparisons made in place, array elements
// read in line). Paths::reference loads and runs the same text with every one of them
// off: each statement is kept and evaluated as it was parsed. Both must give the same
// output, errors and final variables; the differential tests run programs both ways
// and compare.
//
// The seam for a new fast path: give it a FastPath below (and its name in
// fast_path_names), take it only where the mode is Paths::fast (the loader sees
// Parser::fast(), the interpreter its Program's paths), and count it with
// PathCounts::met where it is taken, so that the tests can show that generated
// programs reach it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace tola::tcode {

enum class Paths : std::uint8_t { fast, reference };

enum class FastPath : std::uint8_t {
  // formed by the loader
  fold,            // an operation on constants computed once, at load time
  truth_reduce,    // c AND -1, c AND 0, c OR 0, c OR -1 of a truth value c reduced
  step_test_drop,  // the side of a FOR step test that a constant step rules out, dropped
  step_test,       // the step test with a step expression as one StepTest node
  append_str,      // S$=S$+X in place (AppendStr)
  prepend_str,     // S$=X+S$ in place (PrependStr)
  append_arr,      // A$(I)=A$(I)+X in place (AppendArr)
  add_const,       // I=I+c as one addition (AddConst)
  add_sng,         // S=S+X of a single-precision S (AddSng)
  for_tail,        // I=I+c:IF ... GOTO as one statement (ForTail)
  // taken by the statement loop
  share_str,       // A$=B$ shares B$'s bytes
  share_append,    // A$=B$+X shares B$'s bytes and adds X behind them
  if_compare,      // an IF's comparison made in place, without its -1/0 value
  element_inline,  // an element of a one-dimensional numeric array read in line
  subscript_add,   // a subscript I+c added in line
  // taken by the register code (register_code.h)
  register_code,   // an instruction of the register code (not a statement run by the loop)
  compare_branch,  // an IF's comparison and its jump as one instruction
  element_access,  // an array element read or stored by one instruction, its subscripts in slots
  block_copy,      // FOR v=a TO b:A(v)=B(v):NEXT as one block copy
  step_and_test,   // a compiled FOR's step and its test against the limit as one instruction
  multiply_add,    // X+Y*Z in single precision as one instruction
  compare_elements,  // IF A(I)<A(J), IF A(J)>A(J+1): both elements and the jump as one instruction
  single_move,     // LET X=Y of single variables: the value checked, not converted again
  floor_quotient,  // INT(X/Y) and X-INT(X/Y)*Y in single precision as one instruction
  step_difference, // a compiled FOR's step and its test against a limit N-I as one instruction
  add_element,     // S=S+A(I) in single precision as one instruction
  for_next,        // FOR and NEXT as instructions of the register code
  on_jump,         // ON k GOTO and ON k GOSUB as one instruction of the register code
  logic_jumps,     // a condition of NOT, AND and OR of comparisons as jumps, without truth values
  statement_loop,  // a statement the register code hands to the statement loop (not a fast path:
                   // what the register code does not do, counted)
  count
};

inline constexpr std::size_t fast_path_count = static_cast<std::size_t>(FastPath::count);

inline constexpr std::array<const char*, fast_path_count> fast_path_names = {
    "fold",      "truth_reduce", "step_test_drop", "step_test",  "append_str",
    "prepend_str", "append_arr", "add_const",      "add_sng",    "for_tail",
    "share_str", "share_append", "if_compare",     "element_inline", "subscript_add",
    "register_code", "compare_branch", "element_access", "block_copy", "step_and_test",
    "multiply_add", "compare_elements", "single_move",
    "floor_quotient", "step_difference", "add_element", "for_next", "on_jump", "logic_jumps", "statement_loop",
};

// How often each fast path was formed (by the loader) or met (while running).
struct PathCounts {
  std::array<std::uint64_t, fast_path_count> n{};
  void met(FastPath p) { ++n[static_cast<std::size_t>(p)]; }
  std::uint64_t operator[](FastPath p) const { return n[static_cast<std::size_t>(p)]; }
  PathCounts& operator+=(const PathCounts& o) {
    for (std::size_t i = 0; i < fast_path_count; ++i) n[i] += o.n[i];
    return *this;
  }
};

}  // namespace tola::tcode
