// The interpreter's run: installing a program, the statement loop, the one error
// handler, and the statements that assign or move the program counter (GOTO, GOSUB,
// IF, ON, FOR/NEXT, WHILE/WEND, END, ON ERROR, RESUME). Kept in one file with the
// loop so that the compiler can inline these small steps into it.
#include "tcode/interpreter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "console/failure.h"
#include "console/interrupt.h"
#include "tcode/arith.h"
#include "tcode/errors.h"

namespace tola::tcode {

// The steps of the statement loop below are inlined into it, as the cases of its switch
// would be, so that a statement costs no call.
#define TCODE_STEP [[gnu::always_inline]] inline

namespace {

// Statements between two looks at the keyboard and at a stop request.
constexpr std::uint32_t budget_look = 1u << 15;

void check_length(std::size_t n) {
  if (n > max_string_length) raise(err::string_too_long);
}

}  // namespace

Interpreter::Interpreter(Console& console, Options options)
    : console_(console), options_(options), counts_(options.counts) {
  last_flush_ = std::chrono::steady_clock::now();
  data_memory.budget = options.memory_budget;
  data_memory.poked = 0;  // this run's store of POKEd bytes starts empty
}

Interpreter::~Interpreter() {
  data_memory.poked = 0;
  try {
    close_all();
  } catch (...) {
  }
}

void Interpreter::install(std::unique_ptr<Program> program) {
  prog_ = std::move(program);
  plain_ = prog_->paths == Paths::reference;
  register_code_ = plain_ ? RegisterCode{} : compile_register_code(*prog_);
  nodes_ = prog_->nodes.data();
  args_ = prog_->args.data();
  reset_variables();
  fors_.clear();
  gosubs_.clear();
  on_error_ = -1;
  in_handler_ = false;
  pc_ = 0;
}

void Interpreter::reset_variables() {
  for (auto& [n, binds] : fields_)
    for (auto& b : binds)
      if (b.slot < static_cast<std::int32_t>(fielded_.size())) fielded_[b.slot] = 0;
  fields_.clear();
  // the frame of the register code: the variables, then its constants and temporaries
  nums_.assign(std::max<std::size_t>(prog_->num_names.size(), static_cast<std::size_t>(register_code_.frame_size)), 0.0);
  std::copy(register_code_.constants.begin(), register_code_.constants.end(),
            nums_.begin() + register_code_.first_constant);
  singles_.resize(nums_.size());
  std::transform(nums_.begin(), nums_.end(), singles_.begin(), [](double v) { return static_cast<float>(v); });
  strs_.assign(prog_->str_names.size(), Text());
  fielded_.assign(prog_->str_names.size(), 0);
  num_arrays_.assign(prog_->num_array_names.size(), NumArray{});
  str_arrays_.assign(prog_->str_array_names.size(), StrArray{});
  fn_defined_.assign(prog_->functions.size(), 0);
  data_ptr_ = 0;
  count_arrays();
}

std::optional<double> Interpreter::number(const std::string& key) const {
  for (std::size_t i = 0; i < prog_->num_names.size(); ++i)
    if (prog_->num_names[i] == key) return nums_[i];
  return std::nullopt;
}

std::optional<std::string> Interpreter::text(const std::string& key) const {
  for (std::size_t i = 0; i < prog_->str_names.size(); ++i)
    if (prog_->str_names[i] == key) return strs_[i].str();
  return std::nullopt;
}

namespace {

// A number written exactly, so that two runs compare bit for bit.
std::string exact(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%a", v);
  return b;
}

}  // namespace

std::string Interpreter::variables() const {
  std::string r;
  auto bounds = [](const std::vector<std::int32_t>& b) {
    std::string t = "(";
    for (std::size_t i = 0; i < b.size(); ++i) t += (i ? "," : "") + std::to_string(b[i]);
    return t + ")";
  };
  for (std::size_t i = 0; i < prog_->num_names.size(); ++i) r += prog_->num_names[i] + "=" + exact(nums_[i]) + "\n";
  for (std::size_t i = 0; i < prog_->str_names.size(); ++i)
    r += prog_->str_names[i] + "=\"" + strs_[i].str() + "\"\n";
  for (std::size_t i = 0; i < num_arrays_.size(); ++i) {
    if (num_arrays_[i].bounds.empty()) continue;
    r += prog_->num_array_names[i] + bounds(num_arrays_[i].bounds) + "=";
    for (double v : num_arrays_[i].data) r += " " + exact(v);
    r += "\n";
  }
  for (std::size_t i = 0; i < str_arrays_.size(); ++i) {
    if (str_arrays_[i].bounds.empty()) continue;
    r += prog_->str_array_names[i] + bounds(str_arrays_[i].bounds) + "=";
    for (const Text& v : str_arrays_[i].data) r += " \"" + v.str() + "\"";
    r += "\n";
  }
  return r;
}

int Interpreter::run(std::unique_ptr<Program> program) {
  install(std::move(program));
  status_ = 0;
  reported_ = 0;
  run_error_.reset();
  try {
    execute();
  } catch (const OutputLost&) {
    // the screen is lost, not the files: they are closed (and complete) all the same
    try {
      close_all();
    } catch (const Failure&) {
    }
    throw;
  }
  // Ended inside the error handler, which never resumed: the error ended the program.
  if (status_ == 0 && in_handler_) {
    status_ = 1;
    run_error_ = RunError{err_, erl_};
  }
  // the files are complete when the program ends, whatever comes after it
  try {
    close_all();
  } catch (const Failure& f) {
    // the failure the run said last (the one that stopped it, met again as a file's last
    // bytes go to a full disk) is not said twice
    if (reported_ != f.code()) report(f.code(), last_line());
    if (status_ == 0) run_error_ = RunError{f.code(), last_line()};
    if (status_ == 0) status_ = 1;
  }
  console_.flush();
  return status_;
}

// ---------------------------------------------------------------- errors

void Interpreter::report(int code, std::int32_t line) {
  reported_ = code;
  if (console_.screen().col() > 1) console_.write("\r");
  console_.write_line(error_message(code) + " in " + std::to_string(line));
}

std::int32_t Interpreter::last_line() const {
  return prog_ && !prog_->stmts.empty() ? prog_->stmts[cur_].line : 0;
}

void Interpreter::stop_for_time() {
  if (console_.screen().col() > 1) console_.write("\r");
  console_.write_line("Tempo scaduto in " + std::to_string(last_line()));
  status_ = status::time_up;
}

void Interpreter::report_break(std::int32_t line) {
  if (console_.screen().col() > 1) console_.write("\r");
  console_.write_line("Interrotto in " + std::to_string(line));
}

// The one handler: an error goes to the program's ON ERROR handler when it has one and
// is not in it already (true: go on at pc_); else it is reported and ends the run.
bool Interpreter::handle_error(int code) {
  const Stmt& s = prog_->stmts[cur_];
  if (on_error_ >= 0 && !in_handler_) {
    err_ = code;
    erl_ = s.line;
    err_pc_ = cur_;
    resume_next_ = s.next >= 0 ? s.next : cur_ + 1;
    in_handler_ = true;
    pc_ = on_error_;
    return true;
  }
  err_ = code;
  report(code, s.line);
  run_error_ = RunError{code, s.line};
  status_ = 1;
  return false;
}

// ---------------------------------------------------------------- the statement loop

void Interpreter::execute() {
  for (;;) {
    try {
      // CHAIN has installed another program: it runs from its first statement
      // the way of running is chosen here, once: a trace or a debugger has a loop of its own
      while ((options_.hook ? run_hooked(pc_) : plain_ ? run_statements<true>(pc_) : run_register_code(pc_)) ==
             Exit::chained)
        pc_ = 0;
      return;
    } catch (const Failure& f) {
      if (!handle_error(f.code())) return;
    } catch (const std::bad_alloc&) {  // memory the machine could not give
      if (!handle_error(err::out_of_memory)) return;
    } catch (const Break&) {
      report_break(prog_->stmts[cur_].line);
      status_ = 1;
      return;
    } catch (const Stopped&) {
      status_ = 1;
      return;
    } catch (const TimeUp&) {
      stop_for_time();
      return;
    } catch (const Interrupted&) {  // a blocking call cut short by the signal or the timer
      if (time_up && !stop_signal) stop_for_time();
      else status_ = 1;
      return;
    }
  }
}

template <bool Plain>
Interpreter::Exit Interpreter::run_statements(std::int32_t pc) { return statements<Plain, false>(pc); }

Interpreter::Exit Interpreter::step_statement(std::int32_t& pc) { return statements<false, true>(pc); }

// Runs statements from pc (only that one when One is set): pc is the next statement,
// cur_ the running one.
template <bool Plain, bool One>
TCODE_STEP Interpreter::Exit Interpreter::statements(std::int32_t& pc) {
  const Stmt* const stmts = prog_->stmts.data();
  for (;;) {
    if (--budget_ == 0) {
      cur_ = pc;
      periodic();
    }
    cur_ = pc;
    const Stmt& s = stmts[pc];
    ++pc;
    if constexpr (!Plain) {
      if (counts_) [[unlikely]] count_statement(s);
    }
    switch (s.op) {
      case SOp::Nop: break;
      case SOp::Data: break;
      case SOp::SyntaxError: raise(err::syntax);
      case SOp::LetSng: do_let_sng(s); break;
      case SOp::LetDbl: do_let_dbl(s); break;
      case SOp::LetInt: do_let_int(s); break;
      case SOp::LetStr:
        if constexpr (Plain) do_let_str_plain(s);
        else do_let_str(s);
        break;
      case SOp::AppendStr: do_append_str(s); break;
      case SOp::PrependStr: do_prepend_str(s); break;
      case SOp::LetArr: do_let_array(s); break;
      case SOp::AppendArr: do_append_array(s); break;
      case SOp::AddConst: do_add_const(s); break;
      case SOp::AddSng: do_add_sng(s); break;
      case SOp::ForTail: pc = do_for_tail(s, pc); break;
      case SOp::MidAssign: do_mid_assign(s); break;
      case SOp::Goto: pc = do_goto(s); break;
      case SOp::Gosub: pc = do_gosub(s, pc); break;
      case SOp::Return: pc = do_return(s); break;
      case SOp::ReturnTo: pc = do_return(s); break;
      case SOp::IfFalse:
        if constexpr (Plain) pc = do_if_plain(s, pc, false);
        else pc = do_if_false(s, pc);
        break;
      case SOp::IfTrue:
        if constexpr (Plain) pc = do_if_plain(s, pc, true);
        else pc = do_if_true(s, pc);
        break;
      case SOp::OnGoto: pc = do_on(s, pc); break;
      case SOp::OnGosub: pc = do_on(s, pc); break;
      case SOp::For: pc = do_for(s, pc); break;
      case SOp::Next: pc = do_next(s, pc); break;
      case SOp::While: pc = do_while(s, pc); break;
      case SOp::Wend: pc = do_wend(s); break;
      case SOp::End: return do_end(s);
      case SOp::System: return Exit::ended;
      case SOp::Stop: return do_stop(s);
      case SOp::Print: do_print(s); break;
      case SOp::Write: do_write(s); break;
      case SOp::Input: do_input(s); break;
      case SOp::LineInput: do_line_input(s); break;
      case SOp::Read: do_read(s); break;
      case SOp::Restore: do_restore(s); break;
      case SOp::Dim: do_dim(s); break;
      case SOp::Erase: do_erase(s); break;
      case SOp::Clear: do_clear(); break;
      case SOp::DefFn: do_def_fn(s); break;
      case SOp::DefSeg: do_def_seg(s); break;
      case SOp::OnError: if (!do_on_error(s)) return Exit::ended; break;
      case SOp::Resume: pc = do_resume(s); break;
      case SOp::RaiseError: do_raise_error(s);
      case SOp::Open: do_open(s); break;
      case SOp::Close: do_close(s); break;
      case SOp::Field: do_field(s); break;
      case SOp::LSet: do_lset(s, false); break;
      case SOp::RSet: do_lset(s, true); break;
      case SOp::Put: do_put(s); break;
      case SOp::Get: do_get(s); break;
      case SOp::Kill: do_kill(s); break;
      case SOp::Name: do_name(s); break;
      case SOp::Swap: do_swap(s); break;
      case SOp::Randomize: do_randomize(s); break;
      case SOp::Cls: do_cls(); break;
      case SOp::Locate: do_locate(s); break;
      case SOp::Color: do_color(s); break;
      case SOp::Beep: do_beep(); break;
      case SOp::Poke: do_poke(s); break;
      case SOp::Call: raise(err::illegal_function_call);  // no machine code here
      case SOp::Chain: return do_chain(s);
    }
    if constexpr (One) return Exit::stepped;
  }
}

template Interpreter::Exit Interpreter::run_statements<true>(std::int32_t pc);

// With Options::counts: the fast path a statement takes, when it takes one.
void Interpreter::count_statement(const Stmt& s) {
  switch (s.op) {
    case SOp::AppendStr: counts_->met(FastPath::append_str); break;
    case SOp::PrependStr: counts_->met(FastPath::prepend_str); break;
    case SOp::AppendArr: counts_->met(FastPath::append_arr); break;
    case SOp::AddConst: counts_->met(FastPath::add_const); break;
    case SOp::AddSng: counts_->met(FastPath::add_sng); break;
    case SOp::ForTail: counts_->met(FastPath::for_tail); break;
    case SOp::LetStr: {
      const Node& v = nodes_[s.b];
      if (v.op == Op::VarStr) counts_->met(FastPath::share_str);
      else if (v.op == Op::Concat && nodes_[v.a].op == Op::VarStr) counts_->met(FastPath::share_append);
      break;
    }
    case SOp::IfTrue: case SOp::IfFalse: {
      const Op op = nodes_[s.a].op;
      if (op >= Op::Eq && op <= Op::Ge) counts_->met(FastPath::if_compare);
      break;
    }
    default: break;
  }
}

// Every so many statements: show the screen and look for Ctrl+C / Ctrl+Break.
void Interpreter::periodic() {
  steps_ += budget_look;
  budget_ = budget_look;
  check_stop();
  if (options_.step_limit && steps_ >= options_.step_limit) throw Stopped{};
  auto now = std::chrono::steady_clock::now();
  if (now - last_flush_ < std::chrono::milliseconds(40)) return;
  last_flush_ = now;
  // what the program printed shows within a moment, on the terminal or through a pipe
  // (the stream console gathers its output in large pieces)
  console_.flush();
  if (!console_.interactive()) return;
  while (auto k = console_.poll_key()) {
    if (!k->extended && k->code == 3) {
      if (!pause_on_break_) throw Break{};
      request_pause();  // the register code leaves at its next statement; later keys wait
      return;
    }
    keys_.push_back(*k);
  }
}

// ---------------------------------------------------------------- assignments

TCODE_STEP void Interpreter::do_let_sng(const Stmt& s) {
  Num v = operand(s.b);
  if (!(std::fabs(v.v) <= FLT_MAX)) raise(err::overflow);
  nums_[s.a] = static_cast<float>(v.v);
}

TCODE_STEP void Interpreter::do_let_dbl(const Stmt& s) { nums_[s.a] = eval(s.b).v; }

TCODE_STEP void Interpreter::do_let_int(const Stmt& s) { nums_[s.a] = to_int16(eval(s.b).v); }

// A$=B$ shares B$'s bytes; A$=B$+X shares them and adds X where B$'s buffer has room
// behind B$ that no other value claims.
TCODE_STEP void Interpreter::do_let_str(const Stmt& s) {
  const Node& v = nodes_[s.b];
  if (v.op == Op::VarStr) {
    if (fielded_[s.a]) unbind(s.a);
    strs_[s.a] = strs_[v.a];
    return;
  }
  if (v.op == Op::Concat && nodes_[v.a].op == Op::VarStr) {
    Text r = strs_[nodes_[v.a].a];
    std::string tmp;
    std::string_view tail = view_s(v.b, tmp);
    check_length(r.size() + tail.size());
    r.append(tail);
    if (fielded_[s.a]) unbind(s.a);
    strs_[s.a] = std::move(r);
    return;
  }
  std::string tmp;
  store_str(s.a, view_s(s.b, tmp));
}

// A$=X of the reference run: the value computed whole, then stored as a copy.
TCODE_STEP void Interpreter::do_let_str_plain(const Stmt& s) {
  std::string v = eval_s(s.b);
  store_str(s.a, v);
}

// S$=S$+X: the tail is added in place, without copying S$.
TCODE_STEP void Interpreter::do_append_str(const Stmt& s) {
  std::string tmp;
  std::string_view tail = view_s(s.b, tmp);  // S$=S$+S$ too: append reads before it grows
  if (fielded_[s.a]) unbind(s.a);
  Text& t = strs_[s.a];
  check_length(t.size() + tail.size());
  t.append(tail);
}

// S$=X+S$: the head is put in front in place, into room kept before S$.
TCODE_STEP void Interpreter::do_prepend_str(const Stmt& s) {
  std::string tmp;
  std::string_view head = view_s(s.b, tmp);
  Text& t = strs_[s.a];
  check_length(t.size() + head.size());
  if (fielded_[s.a]) unbind(s.a);
  t.prepend(head);
}

// I=I+c: the sum, rounded and checked as the addition and the store would do it.
TCODE_STEP void Interpreter::do_add_const(const Stmt& s) {
  const double r = nums_[s.a] + nodes_[s.c].num;
  switch (static_cast<Ty>(s.flag)) {
    case Ty::Int:
      if (!(r >= -32768.0 && r <= 32767.0)) raise(err::overflow);
      nums_[s.a] = r;
      break;
    case Ty::Sng:
      if (!(std::fabs(r) <= FLT_MAX)) raise(err::overflow);
      nums_[s.a] = static_cast<float>(r);
      break;
    default:
      if (!std::isfinite(r)) raise(err::overflow);
      nums_[s.a] = r;
  }
}

// S=S+X: the sum as the addition (in the wider precision of X) and the store make it.
TCODE_STEP void Interpreter::do_add_sng(const Stmt& s) {
  const double x = operand(s.b).v;
  const double r = nums_[s.a] + x;
  if (!(std::fabs(r) <= FLT_MAX)) raise(std::isnan(r) ? err::illegal_function_call : err::overflow);
  nums_[s.a] = static_cast<float>(r);
}

// I=I+c:IF test GOTO n in one step; the test runs as the IF statement that follows.
TCODE_STEP std::int32_t Interpreter::do_for_tail(const Stmt& s, std::int32_t pc) {
  do_add_const(s);
  cur_ = pc;  // errors of the test are the IF's
  if (!test(s.b)) return pc + 1;
  if (s.d < 0) raise(err::undefined_line);
  return s.d;
}

// A$(I)=A$(I)+X: X is added to the element in place.
TCODE_STEP void Interpreter::do_append_array(const Stmt& s) {
  const LValue& lv = prog_->lvalues[s.a];
  Text& t = str_element(lv.slot, lv.subs, lv.nsubs);
  std::string tmp;
  std::string_view tail = view_s(s.b, tmp);
  check_length(t.size() + tail.size());
  t.append(tail);
}

TCODE_STEP void Interpreter::do_let_array(const Stmt& s) {
  const LValue& lv = prog_->lvalues[s.a];
  if (lv.is_string) {
    std::string v = eval_s(s.b);
    str_element(lv.slot, lv.subs, lv.nsubs) = v;
  } else {
    Num v = eval(s.b);
    double c = convert_to(v.v, lv.ty);
    num_element(lv.slot, lv.subs, lv.nsubs) = c;
  }
}

// MID$(T$, start [, length]) = V$: V$ replaces characters of T$ in place.
TCODE_STEP void Interpreter::do_mid_assign(const Stmt& s) {
  const LValue& lv = prog_->lvalues[s.a];
  int start = eval_int(args_[s.b]);
  int len = args_[s.b + 1] >= 0 ? eval_int(args_[s.b + 1]) : 32767;
  std::string v = eval_s(s.c);
  Text& target = lv.is_array ? str_element(lv.slot, lv.subs, lv.nsubs) : strs_[lv.slot];
  const std::size_t size = target.size();
  if (start < 1 || len < 0 || start > static_cast<int>(size)) raise(err::illegal_function_call);
  std::size_t n = std::min({static_cast<std::size_t>(len), v.size(), size - (start - 1)});
  // a value that shares its bytes gets its own before they change
  char* t = target.writable();
  std::copy_n(v.data(), n, t + (start - 1));
  if (!lv.is_array && fielded_[lv.slot]) {
    // write through to the record buffer
    std::string copy = strs_[lv.slot].str();
    store_str(lv.slot, copy);
  }
}

// ---------------------------------------------------------------- jumps and subroutines

TCODE_STEP std::int32_t Interpreter::do_goto(const Stmt& s) {
  if (s.a < 0) raise(err::undefined_line);
  return s.a;
}

TCODE_STEP void Interpreter::push_gosub(std::int32_t ret) {
  push_return(ret, plain_ ? nullptr : register_code_.code.data() + register_code_.entry[ret]);
}

TCODE_STEP std::int32_t Interpreter::do_gosub(const Stmt& s, std::int32_t pc) {
  if (s.a < 0) raise(err::undefined_line);
  push_gosub(pc);
  return s.a;
}

// RETURN, or RETURN n (ReturnTo); the FOR loops opened in the subroutine are closed.
TCODE_STEP std::int32_t Interpreter::do_return(const Stmt& s) {
  const std::int32_t ret = innermost_return().ret;
  if (s.op == SOp::ReturnTo && s.a < 0) raise(err::undefined_line);
  pop_return();
  return s.op == SOp::Return ? ret : s.a;
}

TCODE_STEP std::int32_t Interpreter::do_if_false(const Stmt& s, std::int32_t pc) {
  if (test_elements(s.a)) return pc;
  if (s.b < 0) raise(err::undefined_line);
  return s.b;
}

// IF of the reference run: the condition's value, as any expression's.
TCODE_STEP std::int32_t Interpreter::do_if_plain(const Stmt& s, std::int32_t pc, bool jump_when) {
  if (truth(s.a) != jump_when) return pc;
  if (s.b < 0) raise(err::undefined_line);
  return s.b;
}

TCODE_STEP std::int32_t Interpreter::do_if_true(const Stmt& s, std::int32_t pc) {
  if (!test_elements(s.a)) return pc;
  if (s.b < 0) raise(err::undefined_line);
  return s.b;
}

// ON k GOTO / ON k GOSUB: the k-th target; k out of 1..count goes on with pc.
TCODE_STEP std::int32_t Interpreter::do_on(const Stmt& s, std::int32_t pc) {
  Num v = eval(s.a);
  double r = round_half_away(v.v);
  if (!(r >= 0 && r <= 255)) raise(err::illegal_function_call);
  int k = static_cast<int>(r);
  if (k < 1 || k > s.d) return pc;
  std::int32_t target = args_[s.c + k - 1];
  if (target < 0) raise(err::undefined_line);
  if (s.op == SOp::OnGosub) push_gosub(pc);
  return target;
}

// ---------------------------------------------------------------- loops

// FOR: sets the variable, and either opens the loop or, when it would not run even
// once, jumps past its NEXT.
TCODE_STEP std::int32_t Interpreter::do_for(const Stmt& s, std::int32_t pc) {
  Ty t = static_cast<Ty>(s.flag);
  Num start = eval(s.b);
  double v = convert_to(start.v, t);
  nums_[s.a] = v;
  double limit = convert_to(eval(args_[s.c]).v, t);
  double step = args_[s.c + 1] >= 0 ? convert_to(eval(args_[s.c + 1]).v, t) : 1.0;
  close_loop_of(s.a);
  bool runs = step >= 0 ? v <= limit : v >= limit;
  if (!runs) {
    if (s.d < 0) raise(err::for_without_next);
    return s.d;
  }
  if (fors_.size() >= max_for_depth) raise(err::out_of_memory);
  fors_.push_back({s.a, t, limit, step, pc, plain_ ? nullptr : register_code_.code.data() + register_code_.entry[pc],
                   gosubs_.top()});
  return pc;
}

// NEXT [v]: steps the loop of v (closing the loops inside it), or the innermost one;
// back to the body while the variable is within the limit, else the loop is closed.
TCODE_STEP std::int32_t Interpreter::do_next(const Stmt& s, std::int32_t pc) {
  ForFrame& f = loop_of_next(s.a);
  if (step_loop(f)) return f.body;
  fors_.pop_back();
  return pc;
}

TCODE_STEP std::int32_t Interpreter::do_while(const Stmt& s, std::int32_t pc) {
  if (s.b < 0) raise(err::while_without_wend);
  return truth(s.a) ? pc : s.b;
}

TCODE_STEP std::int32_t Interpreter::do_wend(const Stmt& s) {
  if (s.a < 0) raise(err::wend_without_while);
  return s.a;
}

// ---------------------------------------------------------------- ending, the error trap

TCODE_STEP Interpreter::Exit Interpreter::do_end(const Stmt& s) {
  if (s.flag && in_handler_) raise(err::no_resume);  // ran off the end in a handler
  return Exit::ended;
}

TCODE_STEP Interpreter::Exit Interpreter::do_stop(const Stmt& s) {
  report_break(s.line);
  return Exit::ended;
}

// ON ERROR GOTO n sets the handler; ON ERROR GOTO 0 removes it, and inside the handler
// gives up: the error is reported as if never trapped (false: the run ends).
TCODE_STEP bool Interpreter::do_on_error(const Stmt& s) {
  if (s.a != -2) {
    if (s.a < 0) raise(err::undefined_line);
    on_error_ = s.a;
    return true;
  }
  on_error_ = -1;
  if (!in_handler_) return true;
  in_handler_ = false;
  report(err_, erl_);
  run_error_ = RunError{err_, erl_};
  status_ = 1;
  return false;
}

// RESUME: the failing statement again; RESUME NEXT: the one after it; RESUME n.
TCODE_STEP std::int32_t Interpreter::do_resume(const Stmt& s) {
  if (!in_handler_) raise(err::resume_without_error);
  in_handler_ = false;
  if (s.flag == 0) return err_pc_;
  if (s.flag == 1) return resume_next_;
  if (s.a < 0) raise(err::undefined_line);
  return s.a;
}

TCODE_STEP void Interpreter::do_raise_error(const Stmt& s) {
  double v = std::round(eval(s.a).v);
  if (v < 1 || v > 255) raise(err::illegal_function_call);
  raise(static_cast<int>(v));
}

// ---------------------------------------------------------------- program state

TCODE_STEP void Interpreter::do_restore(const Stmt& s) {
  if (s.a < 0) raise(err::undefined_line);
  data_ptr_ = static_cast<std::size_t>(s.a);
}

TCODE_STEP void Interpreter::do_clear() {
  close_all();
  reset_variables();
  fors_.clear();
  gosubs_.clear();
}

TCODE_STEP void Interpreter::do_def_fn(const Stmt& s) { fn_defined_[s.a] = 1; }

#undef TCODE_STEP

}  // namespace tola::tcode
