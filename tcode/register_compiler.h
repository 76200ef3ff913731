// The compiler of the register code, shared by the files that hold its parts:
// compile_expressions.cpp (numbers, elements and their stores) and compile_control.cpp
// (statements, conditions and jumps). Every member is the state of one compilation.
#pragma once
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tcode/register_code.h"

namespace tola::tcode::register_compiler {

inline bool is_numeric_comparison(Op op) { return op >= Op::Eq && op <= Op::Ge; }

// Operations whose result is a finished number: a 16-bit integer or a single or double
// value that is finite (the tree evaluator raises an error for any other).
inline bool finished_arithmetic(Op op) {
  switch (op) {
    case Op::Neg: case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::IDiv: case Op::Mod:
    case Op::Pow: case Op::Not: case Op::And: case Op::Or: case Op::Xor: case Op::Eqv: case Op::Imp:
    case Op::StepTest:
      return true;
    default:
      return is_numeric_comparison(op);
  }
}

class Compiler {
 public:
  explicit Compiler(const Program& p) : P(p) {}

  RegisterCode compile();

 private:
  std::int32_t here() const { return static_cast<std::int32_t>(R.code.size()); }

  // The first instruction of each target of every ON GOTO and ON GOSUB, beside its
  // statement in args (-1 for a line that does not exist), so the jump reads it at once.
  void on_entries();

  std::int32_t emit(Code code, std::int32_t a = 0, std::int32_t b = 0, std::int32_t c = 0, std::int32_t d = 0,
                    std::int32_t node = -1) {
    Instruction i;
    i.code = code;
    i.a = a;
    i.b = b;
    i.c = c;
    i.d = d;
    R.code.push_back(i);
    R.statement_of.push_back(statement);
    R.node_of.push_back(node);
    return here() - 1;
  }

  // A jump to the first instruction of statement target.
  void emit_jump(Code code, std::int32_t target, std::int32_t b = 0, std::int32_t c = 0) {
    jumps.emplace_back(emit(code, 0, b, c), target);
  }

  // The jump at instruction goes to instruction to, kept where the table of its code says;
  // the ...Back twin where to is not ahead.
  void resolve(std::int32_t instruction, std::int32_t to) {
    Instruction& i = R.code[static_cast<std::size_t>(instruction)];
    const CodeInfo& c = info(i.code);
    if (c.target == JumpField::none) throw std::logic_error("a jump recorded for an instruction that does not jump");
    i.target = to;
    if (c.target == JumpField::a) i.a = to;
    if (c.target == JumpField::d) i.d = to;
    if (c.twin && to <= instruction) i.code = back_twin(i.code);
  }

  std::int32_t constant_slot(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    auto [it, added] = constant_slots.try_emplace(bits, R.first_constant + static_cast<std::int32_t>(R.constants.size()));
    if (added) R.constants.push_back(v);
    return it->second;
  }

  // The value a store into type t makes of the constant c, where the store raises no error.
  static bool stored_constant(double c, Ty t, double& v);

  std::int32_t temporary() {
    const std::int32_t t = first_temporary + temporaries++;
    if (temporaries > most_temporaries) most_temporaries = temporaries;
    return t;
  }

  // The type a numeric node's value has when it runs, where it is known at load time:
  // the parser types a built-in function's node single whatever it returns (CDBL,
  // VAL), so the type is worked out again here; unknown for those it cannot tell. An
  // integer operation's value may have become single by overflow: its value is the
  // same either way, which is all the instructions use.
  static constexpr Ty unknown = Ty::Str;
  Ty type_of(std::int32_t n);

  // A subscript the element instructions take as it is: a variable or a constant.
  bool leaf(std::int32_t n) const { return P.nodes[n].op == Op::VarNum || P.nodes[n].op == Op::ConstNum; }

  // Whether nodes m and n are the same variable or the same constant.
  bool same_leaf(std::int32_t m, std::int32_t n) const {
    const Node& x = P.nodes[m];
    const Node& y = P.nodes[n];
    if (x.op != y.op || x.ty != y.ty) return false;
    if (x.op == Op::VarNum) return x.a == y.a;
    return x.op == Op::ConstNum && std::memcmp(&x.num, &y.num, sizeof x.num) == 0;
  }

  // I+c in single precision (A(J+1)): the element instructions that add it themselves.
  bool plus_constant(std::int32_t n) const {
    const Node& nd = P.nodes[n];
    return nd.op == Op::Add && P.nodes[nd.a].op == Op::VarNum && P.nodes[nd.b].op == Op::ConstNum &&
           wider(P.nodes[nd.a].ty, P.nodes[nd.b].ty) == Ty::Sng;
  }

  // A subscript the element instructions add themselves: I+c, c+I or I-c of an integer or
  // single variable I and a constant (the sum is exact as x + (-c)); slot is I's, offset
  // the constant's (-1: n is a leaf, taken as it is).
  bool subscript_sum(std::int32_t n, std::int32_t& slot, std::int32_t& offset);

  // The subscripts args[subs..subs+n) of an element of any rank, where each is a variable
  // or a constant: their slots put in the code's list of subscripts, and where they begin
  // there; -1 for any other.
  std::int32_t subscript_slots(std::int32_t subs, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
      if (!leaf(P.args[static_cast<std::size_t>(subs + i)])) return -1;
    const auto first = static_cast<std::int32_t>(R.subscripts.size());
    for (std::int32_t i = 0; i < n; ++i) R.subscripts.push_back(value(P.args[static_cast<std::size_t>(subs + i)]));
    return first;
  }

  // The instruction that computes a node, its operands' code emitted already: its code
  // and its operands b, c, d (e, g: the offsets of two subscripts).
  struct Emitted {
    Code code;
    std::int32_t b = 0, c = 0, d = 0, e = -1, g = -1;
  };

  // The slot holding the value of numeric node n once the code emitted here has run;
  // into, when not -1, is where the caller wants a computed value. A node of a shape that
  // a superinstruction takes becomes that; any other its own operation.
  std::int32_t value(std::int32_t n, std::int32_t into = -1);

  // The quotient node of INT(X/Y) with a single quotient, or null.
  const Node* floor_of_quotient(std::int32_t k);

  // INT(X/Y) in single precision: FloorQuotient.
  std::optional<Emitted> floor_quotient(std::int32_t n);

  // X-INT(X/Y)*Y of leaves X and Y in single precision: RemainderSingle.
  std::optional<Emitted> remainder(std::int32_t n);

  // X \ c and X MOD c of a constant c that rounds to a 16-bit integer of at least 2 either
  // way: IntegerDivideConstant, ModuloConstant (the divisor and its multiplier in c, d).
  std::optional<Emitted> constant_divisor(std::int32_t n);

  // X+Y*Z in single precision, and Y*Z+c of a leaf c (read after the product either way):
  // MultiplyAddSingle.
  std::optional<Emitted> multiply_add(std::int32_t n);

  // The operation of node n itself, on its operands' values; the tree evaluator's value
  // (Evaluate) for a node it has no instruction for.
  Emitted operation(std::int32_t n);

  // Whether storing the value of node n converted to t leaves it as it is, whatever it is.
  bool kept_by_store(std::int32_t n, Ty t);

  // variable := expression n, converted as the statement of type t does.
  void assign(std::int32_t variable, std::int32_t n, Ty t);

  // numeric array element lvalues[lv] := expression n: the value first, then the element.
  bool assign_element(std::int32_t lv, std::int32_t n);

  // Whether node n is a truth value, -1 or 0, whatever its operands hold.
  bool truth_valued(std::int32_t n) const {
    const Op op = P.nodes[n].op;
    return (op >= Op::Eq && op <= Op::SGe) || op == Op::StepTest || logical(n);
  }
  // NOT, AND and OR of truth values: their truth is that of the logic, so a condition of
  // them becomes jumps, each operand still evaluated, in order, before the first jump.
  bool logical(std::int32_t n) const {
    const Node& nd = P.nodes[n];
    if (nd.op == Op::Not) return truth_valued(nd.a);
    return (nd.op == Op::And || nd.op == Op::Or) && truth_valued(nd.a) && truth_valued(nd.b);
  }

  // Where a jump of a condition goes: a statement, or a label of the code being compiled.
  struct Target {
    std::int32_t statement = -1, label = -1;
  };
  struct Test {
    std::int32_t x, y;  // a numeric comparison's operands, or the slot of a truth value and -1
  };

  // The operands of every comparison of the logical condition n (and the value of any
  // other truth value in it), in the order the tree evaluator takes them.
  void evaluate_tests(std::int32_t n, std::vector<Test>& tests);

  // Jumps to target when the truth of the logical condition n is when_true, else goes on
  // after them; its tests are tests[next...], evaluated already.
  void condition_jumps(std::int32_t n, bool when_true, Target target, const std::vector<Test>& tests,
                       std::size_t& next);

  // The jump on a numeric comparison op when it holds (when_true) or when it does not.
  static Code comparison_jump(Op op, bool when_true);

  std::int32_t new_label() {
    label_at.push_back(-1);
    return static_cast<std::int32_t>(label_at.size() - 1);
  }
  void place_label(std::int32_t label) { label_at[static_cast<std::size_t>(label)] = here(); }
  // A jump of a logical condition, its node the condition (so counted as one).
  void jump_to(Code code, Target t, std::int32_t b, std::int32_t c) {
    const std::int32_t i = emit(code, 0, b, c, 0, logical_condition);
    if (t.statement >= 0) jumps.emplace_back(i, t.statement);
    else label_jumps.emplace_back(i, t.label);
  }

  // A jump to target when the truth of n is when_true; n as IF tests it (a numeric
  // comparison without its -1/0 value).
  void branch(std::int32_t n, bool when_true, std::int32_t target);

  // FOR v=start TO limit:A(v)=B(v):NEXT [v] (the compiler's copy of a whole array) at the
  // statement being compiled: a CopyLoop before the loop's own code, which stays for the
  // cases the block copy does not take.
  void copy_loop();

  // I=I+c (single) followed by the IF of its FOR, IF I<=L GOTO n (or I>=L) with L a
  // variable or a constant: one instruction for both, the IF's own instruction after it
  // for the ways into the IF alone (RESUME NEXT, a jump to its line).
  bool step_and_test(const Stmt& s, std::int32_t step);

  // A StepLessEqualDifference skips the IF's code as two instructions; where the IF became
  // another length, it is the plain step, falling through to the IF.
  void check_step_differences();

  bool may_set_numbers(const Stmt& s) const;
  void choose_float_forms();
  void compile_statement(const Stmt& s);

  const Program& P;
  RegisterCode R;
  std::int32_t statement = 0;
  std::int32_t first_temporary = 0, temporaries = 0, most_temporaries = 0;
  std::unordered_map<std::uint64_t, std::int32_t> constant_slots;
  std::vector<std::pair<std::int32_t, std::int32_t>> jumps;  // instruction, target statement
  std::vector<std::int8_t> types;  // type_of of each node, -1 not yet known
  std::vector<bool> target;        // of jump_targets, without the FOR bodies
  std::int32_t logical_condition = -1;  // the condition whose jumps are being emitted
  std::vector<std::int32_t> label_at;                                // per label: its instruction
  std::vector<std::pair<std::int32_t, std::int32_t>> label_jumps;  // instruction, label
  std::vector<std::int32_t> on_jumps;  // the OnGoto and OnGosub instructions
  std::vector<std::int32_t> step_differences;                  // StepLessEqualDifference instructions
};

}  // namespace tola::tcode::register_compiler
