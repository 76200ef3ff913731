// The statements of the register code: each statement that assigns, jumps, tests or
// calls a subroutine compiled in order, its conditions turned into jumps, and every jump
// resolved once the code is whole; "the statements a jump may reach" (jump_targets).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

#include "tcode/arith.h"
#include "tcode/register_compiler.h"

namespace tola::tcode::register_compiler {

RegisterCode Compiler::compile() {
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
  choose_float_forms();
  return std::move(R);
}

// A single operation takes its ...Float twin, on its operands' floats, where the float
// of each operand is kept: a slot's float is kept when every instruction that stores there
// keeps it (the table's store af or cf, or a move of a slot whose float is kept). The
// constants' floats are made with them; the variables' are taken again at the start of a
// run and after a statement of the statement loop. A temporary lives within its
// statement, so for those it is the slot of that statement.
void Compiler::choose_float_forms() {
  auto key = [&](std::size_t i, std::int32_t slot) -> std::int64_t {
    if (slot < first_temporary) return slot;
    return (std::int64_t{R.statement_of[i]} + 1) << 32 | slot;
  };
  // the stores with a ...Float twin that keeps the float (a counter's step, a conversion to
  // single) take it where a single operation reads the slot, or a move into one
  auto single_operation = [](Code c) { return info(c).to_float && info(c).store == Store::af; };
  std::unordered_set<std::int32_t> operands;
  for (const Instruction& in : R.code) {
    if (!single_operation(in.code)) continue;
    operands.insert({in.b, in.c});
    if (in.code == Code::MultiplyAddSingle) operands.insert(in.d);
  }
  for (bool more = true; more;) {
    more = false;
    for (const Instruction& in : R.code)
      if (info(in.code).store == Store::move && operands.count(in.a) && operands.insert(in.b).second) more = true;
  }
  for (Instruction& in : R.code)
    if (info(in.code).to_float && info(in.code).store == Store::a && operands.count(in.a)) in.code = float_twin(in.code);
  std::unordered_set<std::int64_t> lost;  // the slots whose float is not kept
  auto kept = [&](std::size_t i, std::int32_t slot) {
    return (slot >= R.first_constant && slot < first_temporary) || !lost.count(key(i, slot));
  };
  for (bool more = true; more;) {
    more = false;
    for (std::size_t i = 0; i < R.code.size(); ++i) {
      const Instruction& in = R.code[i];
      std::int32_t slot = in.a;
      bool keeps = true;
      switch (info(in.code).store) {
        case Store::none: continue;
        case Store::a: keeps = false; break;
        case Store::af: break;
        case Store::cf: slot = in.c; break;
        case Store::move: keeps = kept(i, in.b); break;
      }
      if (!keeps && lost.insert(key(i, slot)).second) more = true;
    }
  }
  for (std::size_t i = 0; i < R.code.size(); ++i) {
    Instruction& in = R.code[i];
    if (!single_operation(in.code)) continue;
    const bool three = in.code == Code::MultiplyAddSingle;
    if (kept(i, in.b) && kept(i, in.c) && (!three || kept(i, in.d))) in.code = float_twin(in.code);
  }
}

void Compiler::on_entries() {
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

void Compiler::evaluate_tests(std::int32_t n, std::vector<Test>& tests) {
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

void Compiler::condition_jumps(std::int32_t n, bool when_true, Target target, const std::vector<Test>& tests, std::size_t& next) {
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

Code Compiler::comparison_jump(Op op, bool when_true) {
  static constexpr Code yes[] = {Code::IfEqual, Code::IfNotEqual, Code::IfLess,
                                 Code::IfLessEqual, Code::IfGreater, Code::IfGreaterEqual};
  static constexpr Code no[] = {Code::IfNotEqual, Code::IfEqual, Code::UnlessLess,
                                Code::UnlessLessEqual, Code::UnlessGreater, Code::UnlessGreaterEqual};
  const int k = static_cast<int>(op) - static_cast<int>(Op::Eq);
  return when_true ? yes[k] : no[k];
}

void Compiler::branch(std::int32_t n, bool when_true, std::int32_t target) {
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

void Compiler::copy_loop() {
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

bool Compiler::step_and_test(const Stmt& s, std::int32_t step) {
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

void Compiler::check_step_differences() {
  for (const std::int32_t i : step_differences) {
    const std::int32_t s = R.statement_of[static_cast<std::size_t>(i)];
    if (R.entry[s + 2] == i + 3) continue;
    Instruction& in = R.code[static_cast<std::size_t>(i)];
    in.code = Code::AddConstantSingle;
    in.target = -1;
  }
}

void Compiler::compile_statement(const Stmt& s) {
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
      emit(s.op == SOp::OnGosub ? Code::OnGosub : Code::OnGoto, k, s.c, s.d);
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
  emit(Code::RunStatement, statement, may_set_numbers(s) ? 1 : 0);
}

// Whether a statement may store a numeric variable, whose float the register code then
// takes again (RunStatement); the others store strings, elements, files or the screen.
bool Compiler::may_set_numbers(const Stmt& s) const {
  auto scalar = [&](std::int32_t lv) {
    const LValue& l = P.lvalues[static_cast<std::size_t>(lv)];
    return !l.is_string && !l.is_array;
  };
  switch (s.op) {
    case SOp::Input: case SOp::Read:  // INPUT # R$ in a loop: strings only
      for (std::int32_t i = s.c; i < s.c + s.d; ++i)
        if (scalar(i)) return true;
      return false;
    case SOp::Swap:
      return scalar(s.a) || scalar(s.b);
    case SOp::LineInput:
    case SOp::Nop: case SOp::Data: case SOp::Print: case SOp::Write: case SOp::LetStr:
    case SOp::AppendStr: case SOp::PrependStr: case SOp::LetArr: case SOp::AppendArr:
    case SOp::MidAssign: case SOp::Goto: case SOp::Gosub: case SOp::Return: case SOp::ReturnTo:
    case SOp::IfFalse: case SOp::IfTrue: case SOp::OnGoto: case SOp::OnGosub: case SOp::While:
    case SOp::Wend: case SOp::Open: case SOp::Close: case SOp::Cls: case SOp::Locate:
    case SOp::Color: case SOp::Beep: case SOp::Poke: case SOp::Kill: case SOp::Name:
    case SOp::LSet: case SOp::RSet: case SOp::Put: case SOp::DefSeg: case SOp::DefFn:
    case SOp::OnError: case SOp::Restore: case SOp::Dim: case SOp::Erase: case SOp::Field:
    case SOp::Randomize:
      return false;
    default:
      return true;
  }
}

}  // namespace tola::tcode::register_compiler

namespace tola::tcode {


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

RegisterCode compile_register_code(const Program& p) { return register_compiler::Compiler(p).compile(); }

}  // namespace tola::tcode
