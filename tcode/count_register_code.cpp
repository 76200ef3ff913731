// What a counted run of the register code counts (Options::counts: the tests and the
// differential net): the fast paths of each instruction, from the table, and a check that
// every float a single operation's ...Float form reads is its slot's value.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tcode/interpreter.h"

namespace tola::tcode {

namespace {

// The names of the table's counter column: the fast paths, and none.
namespace counted_paths {
using enum FastPath;
inline constexpr FastPath none = FastPath::count;
}  // namespace counted_paths

std::uint64_t bits_of(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

}  // namespace

// With Options::counts: the fast paths instruction i stands for. The first instruction
// of a statement counts the statement's own (a ForTail, an IF's comparison, ...).
void Interpreter::count_instruction(std::ptrdiff_t i) {
  const RegisterCode& rc = register_code_;
  const Instruction& in = rc.code[static_cast<std::size_t>(i)];
  if (in.code == Code::RunStatement) {  // the statement loop counts its own paths
    counts_->met(FastPath::statement_loop);
    return;
  }
  // where runs are counted (the tests, the differential net), every float a single
  // operation reads is checked to be its slot's value: a store that left it behind ends
  // the run at once
  auto check_float = [&](std::int32_t slot) {
    const double v = nums_[static_cast<std::size_t>(slot)];
    const float x = singles_[static_cast<std::size_t>(slot)];
    if (std::isnan(v) ? std::isnan(x) : bits_of(static_cast<double>(x)) == bits_of(v)) return;
    std::fprintf(stderr, "tcode: the float of slot %d is not its value at instruction %td\n", slot, i);
    std::abort();
  };
  switch (in.code) {
    case Code::MultiplyAddSingleFloat:
      check_float(in.d);
      [[fallthrough]];
    case Code::AddSingleFloat: case Code::SubtractSingleFloat: case Code::MultiplySingleFloat:
    case Code::DivideSingleFloat:
      check_float(in.b);
      check_float(in.c);
      counts_->met(FastPath::single_floats);
      break;
    default:
      break;
  }
  const std::int32_t s = rc.statement_of[static_cast<std::size_t>(i)];
  if (rc.entry[s] == i) count_statement(prog_->stmts[s]);
  counts_->met(FastPath::register_code);
  // the fast paths of each code, from the table ("none": FastPath::count, not counted)
  struct Counted {
    FastPath paths[3];
  };
  static constexpr Counted counted[] = {
#define CODE_PATH(p) counted_paths::p
#define CODE_yes(c1, c2, c3) {{CODE_PATH(c1), CODE_PATH(c2), CODE_PATH(c3)}}, {{CODE_PATH(c1), CODE_PATH(c2), CODE_PATH(c3)}},
#define CODE_fl(c1, c2, c3) CODE_yes(c1, c2, c3)
#define CODE_both(c1, c2, c3) CODE_yes(c1, c2, c3) CODE_yes(c1, c2, c3)
#define CODE_kf(c1, c2, c3) CODE_yes(c1, c2, c3)
#define CODE_no(c1, c2, c3) {{CODE_PATH(c1), CODE_PATH(c2), CODE_PATH(c3)}},
#define CODE(name, twin, target, store, c1, c2, c3) CODE_##twin(c1, c2, c3)
#include "tcode/register_code.def"
#undef CODE
#undef CODE_yes
#undef CODE_fl
#undef CODE_both
#undef CODE_kf
#undef CODE_no
#undef CODE_PATH
  };
  static_assert(sizeof counted / sizeof counted[0] == code_count);
  for (const FastPath p : counted[static_cast<int>(in.code)].paths)
    if (p != FastPath::count) counts_->met(p);
  // the jumps of a condition of NOT, AND and OR name the condition
  const CodeInfo& c = info(in.code);
  if (c.target == JumpField::a && c.twin && rc.node_of[static_cast<std::size_t>(i)] >= 0)
    counts_->met(FastPath::logic_jumps);
}

}  // namespace tola::tcode
