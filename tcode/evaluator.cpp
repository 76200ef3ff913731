// The evaluator: the value of an expression node (numeric or string), array elements,
// calls of the program's own functions (DEF FN), and storing values into lvalues.
// The nodes are built by the expression parser (expression_parser.cpp); their operands
// are in the table of Op in program.h.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "tcode/arith.h"
#include "tcode/errors.h"
#include "tcode/interpreter.h"

namespace tola::tcode {

namespace {

[[noreturn]] void mismatch() { raise(err::type_mismatch); }

void check_length(std::size_t n) {
  if (n > max_string_length) raise(err::string_too_long);
}

}  // namespace

// ---------------------------------------------------------------- expressions

Num Interpreter::eval(std::int32_t n) {
  const Node& nd = nodes_[n];
  switch (nd.op) {
    case Op::ConstNum: return {nd.num, nd.ty};
    case Op::VarNum: return {nums_[nd.a], nd.ty};
    case Op::ArrNum: return {num_element(nd.c, nd.a, nd.b), nd.ty};
    case Op::Neg: return arith_neg(operand(nd.a));
    case Op::Add: { Num x = operand(nd.a); return arith_add(x, operand(nd.b)); }
    case Op::Sub: { Num x = operand(nd.a); return arith_sub(x, operand(nd.b)); }
    case Op::Mul: { Num x = operand(nd.a); return arith_mul(x, operand(nd.b)); }
    case Op::Div: { Num x = operand(nd.a); return arith_div(x, operand(nd.b)); }
    case Op::IDiv: { Num x = operand(nd.a); return arith_idiv(x, operand(nd.b)); }
    case Op::Mod: { Num x = operand(nd.a); return arith_mod(x, operand(nd.b)); }
    case Op::Pow: { Num x = operand(nd.a); return arith_pow(x, operand(nd.b)); }
    case Op::Eq: { Num x = operand(nd.a); return truth_value(x.v == operand(nd.b).v); }
    case Op::Ne: { Num x = operand(nd.a); return truth_value(x.v != operand(nd.b).v); }
    case Op::Lt: { Num x = operand(nd.a); return truth_value(x.v < operand(nd.b).v); }
    case Op::Le: { Num x = operand(nd.a); return truth_value(x.v <= operand(nd.b).v); }
    case Op::Gt: { Num x = operand(nd.a); return truth_value(x.v > operand(nd.b).v); }
    case Op::Ge: { Num x = operand(nd.a); return truth_value(x.v >= operand(nd.b).v); }
    case Op::SEq: case Op::SNe: case Op::SLt: case Op::SLe: case Op::SGt: case Op::SGe:
      return compare_strings(nd);
    case Op::Not: return logic_not(eval(nd.a));
    case Op::And: { Num x = eval(nd.a); return logic_and(x, eval(nd.b)); }
    case Op::Or: { Num x = eval(nd.a); return logic_or(x, eval(nd.b)); }
    case Op::Xor: { Num x = eval(nd.a); return logic_xor(x, eval(nd.b)); }
    case Op::Eqv: { Num x = eval(nd.a); return logic_eqv(x, eval(nd.b)); }
    case Op::Imp: { Num x = eval(nd.a); return logic_imp(x, eval(nd.b)); }
    case Op::Builtin: return builtin(nd);
    case Op::UserFn: return call_user(nd);
    case Op::StepTest: {
      if (counts_) [[unlikely]] counts_->met(FastPath::step_test);
      const double i = operand(nd.a).v, limit = operand(nd.b).v, step = operand(nd.c).v;
      return truth_value(step >= 0 ? i <= limit : i >= limit);
    }
    default: mismatch();
  }
}

// Kept apart from eval so that the numeric evaluator needs no string temporaries.
Num Interpreter::compare_strings(const Node& nd) {
  std::string tx, ty;
  std::string_view x = view_s(nd.a, tx);
  std::string_view y = view_s(nd.b, ty);
  int c = x.compare(y);
  switch (nd.op) {
    case Op::SEq: return truth_value(c == 0);
    case Op::SNe: return truth_value(c != 0);
    case Op::SLt: return truth_value(c < 0);
    case Op::SLe: return truth_value(c <= 0);
    case Op::SGt: return truth_value(c > 0);
    default: return truth_value(c >= 0);
  }
}

std::string Interpreter::eval_s(std::int32_t n) {
  const Node& nd = nodes_[n];
  switch (nd.op) {
    case Op::ConstStr: return prog_->strings[nd.a];
    case Op::VarStr: return strs_[nd.a].str();
    case Op::ArrStr: return str_element(nd.c, nd.a, nd.b).str();
    case Op::Concat: return concat(nd);
    case Op::Builtin: return builtin_s(nd);
    case Op::UserFn: return call_user_s(nd);
    default: mismatch();
  }
}

// The value of a string expression, read in place where it is a variable, an element
// or a constant: a view of it, else of tmp holding the computed value. The view stays
// valid while the expression is evaluated (expressions assign no variables; a user
// function's parameters are given back before its call returns).
std::string_view Interpreter::view_s(std::int32_t n, std::string& tmp) {
  const Node& nd = nodes_[n];
  switch (nd.op) {
    case Op::ConstStr: return prog_->strings[nd.a];
    case Op::VarStr: return strs_[nd.a].view();
    case Op::ArrStr: return str_element(nd.c, nd.a, nd.b);
    case Op::Builtin:
      // LEFT$, RIGHT$ and MID$ as a part of their string's view, not a copy of it
      if (!plain_ && (nd.fn == Fn::Left || nd.fn == Fn::Right || nd.fn == Fn::Mid)) return part_view(nd, tmp);
      [[fallthrough]];
    default:
      tmp = eval_s(n);
      return tmp;
  }
}

// LEFT$, RIGHT$ or MID$ of node nd, as a view into their string's own view (in tmp
// where that was computed): the string first, then each count in turn.
std::string_view Interpreter::part_view(const Node& nd, std::string& tmp) {
  const std::int32_t* a = args_ + nd.a;
  const std::string_view s = view_s(a[0], tmp);
  switch (nd.fn) {
    case Fn::Left:
      return s.substr(0, static_cast<std::size_t>(count_argument(eval(a[1]).v, 0, 32767)));
    case Fn::Right: {
      const auto n = static_cast<std::size_t>(count_argument(eval(a[1]).v, 0, 32767));
      return n >= s.size() ? s : s.substr(s.size() - n);
    }
    default: {
      const int start = count_argument(eval(a[1]).v, 1, 32767);
      const int n = nd.b == 3 ? count_argument(eval(a[2]).v, 0, 32767) : 32767;
      if (start > static_cast<int>(s.size())) return {};
      return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n));
    }
  }
}

// Kept apart from eval_s so that its other cases need no room for two temporaries.
std::string Interpreter::concat(const Node& nd) {
  if (nodes_[nd.a].op != Op::VarStr && nodes_[nd.a].op != Op::ConstStr && nodes_[nd.a].op != Op::ArrStr) {
    std::string x = eval_s(nd.a);  // a computed left side grows in place
    std::string ty;
    std::string_view y = view_s(nd.b, ty);
    check_length(x.size() + y.size());
    x += y;
    return x;
  }
  std::string tx, ty;
  std::string_view x = view_s(nd.a, tx);
  std::string_view y = view_s(nd.b, ty);
  check_length(x.size() + y.size());
  std::string r;
  r.reserve(x.size() + y.size());
  r += x;
  r += y;
  return r;
}

// ---------------------------------------------------------------- arrays

// The element of a at the subscripts args[subs..subs+nsubs). An array used before any
// DIM gets bound 10 in each of its dimensions.
template <typename T>
T& Interpreter::element(Array<T>& a, std::int32_t subs, std::int32_t nsubs) {
  if (a.bounds.empty()) {
    std::uint64_t n = 1;
    for (int i = 0; i < nsubs && n <= max_memory_budget; ++i) n *= 11;
    claim_array(n, std::is_same_v<T, Text>);
    a.make(std::vector<std::int32_t>(static_cast<std::size_t>(nsubs), 10), static_cast<std::size_t>(n));
    count_arrays();
  }
  if (static_cast<std::int32_t>(a.bounds.size()) != nsubs) raise(err::subscript_out_of_range);
  std::size_t index = 0;
  for (std::int32_t i = 0; i < nsubs; ++i) {
    double v = round_half_away(operand(args_[subs + i]).v);
    if (!(v >= 0 && v <= a.bounds[i])) raise(err::subscript_out_of_range);
    index = index * (static_cast<std::size_t>(a.bounds[i]) + 1) + static_cast<std::size_t>(v);
  }
  return a.data[index];
}

std::size_t Interpreter::array_bytes() const {
  std::size_t bytes = 0;
  for (const NumArray& a : num_arrays_) bytes += a.data.size() * sizeof(double);
  for (const StrArray& a : str_arrays_) bytes += a.data.size() * sizeof(Text);
  return bytes;
}

void Interpreter::count_arrays() { data_memory.arrays = array_bytes(); }

// Room for count more elements in the budget that strings and arrays share.
void Interpreter::claim_array(std::uint64_t count, bool string) {
  const std::size_t size = string ? sizeof(Text) : sizeof(double);
  if (count > data_memory.left() / size) raise(err::out_of_memory);
}

template double& Interpreter::element(NumArray& a, std::int32_t subs, std::int32_t nsubs);
template Text& Interpreter::element(StrArray& a, std::int32_t subs, std::int32_t nsubs);

// ---------------------------------------------------------------- user functions

// The parameters of a user function bound to the arguments of one call: the
// constructor evaluates every argument first and then gives each parameter its value,
// keeping the variable's own; the destructor gives the variables back, on every way
// out of the call (a result or an error).
class Interpreter::ParamScope {
 public:
  ParamScope(Interpreter& in, const UserFunction& f, const Node& call) : in_(in), f_(f) {
    if (!in.fn_defined_[call.c]) raise(err::undefined_function);
    if (static_cast<std::int32_t>(f.params.size()) != call.b) raise(err::syntax);
    if (in.fn_depth_ >= max_function_depth) raise(err::out_of_memory);
    std::vector<Num> nv(f.params.size());
    std::vector<Text> sv(f.params.size());
    for (std::size_t i = 0; i < f.params.size(); ++i) {
      if (f.params[i].is_string) sv[i] = in.eval_s(in.args_[call.a + i]);
      else nv[i] = in.eval(in.args_[call.a + i]);
    }
    // every value made first (an overflow, a string past the memory budget), so that a
    // failure leaves every variable as it was; then bound, which cannot fail
    for (std::size_t i = 0; i < f.params.size(); ++i)
      if (!f.params[i].is_string) nv[i].v = convert_to(nv[i].v, f.params[i].ty);
    saved_n_.reserve(f.params.size());
    saved_s_.reserve(f.params.size());
    for (std::size_t i = 0; i < f.params.size(); ++i) {
      const LValue& p = f.params[i];
      if (p.is_string) {
        saved_s_.push_back(std::move(in.strs_[p.slot]));
        in.strs_[p.slot] = std::move(sv[i]);
      } else {
        saved_n_.push_back(in.nums_[p.slot]);
        in.nums_[p.slot] = nv[i].v;
      }
    }
    ++in.fn_depth_;
  }
  ~ParamScope() {
    --in_.fn_depth_;
    std::size_t in = 0, is = 0;
    for (const LValue& p : f_.params) {
      if (p.is_string) in_.strs_[p.slot] = std::move(saved_s_[is++]);
      else in_.nums_[p.slot] = saved_n_[in++];
    }
  }
  ParamScope(const ParamScope&) = delete;
  ParamScope& operator=(const ParamScope&) = delete;

 private:
  Interpreter& in_;
  const UserFunction& f_;
  std::vector<double> saved_n_;
  std::vector<Text> saved_s_;
};

Num Interpreter::call_user(const Node& nd) {
  const UserFunction& f = prog_->functions[nd.c];
  if (f.ty == Ty::Str) mismatch();
  ParamScope scope(*this, f, nd);
  Num r = eval(f.body);
  return {convert_to(r.v, f.ty), f.ty};
}

std::string Interpreter::call_user_s(const Node& nd) {
  const UserFunction& f = prog_->functions[nd.c];
  if (f.ty != Ty::Str) mismatch();
  ParamScope scope(*this, f, nd);
  return eval_s(f.body);
}

// ---------------------------------------------------------------- stores

void Interpreter::store_str(std::int32_t slot, std::string_view v) {
  if (fielded_[slot]) unbind(slot);
  strs_[slot] = v;
}

// A string variable assigned with LET is no longer part of a record buffer.
void Interpreter::unbind(std::int32_t slot) {
  fielded_[slot] = 0;
  for (auto& [n, binds] : fields_)
    binds.erase(std::remove_if(binds.begin(), binds.end(), [&](const FieldBinding& b) { return b.slot == slot; }),
                binds.end());
}

std::string_view Interpreter::str_view(const LValue& lv) {
  if (lv.is_array) return str_element(lv.slot, lv.subs, lv.nsubs);
  return strs_[lv.slot].view();
}

void Interpreter::store(const LValue& lv, Num v) {
  if (lv.is_string) mismatch();
  double c = convert_to(v.v, lv.ty);
  if (lv.is_array) num_element(lv.slot, lv.subs, lv.nsubs) = c;
  else nums_[lv.slot] = c;
}

void Interpreter::store(const LValue& lv, std::string v) {
  if (!lv.is_string) mismatch();
  if (lv.is_array) str_element(lv.slot, lv.subs, lv.nsubs) = v;
  else store_str(lv.slot, v);
}

}  // namespace tola::tcode
