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
// The seam for a new fast path: give it a row in TCODE_FAST_PATHS below, take it only
// where the mode is Paths::fast (the loader sees Parser::fast(), the interpreter its
// Program's paths), and count it with PathCounts::met where it is taken, so that the
// tests can show that generated programs reach it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace tola::tcode {

enum class Paths : std::uint8_t { fast, reference };

// Every fast path, once: its name (the enum and the text of the counts) and what it is.
#define TCODE_FAST_PATHS(X) \
  /* formed by the loader */ \
  X(fold) /* an operation on constants computed once, at load time */ \
  X(truth_reduce) /* c AND -1, c AND 0, c OR 0, c OR -1 of a truth value c reduced */ \
  X(step_test_drop) /* the side of a FOR step test that a constant step rules out, dropped */ \
  X(step_test) /* the step test with a step expression as one StepTest node */ \
  X(append_str) /* S$=S$+X in place (AppendStr) */ \
  X(prepend_str) /* S$=X+S$ in place (PrependStr) */ \
  X(append_arr) /* A$(I)=A$(I)+X in place (AppendArr) */ \
  X(add_const) /* I=I+c as one addition (AddConst) */ \
  X(add_sng) /* S=S+X of a single-precision S (AddSng) */ \
  X(for_tail) /* I=I+c:IF ... GOTO as one statement (ForTail) */ \
  /* taken by the statement loop */ \
  X(share_str) /* A$=B$ shares B$'s bytes */ \
  X(share_append) /* A$=B$+X shares B$'s bytes and adds X behind them */ \
  X(if_compare) /* an IF's comparison made in place, without its -1/0 value */ \
  X(element_inline) /* an element of a one-dimensional numeric array read in line */ \
  X(subscript_add) /* a subscript I+c added in line */ \
  /* taken by the register code (register_code.h) */ \
  X(register_code) /* an instruction of the register code (not a statement run by the loop) */ \
  X(compare_branch) /* an IF's comparison and its jump as one instruction */ \
  X(element_access) /* an array element read or stored by one instruction, its subscripts in slots */ \
  X(block_copy) /* FOR v=a TO b:A(v)=B(v):NEXT as one block copy */ \
  X(step_and_test) /* a compiled FOR's step and its test against the limit as one instruction */ \
  X(multiply_add) /* X+Y*Z in single precision as one instruction */ \
  X(compare_elements) /* IF A(I)<A(J), IF A(J)>A(J+1): both elements and the jump as one instruction */ \
  X(single_move) /* LET X=Y of single variables: the value checked, not converted again */ \
  X(floor_quotient) /* INT(X/Y) and X-INT(X/Y)*Y in single precision as one instruction */ \
  X(step_difference) /* a compiled FOR's step and its test against a limit N-I as one instruction */ \
  X(add_element) /* S=S+A(I) in single precision as one instruction */ \
  X(for_next) /* FOR and NEXT as instructions of the register code */ \
  X(on_jump) /* ON k GOTO and ON k GOSUB as one instruction of the register code */ \
  X(logic_jumps) /* a condition of NOT, AND and OR of comparisons as jumps, without truth values */ \
  X(element_ranks) /* an element of any rank read or stored by one instruction, its subscripts in slots */ \
  X(constant_divisor) /* X \ c and X MOD c of a constant c by a multiplication, without a division */ \
  X(single_floats) /* a single operation on its operands' floats, with no conversion */ \
  X(statement_loop) /* a statement the register code hands to the statement loop (no fast path: */ \
                    /* what the register code does not do, counted) */

enum class FastPath : std::uint8_t {
#define TCODE_FAST_PATH_NAME(name) name,
  TCODE_FAST_PATHS(TCODE_FAST_PATH_NAME)
#undef TCODE_FAST_PATH_NAME
  count
};

inline constexpr std::size_t fast_path_count = static_cast<std::size_t>(FastPath::count);

inline constexpr std::array<const char*, fast_path_count> fast_path_names = {
#define TCODE_FAST_PATH_TEXT(name) #name,
    TCODE_FAST_PATHS(TCODE_FAST_PATH_TEXT)
#undef TCODE_FAST_PATH_TEXT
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
