// Load-time shortcuts: common forms of compiled programs rewritten into cheaper
// operations that give the same results and the same errors, when the program is loaded
// with Paths::fast (paths.h); each one formed is counted in Program::formed. Assignments that add to
// their own target (S$=S$+X, S$=X+S$, A$(I)=A$(I)+X, I=I+1, S=S+X), the step test of a compiled
// FOR, and the tail of its loop (I=I+c:IF ... GOTO) as one statement. Each rewrite keeps
// the order of evaluation, and drops or merges an expression only when it has no side
// effects (pure) and its errors would come from the part that stays (same).
#include <algorithm>

#include "tcode/parser.h"
#include "tcode/register_code.h"

namespace tola::tcode {

// The assignment s of l, as the parser built it, in its shorter form where it has one.
void Parser::shorten_assignment(Stmt& s, const LValue& l) {
  const std::int32_t value = s.b;
  const Node& v = P.nodes[value];
  if (l.is_array) {
    // A$(I)=A$(I)+X appends to the element in place, its subscripts evaluated once
    if (!l.is_string || v.op != Op::Concat) return;
    const Node& left = P.nodes[v.a];
    bool same_element = left.op == Op::ArrStr && left.c == l.slot && left.b == l.nsubs;
    for (std::int32_t i = 0; same_element && i < l.nsubs; ++i)
      same_element = same(P.args[left.a + i], P.args[l.subs + i]) && pure(P.args[l.subs + i]);
    if (same_element) {
      s.op = SOp::AppendArr;
      s.b = v.b;
      formed(FastPath::append_arr);
    }
    return;
  }
  if (l.is_string) {
    // S$=S$+X appends in place instead of copying S$
    std::vector<std::int32_t> rights;
    std::int32_t n = value;
    while (P.nodes[n].op == Op::Concat) {
      rights.push_back(P.nodes[n].b);
      n = P.nodes[n].a;
    }
    // S$=S$+X+Y checks the length of S$+X before it evaluates Y; the shortcut adds X+Y
    // at once, so it is taken only where Y (every part after the first) cannot fail:
    // then the one error either way is the length, past the same total
    bool later_parts_safe = true;
    for (std::size_t i = 0; i + 1 < rights.size(); ++i)
      later_parts_safe = later_parts_safe && cannot_fail(rights[i]);
    if (!rights.empty() && later_parts_safe && P.nodes[n].op == Op::VarStr && P.nodes[n].a == l.slot) {
      std::int32_t e = rights.back();
      for (auto it = rights.rbegin() + 1; it != rights.rend(); ++it) {
        Node c{Op::Concat, Ty::Str};
        c.a = e;
        c.b = *it;
        e = add_node(c, std::max(depth[e], depth[*it]) + 1);
      }
      s.op = SOp::AppendStr;
      s.b = e;
      formed(FastPath::append_str);
      return;
    }
    // S$=X+S$ puts X in front of S$ in place (X is evaluated first, as before)
    if (v.op == Op::Concat && P.nodes[v.b].op == Op::VarStr && P.nodes[v.b].a == l.slot) {
      s.op = SOp::PrependStr;
      s.b = v.a;
      formed(FastPath::prepend_str);
    }
    return;
  }
  if (v.op != Op::Add) return;
  // I=I+c (every compiled FOR's step): one addition to the slot
  if (v.ty == l.ty) {
    const Node& x = P.nodes[v.a];
    const Node& y = P.nodes[v.b];
    if (x.op == Op::VarNum && x.a == l.slot && y.op == Op::ConstNum) s.c = v.b;
    if (y.op == Op::VarNum && y.a == l.slot && x.op == Op::ConstNum) s.c = v.a;
    if (s.c >= 0) {
      s.op = SOp::AddConst;
      s.flag = static_cast<std::uint8_t>(l.ty);
      formed(FastPath::add_const);
      return;
    }
  }
  // S=S+X of a single-precision S (sums): X added to the slot
  if (s.op == SOp::LetSng && P.nodes[v.a].op == Op::VarNum && P.nodes[v.a].a == l.slot) {
    s.op = SOp::AddSng;
    s.b = v.b;
    formed(FastPath::add_sng);
  }
}

// The step test of a compiled FOR, "(I<=L AND S>=0) OR (I>=L AND S<0)", with I, L and S
// free of side effects:
// - with a constant step one side is "x AND 0" (kept above): it drops, as the other side
//   evaluates the same operands first or after it with the same errors;
// - with a step expression it becomes one StepTest node that evaluates I, L and S once
//   each, in that order.
// The reduced node, or -1.
std::int32_t Parser::reduce_step_test(std::int32_t x, std::int32_t y) {
  auto and_zero = [&](std::int32_t n) {  // the comparison c of "c AND 0", or -1
    const Node& nd = P.nodes[n];
    if (nd.op != Op::And) return -1;
    if (P.nodes[nd.b].op == Op::ConstNum && P.nodes[nd.b].num == 0 && is_comparison(P.nodes[nd.a].op)) return nd.a;
    return -1;
  };
  auto same_operands = [&](std::int32_t c, std::int32_t d) {
    const Node& a = P.nodes[c];
    const Node& b = P.nodes[d];
    return same(a.a, b.a) && same(a.b, b.b) && pure(d);
  };
  if (is_comparison(P.nodes[x].op)) {
    std::int32_t c = and_zero(y);
    if (c >= 0 && same_operands(x, c)) {
      formed(FastPath::step_test_drop);
      return x;
    }
  }
  if (is_comparison(P.nodes[y].op)) {
    std::int32_t c = and_zero(x);
    if (c >= 0 && same_operands(y, c)) {
      formed(FastPath::step_test_drop);
      return y;
    }
  }
  const Node& nx = P.nodes[x];
  const Node& ny = P.nodes[y];
  if (nx.op != Op::And || ny.op != Op::And) return -1;
  const Node& le = P.nodes[nx.a];
  const Node& sge = P.nodes[nx.b];
  const Node& ge = P.nodes[ny.a];
  const Node& slt = P.nodes[ny.b];
  auto zero = [&](std::int32_t n) { return P.nodes[n].op == Op::ConstNum && P.nodes[n].num == 0; };
  if (le.op != Op::Le || ge.op != Op::Ge || sge.op != Op::Ge || slt.op != Op::Lt) return -1;
  if (!zero(sge.b) || !zero(slt.b)) return -1;
  if (!same(le.a, ge.a) || !same(le.b, ge.b) || !same(sge.a, slt.a)) return -1;
  if (!pure(le.a) || !pure(le.b) || !pure(sge.a)) return -1;
  Node n{Op::StepTest, Ty::Int};
  n.a = le.a;
  n.b = le.b;
  n.c = sge.a;
  formed(FastPath::step_test);
  return add_node(n, std::max({depth[le.a], depth[le.b], depth[sge.a]}) + 1);
}

// Whether evaluating n has no effect but its value (or its error): variables,
// constants, operators and the built-in functions that depend on their arguments alone.
bool Parser::pure(std::int32_t n) const {
  const Node& nd = P.nodes[n];
  auto list = [&] {
    for (std::int32_t i = 0; i < nd.b; ++i)
      if (!pure(P.args[nd.a + i])) return false;
    return true;
  };
  switch (nd.op) {
    case Op::ConstNum: case Op::ConstStr: case Op::VarNum: case Op::VarStr: return true;
    case Op::ArrNum: case Op::ArrStr: return list();
    case Op::Neg: case Op::Not: return pure(nd.a);
    case Op::Builtin:
      switch (nd.fn) {
        case Fn::Abs: case Fn::Int: case Fn::Fix: case Fn::Sgn: case Fn::Cint: case Fn::Csng: case Fn::Cdbl:
        case Fn::Len: case Fn::Asc: case Fn::Chr: case Fn::Str: case Fn::Val: case Fn::Left: case Fn::Right:
        case Fn::Mid: case Fn::Instr: case Fn::Space: case Fn::String: case Fn::Hex: case Fn::Oct:
          return !nd.c && list();
        default: return false;
      }
    case Op::UserFn: case Op::Mismatch: case Op::StepTest: return false;
    default: return pure(nd.a) && pure(nd.b);  // the binary operators
  }
}

// Whether evaluating the string expression n can raise no error: constants, variables
// and their sums (whose only error, the length, the caller accounts for).
bool Parser::cannot_fail(std::int32_t n) const {
  const Node& nd = P.nodes[n];
  switch (nd.op) {
    case Op::ConstStr: case Op::VarStr: return true;
    case Op::Concat: return cannot_fail(nd.a) && cannot_fail(nd.b);
    default: return false;
  }
}

// Whether two nodes are the same expression.
bool Parser::same(std::int32_t x, std::int32_t y) const {
  if (x == y) return true;
  const Node& a = P.nodes[x];
  const Node& b = P.nodes[y];
  if (a.op != b.op || a.ty != b.ty) return false;
  switch (a.op) {
    case Op::ConstNum: return a.num == b.num;
    case Op::ConstStr: return P.strings[a.a] == P.strings[b.a];
    case Op::VarNum: case Op::VarStr: return a.a == b.a;
    case Op::ArrNum: case Op::ArrStr: case Op::Builtin: case Op::UserFn:
      if (a.fn != b.fn || a.b != b.b || a.c != b.c) return false;
      for (std::int32_t i = 0; i < a.b; ++i)
        if (!same(P.args[a.a + i], P.args[b.a + i])) return false;
      return true;
    case Op::Neg: case Op::Not: return same(a.a, b.a);
    case Op::StepTest: return false;
    default: return same(a.a, b.a) && same(a.b, b.b);
  }
}

// The tail of a compiled FOR, "I=I+c:IF test GOTO n", becomes one ForTail statement
// where nothing jumps to the IF itself (it stays in place for RESUME NEXT after an
// error in the addition).
void Parser::fuse_for_tails() {
  const auto n = static_cast<std::int32_t>(P.stmts.size());
  const std::vector<bool> target = jump_targets(P, true);
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    Stmt& s = P.stmts[i];
    const Stmt& t = P.stmts[i + 1];
    if (s.op != SOp::AddConst || t.op != SOp::IfTrue || t.line != s.line || target[static_cast<std::size_t>(i + 1)])
      continue;
    s.op = SOp::ForTail;
    s.b = t.a;
    s.d = t.b;
    formed(FastPath::for_tail);
  }
}

}  // namespace tola::tcode
