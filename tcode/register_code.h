// The register code: a program's statements compiled at load time into one flat run of
// instructions over a frame of numeric slots. The frame holds the program's numeric
// variables first (their slots as the parser gave them), then the constants, then the
// temporaries of expressions; every operand is a slot index or an instruction index.
// Each operation is typed from what the parser knows: an integer operation whose result
// leaves the 16-bit range gives the single-precision value there, as the tree evaluator
// does, so every slot holds exactly the value the tree evaluator would compute.
// Statements the register code does not do itself run as the statement loop runs them
// (RunStatement). The compiler is register_compiler.h with compile_control.cpp and
// compile_expressions.cpp, the run run_register_code.cpp.
#pragma once
#include <cstdint>
#include <vector>

#include "tcode/program.h"

namespace tola::tcode {

// The operations, one row each in register_code.def (operands and meaning beside them);
// a taken jump to an earlier instruction, GOSUB and RunStatement count towards the next
// look at the keyboard.
enum class Code : std::uint16_t {
#define CODE_yes(name) name, name##Back,
#define CODE_fl(name) name, name##Float,
#define CODE_both(name) name, name##Back, name##Float, name##FloatBack,
#define CODE_kf(name) name, name##Float,
#define CODE_no(name) name,
#define CODE(name, twin, target, store, c1, c2, c3) CODE_##twin(name)
#include "tcode/register_code.def"
#undef CODE
#undef CODE_yes
#undef CODE_fl
#undef CODE_both
#undef CODE_kf
#undef CODE_no
};

inline constexpr int code_count = static_cast<int>(Code::RunStatement) + 1;

// The ...Back twin of a jump code.
constexpr Code back_twin(Code c) { return static_cast<Code>(static_cast<int>(c) + 1); }

// What the table says of each code (its twin, if it has one, says the same).
enum class JumpField : std::uint8_t { none, a, d, to };
enum class Store : std::uint8_t { none, a, af, cf, move };
struct CodeInfo {
  bool twin;         // a jump that has a ...Back twin
  JumpField target;  // where a jump keeps its target beside `to`
  Store store;       // the number slot it stores, and whether its float is kept
  std::uint8_t to_float;  // of a code with a ...Float twin (not the twin): how far on it is
};
inline constexpr CodeInfo code_info[] = {
#define CODE_yes(name, target, store) {true, JumpField::target, Store::store, 0}, \
                                      {true, JumpField::target, Store::store, 0},
#define CODE_fl(name, target, store) {false, JumpField::target, Store::store, 1}, \
                                     {false, JumpField::target, Store::store, 0},
#define CODE_both(name, target, store) {true, JumpField::target, Store::store, 2}, \
                                       {true, JumpField::target, Store::store, 2}, \
                                       {true, JumpField::target, Store::af, 0}, {true, JumpField::target, Store::af, 0},
#define CODE_kf(name, target, store) {false, JumpField::target, Store::a, 1}, {false, JumpField::target, Store::af, 0},
#define CODE_no(name, target, store) {false, JumpField::target, Store::store, 0},
#define CODE(name, twin, target, store, c1, c2, c3) CODE_##twin(name, target, store)
#include "tcode/register_code.def"
#undef CODE
#undef CODE_yes
#undef CODE_fl
#undef CODE_both
#undef CODE_kf
#undef CODE_no
};
static_assert(sizeof code_info / sizeof code_info[0] == code_count);
constexpr const CodeInfo& info(Code c) { return code_info[static_cast<int>(c)]; }
constexpr bool is_jump(Code c) { return info(c).target != JumpField::none; }
// The ...Float twin of a code that has one (of a jump with a ...Back twin: the same way
// back or not).
constexpr Code float_twin(Code c) { return static_cast<Code>(static_cast<int>(c) + info(c).to_float); }

struct Instruction {
  const void* handler = nullptr;  // the label of code (threaded dispatch), set on the first run
  const Instruction* to = nullptr;  // a jump's target, set with the handler from target
  std::int32_t a = 0, b = 0, c = 0, d = 0;
  std::int32_t e = -1, g = -1;      // the offsets of two subscripts (LoadElement2Plus, StoreElement2Plus)
  std::int32_t target = -1;         // a jump's target instruction (its field a or d), or -1
  Code code = Code::RunStatement;
};

struct RegisterCode {
  std::vector<Instruction> code;
  std::vector<std::int32_t> statement_of;  // per instruction: the statement it belongs to
  std::vector<std::int32_t> node_of;       // per instruction: its expression node or LValue, or -1
  std::vector<std::int32_t> entry;         // per statement (and one past the last): its first instruction
  std::vector<double> constants;           // the values of slots first_constant...
  std::vector<std::int32_t> subscripts;    // the subscript slots of LoadElementN and StoreElementN
  std::vector<std::int32_t> on_entries;    // per entry of args: the first instruction of an ON's target, or -1
  struct CopyLoop {
    double start, limit;  // the loop's bounds as its variable holds them
    Ty type;              // of the loop's variable
  };
  std::vector<CopyLoop> copy_loops;        // of CopyLoop instructions: node_of is the index here
  std::int32_t first_constant = 0;
  std::int32_t frame_size = 0;             // variables, constants and temporaries
  bool ready = false;                      // handlers and jump targets set (on the first run)
  // Set on the first run where the dispatch is threaded (else null): the handler that
  // leaves the run at a statement's first instruction, put there for a pause under a hook.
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
