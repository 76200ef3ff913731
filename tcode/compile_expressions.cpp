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

#include "tcode/arith.h"
#include "tcode/register_compiler.h"

namespace tola::tcode::register_compiler {

// Compiles an expression tree into instructions whose operands are slot numbers, and stores the
// result in a variable (assign) or an array element (assign_element). Both go through value, which
// calls itself for the operands, tries the merged patterns first and then operation, with type_of
// choosing the typed forms. Code is emitted while the tree is walked, so the order of the calls to
// value is the order of evaluation at run time. The methods share the instruction list, the
// constant slots, the count of temporaries and the type cache. Constants are converted while
// compiling where stored_constant accepts them; otherwise a conversion instruction is emitted.
bool Compiler::stored_constant(double c, Ty t, double& v) {
  if (t == Ty::Int) {
    const double r = round_half_away(c);
    // The range is tested after rounding, so 2.5 is stored as 3 for an integer, while 40000 is
    // refused and v stays unset.
    if (!in_integer_range(r)) return false;
    v = static_cast<std::int16_t>(r);
    return true;
  }
  // Written as a negated <= so that a NaN, which fails every comparison, is refused together with
  // magnitudes above FLT_MAX.
  if (!(std::fabs(c) <= FLT_MAX)) return false;
  v = static_cast<float>(c);
  return true;
}

// The static type of a node's result, worked out from its operands and cached per node, with -1
// for a node not yet asked about. An unknown type makes value hand the whole node to the tree
// evaluator, so a type may be given here only when the instructions chosen from it suit the node.
Ty Compiler::type_of(std::int32_t n) {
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
    // Dividing or raising two integers can leave a fraction, so the result is single: 7/2 is 3.5.
    // Double operands keep it double.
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
  // A string result, such as that of a string user function, has no numeric instruction and counts
  // as unknown.
  if (t == Ty::Str) t = unknown;
  types[n] = static_cast<std::int8_t>(t);
  return t;
}

// Splits a subscript into a slot and the slot of a constant to add to it, so that no instruction
// is needed for the sum. An offset of -1 means there is none. I+1 gives I's slot and a constant
// slot holding 1; a constant minus a variable is refused, since the variable would have to be
// negated.
bool Compiler::subscript_sum(std::int32_t n, std::int32_t& slot, std::int32_t& offset) {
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
    // Subtraction becomes addition of the negated constant: I-3 gives the offset -3, so the
    // element instructions need only one form.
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

// Returns the slot that holds the node's value. A variable or a constant yields its own slot with
// no instruction and ignores into, so a caller that wants the value in a given slot must compare
// the result and move it itself.
std::int32_t Compiler::value(std::int32_t n, std::int32_t into) {
  const Node& nd = P.nodes[n];
  if (nd.op == Op::VarNum) return nd.a;
  if (nd.op == Op::ConstNum) return constant_slot(nd.num);
  const std::int32_t mark = temporaries;
  std::optional<Emitted> i;
  if (type_of(n) == unknown) i = Emitted{Code::Evaluate, n};
  // The merged forms come before operation because it would accept the same nodes and compile them
  // as separate steps. Each returns nothing when its pattern does not fit.
  if (!i) i = floor_quotient(n);
  if (!i) i = remainder(n);
  if (!i) i = multiply_add(n);
  if (!i) i = constant_divisor(n);
  if (!i) i = operation(n);
  temporaries = mark;  // the operands' temporaries are free again
  // The target is given to the last instruction only, never to the operands: in X=(A+1)*X the sum
  // goes to a temporary, so the old X is still there for the multiplication. Without a target, the
  // result may reuse a slot an operand has just freed.
  const std::int32_t result = into >= 0 ? into : temporary();
  emit(i->code, result, i->b, i->c, i->d, n);
  R.code.back().e = i->e;
  R.code.back().g = i->g;
  return result;
}

// Recognizes INT(a/b) with a single-precision quotient and returns the division node, or null. A
// double quotient does not match and is compiled as a division followed by Floor.
const Node* Compiler::floor_of_quotient(std::int32_t k) {
  const Node& f = P.nodes[k];
  if (f.op != Op::Builtin || f.fn != Fn::Int || f.c != 0 || f.b != 1) return nullptr;
  const std::int32_t q = P.args[f.a];
  return P.nodes[q].op == Op::Div && type_of(q) == Ty::Sng ? &P.nodes[q] : nullptr;
}

std::optional<Compiler::Emitted> Compiler::floor_quotient(std::int32_t n) {
  const Node* q = floor_of_quotient(n);
  if (!q) return std::nullopt;
  const std::int32_t x = value(q->a);
  return Emitted{Code::FloorQuotient, x, value(q->b)};
}

// Recognizes A-INT(A/B)*B in single precision and makes one instruction of it: with A=7 and B=3
// that is 7-2*3=1. Both operands must be leaves and the same ones in each place, so that reading
// them once gives what reading them twice would. B*INT(A/B) is not matched.
std::optional<Compiler::Emitted> Compiler::remainder(std::int32_t n) {
  const Node& nd = P.nodes[n];
  if (nd.op != Op::Sub || type_of(n) != Ty::Sng || P.nodes[nd.b].op != Op::Mul || type_of(nd.b) != Ty::Sng ||
      !leaf(nd.a))
    return std::nullopt;
  const Node& m = P.nodes[nd.b];
  const Node* q = floor_of_quotient(m.a);
  if (!q || !same_leaf(q->a, nd.a) || !same_leaf(q->b, m.b)) return std::nullopt;
  return Emitted{Code::RemainderSingle, value(nd.a), value(m.b)};
}

std::optional<Compiler::Emitted> Compiler::constant_divisor(std::int32_t n) {
  const Node& nd = P.nodes[n];
  if ((nd.op != Op::IDiv && nd.op != Op::Mod) || P.nodes[nd.b].op != Op::ConstNum) return std::nullopt;
  // The divisor is rounded as an integer operand is, so X\2.5 divides by 3. After rounding, -1, 0
  // and 1 are left to the general instruction, as are values outside 16 bits; a NaN fails the
  // range test too.
  const double c = round_half_away(P.nodes[nd.b].num);
  if (!(c >= -32768.0 && c <= 32767.0) || (c > -2.0 && c < 2.0)) return std::nullopt;
  const auto k = static_cast<std::int32_t>(c);
  // The divisor travels in the instruction as a number, not as a slot, with its precomputed
  // multiplier beside it.
  return Emitted{nd.op == Op::Mod ? Code::ModuloConstant : Code::IntegerDivideConstant, value(nd.a), k,
                 divisor_multiplier(k)};
}

std::optional<Compiler::Emitted> Compiler::multiply_add(std::int32_t n) {
  const Node& nd = P.nodes[n];
  if (nd.op != Op::Add || type_of(n) != Ty::Sng) return std::nullopt;
  auto single_product = [&](std::int32_t k) { return P.nodes[k].op == Op::Mul && type_of(k) == Ty::Sng; };
  // For a+y*z the addend is evaluated first, then the factors, which is the source order. When
  // both sides are products, as in A*B+C*D, this case takes the right one and the left is computed
  // into a slot beforehand.
  if (single_product(nd.b)) {
    const std::int32_t x = value(nd.a);
    const Node& m = P.nodes[nd.b];
    const std::int32_t y = value(m.a);
    return Emitted{Code::MultiplyAddSingle, x, y, value(m.b)};
  }
  // For y*z+b the multiplication happens only inside the merged instruction, after b has been
  // obtained. Hence b must be a leaf: a larger expression would run, and could raise its error,
  // before the product's.
  if (single_product(nd.a) && leaf(nd.b)) {
    const Node& m = P.nodes[nd.a];
    const std::int32_t y = value(m.a);
    const std::int32_t z = value(m.b);
    return Emitted{Code::MultiplyAddSingle, value(nd.b), y, z};
  }
  return std::nullopt;
}

// The general case, one instruction per node. value calls it only for nodes of known type, so
// typed can treat whatever is neither integer nor single as double.
Compiler::Emitted Compiler::operation(std::int32_t n) {
  const Node& nd = P.nodes[n];
  const Ty type = type_of(n);
  auto typed = [&](Code integer, Code single, Code dbl) {
    return type == Ty::Int ? integer : type == Ty::Sng ? single : dbl;
  };
  switch (nd.op) {
    case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::IDiv: case Op::Mod: case Op::Pow:
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge:
    case Op::And: case Op::Or: case Op::Xor: case Op::Eqv: case Op::Imp: {
      // Separate statements fix the order: the left operand's code is emitted before the right's.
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
        // Used as soon as one subscript has an offset; the other may still be -1. A(I+1,J) passes
        // the slot of the constant 1 and -1.
        return {Code::LoadElement2Plus, nd.c, s, t, o, p};
      }
      // Subscripts that fit neither form above go through a run of slots given by its first slot
      // and its count; a negative first slot means they cannot, and the element falls to Evaluate.
      if (const std::int32_t first = subscript_slots(nd.a, nd.b); first >= 0)
        return {Code::LoadElementN, nd.c, first, nd.b};
      break;
    }
    default:
      break;
  }
  return {Code::Evaluate, n};
}

// Tells whether the node's value can be stored in type t as it is. An integer type alone does not
// prove it: integer sums, products and negations are not in the list below and still pass through
// ToInteger.
bool Compiler::kept_by_store(std::int32_t n, Ty t) {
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

void Compiler::assign(std::int32_t variable, std::int32_t n, Ty t) {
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
    // its value is single already; X=X (a compiled procedure's parameters) only checks it
    if (nd.a == variable) emit(Code::CheckSingle, variable);
    else emit(Code::MoveChecked, variable, nd.a);
    return;
  }
  double converted;
  // The conversion is done once, here: X%=2.5 becomes a move of the constant 3. For 40000
  // stored_constant refuses, and the code below emits ToInteger so that the conversion happens at
  // run time.
  if (nd.op == Op::ConstNum && t == Ty::Int && stored_constant(nd.num, t, converted)) {
    emit(Code::Move, variable, constant_slot(converted));
    return;
  }
  if (direct) {
    const std::int32_t slot = value(n, variable);
    // A variable or constant came back in its own slot, so nothing has reached the target yet.
    if (slot != variable) emit(Code::Move, variable, slot);
    return;
  }
  // The unconverted value goes to a slot of its own, and the variable receives only the converted
  // one.
  const std::int32_t slot = value(n);
  emit(convert, variable, slot);
}

// Returns false, before any code for the value is compiled, when the subscripts have no slot form.
// One or two subscripts may each carry a constant offset; three or more must all be leaves.
bool Compiler::assign_element(std::int32_t lv, std::int32_t n) {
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
    // The conversion needs a fresh temporary because v may be a variable's own slot: A%(1)=X must
    // not round X itself.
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
    // emit has no parameters for the fields e and g, so the two offsets are filled in on the
    // instruction just added; nothing may be emitted in between.
    emit(Code::StoreElement2Plus, l.slot, s, t, v, lv);
    R.code.back().e = o;
    R.code.back().g = p;
  } else if (o < 0) {
    // The value sits in a different field here than in the form with an offset below, where the
    // offset takes its place and the value moves one field on.
    emit(Code::StoreElement, l.slot, s, v, 0, lv);
  } else {
    emit(Code::StoreElementPlus, l.slot, s, o, v, lv);
  }
  return true;
}

}  // namespace tola::tcode::register_compiler
