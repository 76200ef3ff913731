// The compiler of the register code (register_code.h): each statement that assigns a
// number, jumps, tests or calls a subroutine becomes a few typed instructions over the
// frame; an expression node it has no instruction for is evaluated by the tree
// evaluator into its slot (Evaluate), a statement it does not compile runs as the
// statement loop runs it (RunStatement). Expressions keep their order of evaluation,
// and every instruction raises the errors of the operation it stands for.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "tcode/arith.h"
#include "tcode/register_code.h"

namespace tola::tcode {

namespace {

bool is_numeric_comparison(Op op) { return op >= Op::Eq && op <= Op::Ge; }

// Operations whose result is a finished number: a 16-bit integer or a single or double
// value that is finite (the tree evaluator raises an error for any other).
bool finished_arithmetic(Op op) {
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

  RegisterCode compile() {
    const auto variables = static_cast<std::int32_t>(P.num_names.size());
    R.first_constant = variables;
    for (const Node& n : P.nodes) {
      if (n.op != Op::ConstNum) continue;
      constant_slot(n.num);
      for (const Ty t : {Ty::Int, Ty::Sng}) {  // as a store converts it
        double v;
        if (stored_constant(n.num, t, v)) constant_slot(v);
      }
    }
    constant_slot(1.0);  // the step of a FOR without STEP
    for (const Node& n : P.nodes)  // the offsets of subscripts I-c
      if (n.op == Op::Sub && P.nodes[n.b].op == Op::ConstNum) constant_slot(-P.nodes[n.b].num);
    first_temporary = variables + static_cast<std::int32_t>(R.constants.size());
    const auto count = static_cast<std::int32_t>(P.stmts.size());
    R.entry.assign(static_cast<std::size_t>(count) + 1, 0);
    target = jump_targets(P, false);
    for (statement = 0; statement < count; ++statement) {
      R.entry[statement] = here();
      temporaries = 0;
      copy_loop();
      compile_statement(P.stmts[statement]);
    }
    R.entry[count] = here();
    emit(Code::RunStatement, count - 1);  // not reached: the last statement is an END
    for (const auto& [instruction, to] : jumps) resolve(instruction, R.entry[to]);
    for (const auto& [instruction, label] : label_jumps) resolve(instruction, label_at[static_cast<std::size_t>(label)]);
    on_entries();
    check_step_differences();
    R.frame_size = first_temporary + most_temporaries;
    return std::move(R);
  }

 private:
  std::int32_t here() const { return static_cast<std::int32_t>(R.code.size()); }

  // The first instruction of each target of every ON GOTO and ON GOSUB, beside its
  // statement in args (-1 for a line that does not exist), so the jump reads it at once.
  void on_entries() {
    if (on_jumps.empty()) return;
    R.on_entries.assign(P.args.size(), -1);
    for (const std::int32_t j : on_jumps) {
      const Instruction& in = R.code[static_cast<std::size_t>(j)];
      for (std::int32_t i = in.b; i < in.b + in.c; ++i) {
        const std::int32_t to = P.args[static_cast<std::size_t>(i)];
        R.on_entries[static_cast<std::size_t>(i)] = to < 0 ? -1 : R.entry[static_cast<std::size_t>(to)];
      }
    }
  }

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
  static bool stored_constant(double c, Ty t, double& v) {
    if (t == Ty::Int) {
      const double r = round_half_away(c);
      if (!in_integer_range(r)) return false;
      v = static_cast<std::int16_t>(r);
      return true;
    }
    if (!(std::fabs(c) <= FLT_MAX)) return false;
    v = static_cast<float>(c);
    return true;
  }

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
  Ty type_of(std::int32_t n) {
    if (types.empty()) types.assign(P.nodes.size(), static_cast<std::int8_t>(-1));
    if (types[n] >= 0) return static_cast<Ty>(types[n]);
    const Node& nd = P.nodes[n];
    auto both = [&] {
      const Ty x = type_of(nd.a), y = type_of(nd.b);
      return x == unknown || y == unknown ? unknown : wider(x, y);
    };
    Ty t = unknown;
    switch (nd.op) {
      case Op::ConstNum: case Op::VarNum: case Op::ArrNum: t = nd.ty; break;
      case Op::Add: case Op::Sub: case Op::Mul: t = both(); break;
      case Op::Div: case Op::Pow: t = both(); if (t == Ty::Int) t = Ty::Sng; break;
      case Op::Neg: t = type_of(nd.a); break;
      case Op::UserFn: t = P.functions[nd.c].ty; break;
      case Op::Builtin:
        if (nd.c != 0) break;
        switch (nd.fn) {
          case Fn::Abs: case Fn::Int: case Fn::Fix: if (nd.b == 1) t = type_of(P.args[nd.a]); break;
          case Fn::Sgn: case Fn::Cint: case Fn::Len: case Fn::Asc: t = Ty::Int; break;
          case Fn::Csng: case Fn::Rnd: t = Ty::Sng; break;
          case Fn::Cdbl: t = Ty::Dbl; break;
          default: break;
        }
        break;
      case Op::Mismatch: case Op::ConstStr: case Op::VarStr: case Op::ArrStr: case Op::Concat: break;
      default: t = Ty::Int; break;  // comparisons, logic, \, MOD, the step test
    }
    if (t == Ty::Str) t = unknown;
    types[n] = static_cast<std::int8_t>(t);
    return t;
  }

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
  bool subscript_sum(std::int32_t n, std::int32_t& slot, std::int32_t& offset) {
    const Node& nd = P.nodes[n];
    if (leaf(n)) {
      slot = value(n);
      offset = -1;
      return true;
    }
    if ((nd.op != Op::Add && nd.op != Op::Sub) || (type_of(n) != Ty::Int && type_of(n) != Ty::Sng)) return false;
    const Node& x = P.nodes[nd.a];
    const Node& y = P.nodes[nd.b];
    if (x.op == Op::VarNum && y.op == Op::ConstNum) {
      slot = x.a;
      offset = constant_slot(nd.op == Op::Add ? y.num : -y.num);
      return true;
    }
    if (nd.op == Op::Add && x.op == Op::ConstNum && y.op == Op::VarNum) {
      slot = y.a;
      offset = constant_slot(x.num);
      return true;
    }
    return false;
  }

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
  std::int32_t value(std::int32_t n, std::int32_t into = -1) {
    const Node& nd = P.nodes[n];
    if (nd.op == Op::VarNum) return nd.a;
    if (nd.op == Op::ConstNum) return constant_slot(nd.num);
    const std::int32_t mark = temporaries;
    std::optional<Emitted> i;
    if (type_of(n) == unknown) i = Emitted{Code::Evaluate, n};
    if (!i) i = floor_quotient(n);
    if (!i) i = remainder(n);
    if (!i) i = multiply_add(n);
    if (!i) i = constant_divisor(n);
    if (!i) i = operation(n);
    temporaries = mark;  // the operands' temporaries are free again
    const std::int32_t result = into >= 0 ? into : temporary();
    emit(i->code, result, i->b, i->c, i->d, n);
    R.code.back().e = i->e;
    R.code.back().g = i->g;
    return result;
  }

  // The quotient node of INT(X/Y) with a single quotient, or null.
  const Node* floor_of_quotient(std::int32_t k) {
    const Node& f = P.nodes[k];
    if (f.op != Op::Builtin || f.fn != Fn::Int || f.c != 0 || f.b != 1) return nullptr;
    const std::int32_t q = P.args[f.a];
    return P.nodes[q].op == Op::Div && type_of(q) == Ty::Sng ? &P.nodes[q] : nullptr;
  }

  // INT(X/Y) in single precision: FloorQuotient.
  std::optional<Emitted> floor_quotient(std::int32_t n) {
    const Node* q = floor_of_quotient(n);
    if (!q) return std::nullopt;
    const std::int32_t x = value(q->a);
    return Emitted{Code::FloorQuotient, x, value(q->b)};
  }

  // X-INT(X/Y)*Y of leaves X and Y in single precision: RemainderSingle.
  std::optional<Emitted> remainder(std::int32_t n) {
    const Node& nd = P.nodes[n];
    if (nd.op != Op::Sub || type_of(n) != Ty::Sng || P.nodes[nd.b].op != Op::Mul || type_of(nd.b) != Ty::Sng ||
        !leaf(nd.a))
      return std::nullopt;
    const Node& m = P.nodes[nd.b];
    const Node* q = floor_of_quotient(m.a);
    if (!q || !same_leaf(q->a, nd.a) || !same_leaf(q->b, m.b)) return std::nullopt;
    return Emitted{Code::RemainderSingle, value(nd.a), value(m.b)};
  }

  // X \ c and X MOD c of a constant c that rounds to a 16-bit integer of at least 2 either
  // way: IntegerDivideConstant, ModuloConstant (the divisor and its multiplier in c, d).
  std::optional<Emitted> constant_divisor(std::int32_t n) {
    const Node& nd = P.nodes[n];
    if ((nd.op != Op::IDiv && nd.op != Op::Mod) || P.nodes[nd.b].op != Op::ConstNum) return std::nullopt;
    const double c = round_half_away(P.nodes[nd.b].num);
    if (!(c >= -32768.0 && c <= 32767.0) || (c > -2.0 && c < 2.0)) return std::nullopt;
    const auto k = static_cast<std::int32_t>(c);
    return Emitted{nd.op == Op::Mod ? Code::ModuloConstant : Code::IntegerDivideConstant, value(nd.a), k,
                   divisor_multiplier(k)};
  }

  // X+Y*Z in single precision, and Y*Z+c of a leaf c (read after the product either way):
  // MultiplyAddSingle.
  std::optional<Emitted> multiply_add(std::int32_t n) {
    const Node& nd = P.nodes[n];
    if (nd.op != Op::Add || type_of(n) != Ty::Sng) return std::nullopt;
    auto single_product = [&](std::int32_t k) { return P.nodes[k].op == Op::Mul && type_of(k) == Ty::Sng; };
    if (single_product(nd.b)) {
      const std::int32_t x = value(nd.a);
      const Node& m = P.nodes[nd.b];
      const std::int32_t y = value(m.a);
      return Emitted{Code::MultiplyAddSingle, x, y, value(m.b)};
    }
    if (single_product(nd.a) && leaf(nd.b)) {
      const Node& m = P.nodes[nd.a];
      const std::int32_t y = value(m.a);
      const std::int32_t z = value(m.b);
      return Emitted{Code::MultiplyAddSingle, value(nd.b), y, z};
    }
    return std::nullopt;
  }

  // The operation of node n itself, on its operands' values; the tree evaluator's value
  // (Evaluate) for a node it has no instruction for.
  Emitted operation(std::int32_t n) {
    const Node& nd = P.nodes[n];
    const Ty type = type_of(n);
    auto typed = [&](Code integer, Code single, Code dbl) {
      return type == Ty::Int ? integer : type == Ty::Sng ? single : dbl;
    };
    switch (nd.op) {
      case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::IDiv: case Op::Mod: case Op::Pow:
      case Op::Eq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge:
      case Op::And: case Op::Or: case Op::Xor: case Op::Eqv: case Op::Imp: {
        const std::int32_t x = value(nd.a);
        const std::int32_t y = value(nd.b);
        switch (nd.op) {
          case Op::Add: return {typed(Code::AddInteger, Code::AddSingle, Code::AddDouble), x, y};
          case Op::Sub: return {typed(Code::SubtractInteger, Code::SubtractSingle, Code::SubtractDouble), x, y};
          case Op::Mul: return {typed(Code::MultiplyInteger, Code::MultiplySingle, Code::MultiplyDouble), x, y};
          case Op::Div: return {type == Ty::Dbl ? Code::DivideDouble : Code::DivideSingle, x, y};
          case Op::Pow: return {type == Ty::Dbl ? Code::PowerDouble : Code::PowerSingle, x, y};
          case Op::IDiv: return {Code::IntegerDivide, x, y};
          case Op::Mod: return {Code::Modulo, x, y};
          case Op::Eq: return {Code::Equal, x, y};
          case Op::Ne: return {Code::NotEqual, x, y};
          case Op::Lt: return {Code::Less, x, y};
          case Op::Le: return {Code::LessEqual, x, y};
          case Op::Gt: return {Code::Greater, x, y};
          case Op::Ge: return {Code::GreaterEqual, x, y};
          case Op::And: return {Code::And, x, y};
          case Op::Or: return {Code::Or, x, y};
          case Op::Xor: return {Code::Xor, x, y};
          case Op::Eqv: return {Code::Eqv, x, y};
          default: return {Code::Imp, x, y};
        }
      }
      case Op::Neg: return {typed(Code::NegateInteger, Code::NegateSingle, Code::NegateDouble), value(nd.a)};
      case Op::Not: return {Code::Not, value(nd.a)};
      case Op::StepTest: {
        const std::int32_t i = value(nd.a);
        const std::int32_t limit = value(nd.b);
        return {Code::StepTest, i, limit, value(nd.c)};
      }
      case Op::Builtin:
        if (nd.c == 0 && nd.b == 1) {
          const std::int32_t arg = P.args[nd.a];
          if (nd.fn == Fn::Int) return {Code::Floor, value(arg)};
          if (nd.fn == Fn::Abs) {
            const bool integer = type_of(arg) == Ty::Int;
            return {integer ? Code::AbsoluteInteger : Code::Absolute, value(arg)};
          }
          if (nd.fn == Fn::Len && P.nodes[arg].op == Op::VarStr) return {Code::Length, P.nodes[arg].a};
        }
        break;
      case Op::ArrNum: {  // one addressing of elements of one and two subscripts
        std::int32_t s, o, t, p;
        if (nd.b == 1 && subscript_sum(P.args[nd.a], s, o))
          return o < 0 ? Emitted{Code::LoadElement, nd.c, s} : Emitted{Code::LoadElementPlus, nd.c, s, o};
        if (nd.b == 2 && subscript_sum(P.args[nd.a], s, o) && subscript_sum(P.args[nd.a + 1], t, p)) {
          if (o < 0 && p < 0) return {Code::LoadElement2, nd.c, s, t};
          return {Code::LoadElement2Plus, nd.c, s, t, o, p};
        }
        if (const std::int32_t first = subscript_slots(nd.a, nd.b); first >= 0)
          return {Code::LoadElementN, nd.c, first, nd.b};
        break;
      }
      default:
        break;
    }
    return {Code::Evaluate, n};
  }

  // Whether storing the value of node n converted to t leaves it as it is, whatever it is.
  bool kept_by_store(std::int32_t n, Ty t) {
    const Node& nd = P.nodes[n];
    const Ty type = type_of(n);
    if (t == Ty::Dbl) return true;
    if (t == Ty::Sng) {
      if (type != Ty::Int && type != Ty::Sng) return false;
      return nd.op == Op::VarNum || nd.op == Op::ConstNum || nd.op == Op::ArrNum || finished_arithmetic(nd.op);
    }
    // not a constant: -0 becomes 0 in an integer
    if (type != Ty::Int) return false;
    switch (nd.op) {
      case Op::VarNum: case Op::ArrNum: case Op::IDiv: case Op::Mod: case Op::Not:
      case Op::And: case Op::Or: case Op::Xor: case Op::Eqv: case Op::Imp: case Op::StepTest:
        return true;
      default:
        return is_numeric_comparison(nd.op);
    }
  }

  // variable := expression n, converted as the statement of type t does.
  void assign(std::int32_t variable, std::int32_t n, Ty t) {
    const Node& nd = P.nodes[n];
    const Ty type = type_of(n);
    bool direct;  // the value computed into the variable needs no conversion
    Code convert = Code::Move;
    switch (t) {
      case Ty::Dbl:
        direct = true;
        break;
      case Ty::Sng:  // a single-precision LET refuses a value that is no number
        direct = (type == Ty::Int || type == Ty::Sng) &&
                 (finished_arithmetic(nd.op) || nd.op == Op::ConstNum || (nd.op == Op::VarNum && type == Ty::Int));
        convert = Code::ToSingleChecked;
        break;
      default:
        direct = kept_by_store(n, Ty::Int);
        convert = Code::ToInteger;
    }
    if (!direct && t == Ty::Sng && nd.op == Op::VarNum && type == Ty::Sng) {
      emit(Code::MoveChecked, variable, nd.a);  // its value is single already
      return;
    }
    double converted;
    if (nd.op == Op::ConstNum && t == Ty::Int && stored_constant(nd.num, t, converted)) {
      emit(Code::Move, variable, constant_slot(converted));
      return;
    }
    if (direct) {
      const std::int32_t slot = value(n, variable);
      if (slot != variable) emit(Code::Move, variable, slot);
      return;
    }
    const std::int32_t slot = value(n);
    emit(convert, variable, slot);
  }

  // numeric array element lvalues[lv] := expression n: the value first, then the element.
  bool assign_element(std::int32_t lv, std::int32_t n) {
    const LValue& l = P.lvalues[lv];
    std::int32_t s = 0, o = 0, t = 0, p = 0;
    const bool one = l.nsubs == 1 && subscript_sum(P.args[l.subs], s, o);
    const bool two = l.nsubs == 2 && subscript_sum(P.args[l.subs], s, o) && subscript_sum(P.args[l.subs + 1], t, p);
    const bool any = !one && !two && l.nsubs > 0 &&
                     std::all_of(P.args.begin() + l.subs, P.args.begin() + l.subs + l.nsubs, [&](std::int32_t k) { return leaf(k); });
    if (!one && !two && !any) return false;
    std::int32_t v = value(n);
    double converted;
    if (P.nodes[n].op == Op::ConstNum && l.ty != Ty::Dbl && stored_constant(P.nodes[n].num, l.ty, converted)) {
      v = constant_slot(converted);
    } else if (!kept_by_store(n, l.ty)) {
      const std::int32_t c = temporary();
      emit(l.ty == Ty::Int ? Code::ToInteger : Code::ToSingle, c, v);
      v = c;
    }
    if (any) {
      const std::int32_t first = subscript_slots(l.subs, l.nsubs);
      emit(Code::StoreElementN, l.slot, first, l.nsubs, v, lv);
    } else if (two && o < 0 && p < 0) {
      emit(Code::StoreElement2, l.slot, s, t, v, lv);
    } else if (two) {
      emit(Code::StoreElement2Plus, l.slot, s, t, v, lv);
      R.code.back().e = o;
      R.code.back().g = p;
    } else if (o < 0) {
      emit(Code::StoreElement, l.slot, s, v, 0, lv);
    } else {
      emit(Code::StoreElementPlus, l.slot, s, o, v, lv);
    }
    return true;
  }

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
  void evaluate_tests(std::int32_t n, std::vector<Test>& tests) {
    const Node& nd = P.nodes[n];
    if (logical(n)) {
      evaluate_tests(nd.a, tests);
      if (nd.op != Op::Not) evaluate_tests(nd.b, tests);
    } else if (is_numeric_comparison(nd.op)) {
      const std::int32_t x = value(nd.a);
      tests.push_back({x, value(nd.b)});
    } else {
      tests.push_back({value(n), -1});
    }
  }

  // Jumps to target when the truth of the logical condition n is when_true, else goes on
  // after them; its tests are tests[next...], evaluated already.
  void condition_jumps(std::int32_t n, bool when_true, Target target, const std::vector<Test>& tests,
                       std::size_t& next) {
    const Node& nd = P.nodes[n];
    if (logical(n)) {
      if (nd.op == Op::Not) return condition_jumps(nd.a, !when_true, target, tests, next);
      // AND jumping when true, OR jumping when false: the first operand alone can only
      // decide against the jump, so it skips the second's test
      if (when_true == (nd.op == Op::And)) {
        const Target past{-1, new_label()};
        condition_jumps(nd.a, !when_true, past, tests, next);
        condition_jumps(nd.b, when_true, target, tests, next);
        place_label(past.label);
      } else {
        condition_jumps(nd.a, when_true, target, tests, next);
        condition_jumps(nd.b, when_true, target, tests, next);
      }
      return;
    }
    const Test t = tests[next++];
    if (t.y < 0) return jump_to(when_true ? Code::IfNotZero : Code::IfZero, target, t.x, 0);
    jump_to(comparison_jump(nd.op, when_true), target, t.x, t.y);
  }

  // The jump on a numeric comparison op when it holds (when_true) or when it does not.
  static Code comparison_jump(Op op, bool when_true) {
    static constexpr Code yes[] = {Code::IfEqual, Code::IfNotEqual, Code::IfLess,
                                   Code::IfLessEqual, Code::IfGreater, Code::IfGreaterEqual};
    static constexpr Code no[] = {Code::IfNotEqual, Code::IfEqual, Code::UnlessLess,
                                  Code::UnlessLessEqual, Code::UnlessGreater, Code::UnlessGreaterEqual};
    const int k = static_cast<int>(op) - static_cast<int>(Op::Eq);
    return when_true ? yes[k] : no[k];
  }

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
  void branch(std::int32_t n, bool when_true, std::int32_t target) {
    const Node& nd = P.nodes[n];
    if (logical(n)) {
      std::vector<Test> tests;
      evaluate_tests(n, tests);
      std::size_t next = 0;
      logical_condition = n;
      condition_jumps(n, when_true, Target{target, -1}, tests, next);
      logical_condition = -1;
      return;
    }
    if (nd.op == Op::Lt || nd.op == Op::Gt) {
      // A(I) < A(J), A(J) > A(J+1): both elements read by the jump
      auto one_dimension = [&](std::int32_t k) { return P.nodes[k].op == Op::ArrNum && P.nodes[k].b == 1; };
      if (one_dimension(nd.a) && one_dimension(nd.b)) {
        const Node& x = P.nodes[nd.a];
        const Node& y = P.nodes[nd.b];
        const std::int32_t i = P.args[x.a], j = P.args[y.a];
        const int k = (nd.op == Op::Gt ? 1 : 0) + (when_true ? 0 : 2);
        if (leaf(i) && leaf(j)) {
          static constexpr Code codes[] = {Code::IfLessElements, Code::IfGreaterElements, Code::UnlessLessElements,
                                           Code::UnlessGreaterElements};
          jumps.emplace_back(emit(codes[k], x.c, value(i), y.c, value(j), n), target);
          return;
        }
        if (leaf(i) && plus_constant(j) && x.c == y.c) {
          static constexpr Code codes[] = {Code::IfLessElementsPlus, Code::IfGreaterElementsPlus,
                                           Code::UnlessLessElementsPlus, Code::UnlessGreaterElementsPlus};
          const Node& sum = P.nodes[j];
          jumps.emplace_back(emit(codes[k], x.c, value(i), value(sum.a), value(sum.b), n), target);
          return;
        }
      }
    }
    if (is_numeric_comparison(nd.op)) {
      const std::int32_t x = value(nd.a);
      const std::int32_t y = value(nd.b);
      emit_jump(comparison_jump(nd.op, when_true), target, x, y);
      return;
    }
    const std::int32_t v = value(n);
    emit_jump(when_true ? Code::IfNotZero : Code::IfZero, target, v);
  }

  // FOR v=start TO limit:A(v)=B(v):NEXT [v] (the compiler's copy of a whole array) at the
  // statement being compiled: a CopyLoop before the loop's own code, which stays for the
  // cases the block copy does not take.
  void copy_loop() {
    const std::int32_t i = statement;
    if (i + 3 > static_cast<std::int32_t>(P.stmts.size())) return;
    const Stmt& f = P.stmts[i];
    if (f.op != SOp::For || f.d != i + 3 || P.args[f.c + 1] >= 0) return;
    const Stmt& let = P.stmts[i + 1];
    const Stmt& next = P.stmts[i + 2];
    if (let.op != SOp::LetArr || next.op != SOp::Next || (next.a >= 0 && next.a != f.a)) return;
    if (target[static_cast<std::size_t>(i + 1)] || target[static_cast<std::size_t>(i + 2)]) return;
    const Node& start = P.nodes[f.b];
    const Node& limit = P.nodes[P.args[f.c]];
    if (start.op != Op::ConstNum || limit.op != Op::ConstNum) return;
    const LValue& to = P.lvalues[let.a];
    const Node& from = P.nodes[let.b];
    auto the_variable = [&](std::int32_t n) { return P.nodes[n].op == Op::VarNum && P.nodes[n].a == f.a; };
    if (to.is_string || to.nsubs != 1 || !the_variable(P.args[to.subs])) return;
    if (from.op != Op::ArrNum || from.b != 1 || !the_variable(P.args[from.a])) return;
    // values copied as they are: the element types agree or the target is wider
    if (!(from.ty == to.ty || (from.ty == Ty::Int && to.ty != Ty::Int) || to.ty == Ty::Dbl)) return;
    // whole subscripts from 0 whose last + 1 the variable holds as the loop leaves it
    const auto t = static_cast<Ty>(f.flag);
    const double a = start.num, b = limit.num;
    if (a != std::floor(a) || b != std::floor(b) || a < 0 || a > b || b >= 32767) return;
    R.copy_loops.push_back({a, b, t});
    const auto k = static_cast<std::int32_t>(R.copy_loops.size() - 1);
    jumps.emplace_back(emit(Code::CopyLoop, to.slot, from.c, f.a, 0, k), i + 3);
  }

  // I=I+c (single) followed by the IF of its FOR, IF I<=L GOTO n (or I>=L) with L a
  // variable or a constant: one instruction for both, the IF's own instruction after it
  // for the ways into the IF alone (RESUME NEXT, a jump to its line).
  bool step_and_test(const Stmt& s, std::int32_t step) {
    const std::int32_t i = statement;
    if (i + 1 >= static_cast<std::int32_t>(P.stmts.size())) return false;
    const Stmt& test = P.stmts[i + 1];
    if (test.op != SOp::IfTrue || test.b < 0) return false;
    const Node& cmp = P.nodes[test.a];
    if (cmp.op != Op::Le && cmp.op != Op::Ge) return false;
    const Node& v = P.nodes[cmp.a];
    if (v.op != Op::VarNum || v.a != s.a) return false;
    if (leaf(cmp.b)) {
      jumps.emplace_back(emit(cmp.op == Op::Le ? Code::StepLessEqual : Code::StepGreaterEqual, s.a, step,
                                value(cmp.b)),
                           test.b);
      return true;
    }
    // a limit L-M of leaves (N-I, N-1), which the IF's own code computes in one instruction
    const Node& limit = P.nodes[cmp.b];
    if (limit.op != Op::Sub || type_of(cmp.b) != Ty::Sng || !leaf(limit.a) || !leaf(limit.b)) return false;
    const std::int32_t k = emit(cmp.op == Op::Le ? Code::StepLessEqualDifference : Code::StepGreaterEqualDifference,
                                s.a, step, value(limit.a), value(limit.b));
    jumps.emplace_back(k, test.b);
    step_differences.push_back(k);
    return true;
  }

  // A StepLessEqualDifference skips the IF's code as two instructions; where the IF became
  // another length, it is the plain step, falling through to the IF.
  void check_step_differences() {
    for (const std::int32_t i : step_differences) {
      const std::int32_t s = R.statement_of[static_cast<std::size_t>(i)];
      if (R.entry[s + 2] == i + 3) continue;
      Instruction& in = R.code[static_cast<std::size_t>(i)];
      in.code = Code::AddConstantSingle;
      in.target = -1;
    }
  }

  void compile_statement(const Stmt& s) {
    switch (s.op) {
      case SOp::Nop: case SOp::Data:
        return;
      case SOp::LetSng: assign(s.a, s.b, Ty::Sng); return;
      case SOp::LetDbl: assign(s.a, s.b, Ty::Dbl); return;
      case SOp::LetInt: assign(s.a, s.b, Ty::Int); return;
      case SOp::LetArr:
        if (!P.lvalues[s.a].is_string && assign_element(s.a, s.b)) return;
        break;
      case SOp::AddConst: case SOp::ForTail: {
        // I=I+c; the IF of a ForTail is the next statement, reached by falling through
        const std::int32_t c = value(s.c);
        const auto t = static_cast<Ty>(s.flag);
        if (t == Ty::Sng && step_and_test(s, c)) return;
        if (t == Ty::Int) emit(Code::AddConstantInteger, s.a, c);
        else if (t == Ty::Sng) emit(Code::AddConstantSingle, s.a, c);
        else emit(Code::AddDouble, s.a, s.a, c);
        return;
      }
      case SOp::AddSng: {  // S=S+X as the LET of the sum
        if (type_of(s.b) != Ty::Int && type_of(s.b) != Ty::Sng) {
          const std::int32_t x = value(s.b);
          const std::int32_t t = temporary();
          emit(Code::AddDouble, t, s.a, x);
          emit(Code::ToSingleChecked, s.a, t);
        } else if (const Node& e = P.nodes[s.b]; e.op == Op::ArrNum && e.b == 1 && leaf(P.args[e.a])) {  // S=S+A(I)
          emit(Code::AddElementSingle, s.a, e.c, value(P.args[e.a]), 0, s.b);
        } else if (P.nodes[s.b].op == Op::Mul && type_of(s.b) == Ty::Sng) {  // S=S+Y*Z
          const Node& m = P.nodes[s.b];
          const std::int32_t y = value(m.a);
          const std::int32_t z = value(m.b);
          emit(Code::MultiplyAddSingle, s.a, s.a, y, z);
        } else {
          const std::int32_t x = value(s.b);
          emit(Code::AddSingle, s.a, s.a, x);
        }
        return;
      }
      case SOp::IfTrue: case SOp::IfFalse:
        if (s.b < 0) break;
        branch(s.a, s.op == SOp::IfTrue, s.b);
        return;
      case SOp::Goto:
        if (s.a < 0) break;
        emit_jump(Code::Jump, s.a);
        return;
      case SOp::Gosub:
        if (s.a < 0) break;
        emit_jump(Code::Gosub, s.a, statement + 1);
        return;
      case SOp::Return:
        emit(Code::Return);
        return;
      case SOp::For: {
        // the start stored first (the limit may read the variable), then the limit and the
        // step, each converted to the variable's type as the FOR does
        const auto t = static_cast<Ty>(s.flag);
        const Code convert = t == Ty::Int ? Code::ToInteger : t == Ty::Sng ? Code::ToSingle : Code::Move;
        const std::int32_t start = value(s.b);
        emit(convert, s.a, start);
        auto converted = [&](std::int32_t n) {
          const std::int32_t v = value(n);
          if (t == Ty::Dbl) return v;
          const std::int32_t c = temporary();
          emit(convert, c, v);
          return c;
        };
        const std::int32_t limit = converted(P.args[s.c]);
        const std::int32_t step = P.args[s.c + 1] >= 0 ? converted(P.args[s.c + 1]) : constant_slot(1.0);
        const std::int32_t k = emit(Code::ForOpen, s.a, limit, step, static_cast<std::int32_t>(t));
        if (s.d >= 0) jumps.emplace_back(k, s.d);
        return;
      }
      case SOp::Next:
        if (s.a < 0) {
          emit(Code::Next, s.a);
        } else {
          const Ty t = P.num_types[static_cast<std::size_t>(s.a)];
          emit(t == Ty::Int ? Code::NextInteger : t == Ty::Sng ? Code::NextSingle : Code::NextDouble, s.a);
        }
        return;
      case SOp::OnGoto: case SOp::OnGosub: {
        const std::int32_t k = value(s.a);
        on_jumps.push_back(here());
        emit(Code::OnJump, k, s.c, s.d, s.op == SOp::OnGosub ? 1 : 0);
        return;
      }
      case SOp::While:
        if (s.b < 0) break;
        branch(s.a, false, s.b);
        return;
      case SOp::Wend:
        if (s.a < 0) break;
        emit_jump(Code::Jump, s.a);
        return;
      default:
        break;
    }
    emit(Code::RunStatement, statement);
  }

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
  std::vector<std::int32_t> on_jumps;  // the OnJump instructions
  std::vector<std::int32_t> step_differences;                  // StepLessEqualDifference instructions
};

}  // namespace

std::vector<bool> jump_targets(const Program& p, bool for_bodies) {
  const auto n = static_cast<std::int32_t>(p.stmts.size());
  std::vector<bool> target(static_cast<std::size_t>(n) + 1, false);
  auto mark = [&](std::int32_t t) {
    if (t >= 0 && t <= n) target[static_cast<std::size_t>(t)] = true;
  };
  for (const ProgramLine& l : p.lines) mark(l.first_stmt);
  for (std::int32_t i = 0; i < n; ++i) {
    const Stmt& s = p.stmts[i];
    mark(s.next);
    switch (s.op) {
      case SOp::Goto: case SOp::Gosub: case SOp::ReturnTo: case SOp::OnError: case SOp::Wend: case SOp::Resume:
        mark(s.a);
        break;
      case SOp::IfTrue: case SOp::IfFalse: case SOp::While:  // a is the condition
        mark(s.b);
        break;
      case SOp::For: case SOp::ForTail:
        mark(s.d);
        break;
      case SOp::OnGoto: case SOp::OnGosub:
        for (std::int32_t k = 0; k < s.d; ++k) mark(p.args[s.c + k]);
        break;
      // every other statement goes on with the next (RETURN goes to a GOSUB's next, NEXT
      // to its FOR's, both marked below); listed one by one, so that a new statement must
      // be placed here
      case SOp::Nop: case SOp::SyntaxError: case SOp::LetSng: case SOp::LetDbl: case SOp::LetInt:
      case SOp::LetStr: case SOp::AppendStr: case SOp::PrependStr: case SOp::LetArr: case SOp::AppendArr:
      case SOp::AddConst: case SOp::AddSng: case SOp::MidAssign: case SOp::Return: case SOp::Next:
      case SOp::End: case SOp::Stop: case SOp::System: case SOp::Print: case SOp::Input: case SOp::LineInput:
      case SOp::Write: case SOp::Read: case SOp::Restore: case SOp::Data: case SOp::Dim: case SOp::Erase:
      case SOp::Clear: case SOp::DefFn: case SOp::DefSeg: case SOp::RaiseError: case SOp::Open:
      case SOp::Close: case SOp::Field: case SOp::LSet: case SOp::RSet: case SOp::Put: case SOp::Get:
      case SOp::Kill: case SOp::Name: case SOp::Swap: case SOp::Randomize: case SOp::Cls: case SOp::Locate:
      case SOp::Color: case SOp::Beep: case SOp::Poke: case SOp::Call: case SOp::Chain:
        break;
    }
    if (s.op == SOp::Gosub || s.op == SOp::OnGosub || (for_bodies && s.op == SOp::For)) mark(i + 1);
  }
  return target;
}

RegisterCode compile_register_code(const Program& p) { return Compiler(p).compile(); }

}  // namespace tola::tcode
