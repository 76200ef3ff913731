// The expression parser: precedence climbing over the lexer's tokens into expression
// nodes (Program::nodes), with the type of every node known at load time (a string where
// a number is wanted becomes a node that is error 13 when run) and operations on
// constants folded. The evaluator is Interpreter::eval in evaluator.cpp.
#include <algorithm>

#include "console/failure.h"
#include "tcode/arith.h"
#include "tcode/loader.h"
#include "tcode/parser.h"

namespace tola::tcode {

// A new node of height d; an expression taller than max_expression_depth is refused.
std::int32_t Parser::add_node(Node n, int d) {
  if (d > max_expression_depth) throw ParseError{};
  P.nodes.push_back(n);
  depth.push_back(static_cast<std::uint16_t>(d));
  return static_cast<std::int32_t>(P.nodes.size() - 1);
}

// A node over a list of expressions (arguments, subscripts), one higher than the tallest.
std::int32_t Parser::add_list_node(Node n, const std::vector<std::int32_t>& list) {
  int d = 1;
  for (auto s : list) d = std::max(d, depth[s] + 1);
  return add_node(n, d);
}

// Appends a list to Program::args; its start there.
std::int32_t Parser::store_args(const std::vector<std::int32_t>& v) {
  std::int32_t start = static_cast<std::int32_t>(P.args.size());
  P.args.insert(P.args.end(), v.begin(), v.end());
  return start;
}

// n, when it is numeric; else a node that is error 13 when evaluated.
std::int32_t Parser::numeric(std::int32_t n) {
  if (!is_string(n)) return n;
  Node m{Op::Mismatch, Ty::Sng};
  return add_node(m, 1);
}

// n, when it is a string; else a node that is error 13 when evaluated.
std::int32_t Parser::stringy(std::int32_t n) {
  if (is_string(n)) return n;
  Node m{Op::Mismatch, Ty::Str};
  return add_node(m, 1);
}

namespace {

// Folds an operation on two constants into r; false when it cannot be folded.
bool fold(Op op, Num x, Num y, Num& r) {
  try {
    switch (op) {
      case Op::Add: r = arith_add(x, y); return true;
      case Op::Sub: r = arith_sub(x, y); return true;
      case Op::Mul: r = arith_mul(x, y); return true;
      case Op::Div: r = arith_div(x, y); return true;
      case Op::IDiv: r = arith_idiv(x, y); return true;
      case Op::Mod: r = arith_mod(x, y); return true;
      case Op::Pow: r = arith_pow(x, y); return true;
      case Op::Eq: r = truth_value(compare(x, y) == 0); return true;
      case Op::Ne: r = truth_value(compare(x, y) != 0); return true;
      case Op::Lt: r = truth_value(compare(x, y) < 0); return true;
      case Op::Le: r = truth_value(compare(x, y) <= 0); return true;
      case Op::Gt: r = truth_value(compare(x, y) > 0); return true;
      case Op::Ge: r = truth_value(compare(x, y) >= 0); return true;
      case Op::And: r = logic_and(x, y); return true;
      case Op::Or: r = logic_or(x, y); return true;
      case Op::Xor: r = logic_xor(x, y); return true;
      case Op::Eqv: r = logic_eqv(x, y); return true;
      case Op::Imp: r = logic_imp(x, y); return true;
      default: return false;
    }
  } catch (const Failure&) {
    return false;  // left for run time, which reports the error where it happens
  }
}

}  // namespace

// The node of x op y: string operations for strings, error 13 for a mix, constants folded.
std::int32_t Parser::binary(Op op, std::int32_t x, std::int32_t y) {
  int d = std::max(depth[x], depth[y]) + 1;
  bool sx = is_string(x), sy = is_string(y);
  Node n{op, Ty::Sng};
  n.a = x;
  n.b = y;
  if (sx || sy) {
    if (sx != sy) return add_node(Node{Op::Mismatch, op == Op::Add ? Ty::Str : Ty::Int}, d);
    switch (op) {
      case Op::Add: n.op = Op::Concat; n.ty = Ty::Str; return add_node(n, d);
      case Op::Eq: n.op = Op::SEq; break;
      case Op::Ne: n.op = Op::SNe; break;
      case Op::Lt: n.op = Op::SLt; break;
      case Op::Le: n.op = Op::SLe; break;
      case Op::Gt: n.op = Op::SGt; break;
      case Op::Ge: n.op = Op::SGe; break;
      default: return add_node(Node{Op::Mismatch, Ty::Int}, d);
    }
    n.ty = Ty::Int;
    return add_node(n, d);
  }
  const Node& nx = P.nodes[x];
  const Node& ny = P.nodes[y];
  if (fast() && nx.op == Op::ConstNum && ny.op == Op::ConstNum) {
    Num r;
    if (fold(op, {nx.num, nx.ty}, {ny.num, ny.ty}, r)) {
      formed(FastPath::fold);
      return num_const(r);
    }
  }
  if (fast() && (op == Op::And || op == Op::Or)) {
    std::int32_t r = reduce_truth_test(op, x, y);
    if (r >= 0) {
      formed(FastPath::truth_reduce);
      return r;
    }
  }
  if (fast() && op == Op::Or) {
    std::int32_t r = reduce_step_test(x, y);
    if (r >= 0) return r;
  }
  switch (op) {
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge:
    case Op::And: case Op::Or: case Op::Xor: case Op::Eqv: case Op::Imp:
    case Op::IDiv: case Op::Mod:
      n.ty = Ty::Int;
      break;
    default:
      n.ty = wider(nx.ty, ny.ty);
      if (n.ty == Ty::Int && (op == Op::Div || op == Op::Pow)) n.ty = Ty::Sng;
  }
  return add_node(n, d);
}

// With a truth value and a constant, AND and OR reduce: c AND -1 is c, c AND 0 is 0,
// c OR 0 is c, c OR -1 is -1 (the step tests of compiled FOR loops, "1>=0"). Keeping c
// is always sound when c is a comparison (it is -1 or 0 already); dropping it only when
// it has no side effects and no errors. The reduced node, or -1 when there is none.
std::int32_t Parser::reduce_truth_test(Op op, std::int32_t x, std::int32_t y) {
  const Node& nx = P.nodes[x];
  const Node& ny = P.nodes[y];
  auto simple_truth = [&](const Node& n) {
    if (!is_comparison(n.op)) return false;
    auto leaf = [&](std::int32_t k) { return P.nodes[k].op == Op::VarNum || P.nodes[k].op == Op::ConstNum; };
    return leaf(n.a) && leaf(n.b);  // no side effects, no errors
  };
  for (int side = 0; side < 2; ++side) {
    const Node& c = side ? nx : ny;
    const Node& t = side ? ny : nx;
    std::int32_t t_index = side ? y : x;
    if (c.op != Op::ConstNum || !is_comparison(t.op) || (c.num != 0 && c.num != -1)) continue;
    bool keep = op == Op::And ? c.num == -1 : c.num == 0;
    if (keep) return t_index;
    // the value of the operation itself: c AND 0 is 0 also where c is -0 (-(0))
    if (simple_truth(t)) return num_const(make_int(c.num == 0 ? 0.0 : -1.0));
  }
  return -1;
}

// expr = expr_prec(1): an expression with any binary operator, IMP the loosest
std::int32_t Parser::expr() { return expr_prec(1); }

namespace {

struct BinOp {
  Op op;
  int prec;
};
}  // namespace

// expr_prec(p) = unary { binop unary } with binary operators of precedence p or more,
// left to right: IMP 1, EQV 2, XOR 3, OR 4, AND 5, relations 7, + - 8, MOD 9, \ 10,
// * / 11, ^ 13 (unary - binds at 12, NOT at 7). To add an operator: its Op (program.h),
// its line in the switch below, its evaluation in Interpreter::eval.
std::int32_t Parser::expr_prec(int min_prec) {
  if (++nesting > max_expression_nesting) throw ParseError{};
  std::int32_t lhs = unary();
  for (;;) {
    BinOp b{Op::Add, 0};
    if (tok.kind == Tk::Op) {
      switch (tok.op) {
        case '^': b = {Op::Pow, 13}; break;
        case '*': b = {Op::Mul, 11}; break;
        case '/': b = {Op::Div, 11}; break;
        case '\\': b = {Op::IDiv, 10}; break;
        case '+': b = {Op::Add, 8}; break;
        case '-': b = {Op::Sub, 8}; break;
        case '=': b = {Op::Eq, 7}; break;
        case op_ne: b = {Op::Ne, 7}; break;
        case '<': b = {Op::Lt, 7}; break;
        case op_le: b = {Op::Le, 7}; break;
        case '>': b = {Op::Gt, 7}; break;
        case op_ge: b = {Op::Ge, 7}; break;
        default: break;
      }
    } else if (tok.kind == Tk::Kw) {
      switch (tok.kw) {
        case Kw::Mod: b = {Op::Mod, 9}; break;
        case Kw::And: b = {Op::And, 5}; break;
        case Kw::Or: b = {Op::Or, 4}; break;
        case Kw::Xor: b = {Op::Xor, 3}; break;
        case Kw::Eqv: b = {Op::Eqv, 2}; break;
        case Kw::Imp: b = {Op::Imp, 1}; break;
        default: break;
      }
    }
    if (b.prec == 0 || b.prec < min_prec) break;
    next();
    std::int32_t rhs = expr_prec(b.prec + 1);
    lhs = binary(b.op, lhs, rhs);
  }
  --nesting;
  return lhs;
}

// The operand of a unary operator: an expression of precedence prec or more.
std::int32_t Parser::unary_operand(int prec) {
  if (++nesting > max_expression_nesting) throw ParseError{};
  std::int32_t x = expr_prec(prec);
  --nesting;
  return x;
}

// unary = "-" expr_prec(12) | "+" expr_prec(12) | "NOT" expr_prec(7) | primary
std::int32_t Parser::unary() {
  if (is_op('-')) {
    next();
    std::int32_t x = numeric(unary_operand(12));
    const Node& nx = P.nodes[x];
    if (fast() && nx.op == Op::ConstNum) {
      try {
        Num r = arith_neg({nx.num, nx.ty});
        formed(FastPath::fold);
        return num_const(r);
      } catch (const Failure&) {
      }
    }
    Node n{Op::Neg, nx.ty};
    n.a = x;
    return add_node(n, depth[x] + 1);
  }
  if (is_op('+')) {
    next();
    return unary_operand(12);
  }
  if (is_kw(Kw::Not)) {
    next();
    std::int32_t x = numeric(unary_operand(7));
    const Node& nx = P.nodes[x];
    if (fast() && nx.op == Op::ConstNum) {
      try {
        Num r = logic_not({nx.num, nx.ty});
        formed(FastPath::fold);
        return num_const(r);
      } catch (const Failure&) {
      }
    }
    Node n{Op::Not, Ty::Int};
    n.a = x;
    return add_node(n, depth[x] + 1);
  }
  return primary();
}

// arg_list = "(" expr { "," expr } ")"
void Parser::arg_list(std::vector<std::int32_t>& out) {
  expect_op('(');
  for (;;) {
    out.push_back(expr());
    if (is_op(',')) { next(); continue; }
    expect_op(')');
    return;
  }
}

// primary = number | string | "(" expr ")" | "FN" name [arg_list] | builtin | variable
std::int32_t Parser::primary() {
  switch (tok.kind) {
    case Tk::Num: {
      Num n = tok.num;
      next();
      return num_const(n);
    }
    case Tk::Str: {
      Node n{Op::ConstStr, Ty::Str};
      n.a = static_cast<std::int32_t>(P.strings.size());
      P.strings.push_back(tok.text);
      next();
      return add_node(n, 1);
    }
    case Tk::Op:
      if (tok.op == '(') {
        next();
        std::int32_t x = expr();
        expect_op(')');
        return x;
      }
      throw ParseError{};
    case Tk::Name: {
      std::string name = tok.text;
      char suffix = tok.suffix;
      if (name.size() >= 2 && name.compare(0, 2, "FN") == 0) {
        next();
        if (name == "FN" && tok.kind == Tk::Name) {  // FN written apart from its name
          name += tok.text;
          suffix = tok.suffix;
          next();
        }
        return call_user(name, suffix);
      }
      if (suffix == 0 || suffix == '$') {
        const BuiltinInfo* b = find_builtin(suffix == '$' ? name + "$" : name);
        if (b && !b->print_only) {
          // a function that needs arguments, written without them, is a variable
          if (b->max_args == 0 || lex.bracket_follows() || b->min_args == 0) {
            next();
            return call_builtin(*b);
          }
        }
      }
      next();
      return variable(name, suffix);
    }
    default:
      throw ParseError{};
  }
}

// subscripts = "(" expr { "," expr } ")", numeric
std::vector<std::int32_t> Parser::subscripts() {
  std::vector<std::int32_t> subs;
  expect_op('(');
  for (;;) {
    subs.push_back(numeric(expr()));
    if (is_op(',')) { next(); continue; }
    expect_op(')');
    return subs;
  }
}

// variable = name [subscripts], its name read already
std::int32_t Parser::variable(const std::string& name, char suffix) {
  Ty t = type_of(name, suffix);
  if (is_op('(')) {
    std::vector<std::int32_t> subs = subscripts();
    Node n{t == Ty::Str ? Op::ArrStr : Op::ArrNum, t};
    n.a = store_args(subs);
    n.b = static_cast<std::int32_t>(subs.size());
    n.c = array_slot(name, t);
    return add_list_node(n, subs);
  }
  Node n{t == Ty::Str ? Op::VarStr : Op::VarNum, t};
  n.a = t == Ty::Str ? str_slot(name) : num_slot(name, t);
  return add_node(n, 1);
}

// builtin = name ["(" [["#"] expr { "," ["#"] expr }] ")"], its name read already
std::int32_t Parser::call_builtin(const BuiltinInfo& b) {
  std::vector<std::int32_t> args;
  bool channel = false;
  if (is_op('(')) {
    next();
    if (!is_op(')')) {
      for (;;) {
        if (is_op('#')) { next(); channel = true; }  // EOF(#1), INPUT$(1,#2)
        args.push_back(expr());
        if (is_op(',')) { next(); continue; }
        break;
      }
    }
    expect_op(')');
  }
  if (static_cast<int>(args.size()) < b.min_args || static_cast<int>(args.size()) > std::max<int>(b.max_args, b.min_args))
    throw ParseError{};
  Node n{Op::Builtin, b.string_result ? Ty::Str : Ty::Sng};
  n.fn = b.id;
  n.a = store_args(args);
  n.b = static_cast<std::int32_t>(args.size());
  n.c = channel;
  return add_list_node(n, args);
}

// user function = "FN" name [arg_list], its name read already
std::int32_t Parser::call_user(const std::string& name, char suffix) {
  if (name.size() < 3) throw ParseError{};
  Ty t = type_of(name.substr(2), suffix);
  std::vector<std::int32_t> args;
  if (is_op('(')) arg_list(args);
  Node n{Op::UserFn, t};
  n.a = store_args(args);
  n.b = static_cast<std::int32_t>(args.size());
  n.c = function_slot(name, t);
  return add_list_node(n, args);
}

}  // namespace tola::tcode
