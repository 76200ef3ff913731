#include "tcode/interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "console/failure.h"
#include "console/files.h"
#include "tcode/arith.h"
#include "tcode/errors.h"
#include "tcode/loader.h"

namespace tola::tcode {

namespace {

[[noreturn]] void mismatch() { raise(err::type_mismatch); }

void check_length(std::size_t n) {
  if (n > max_string_length) raise(err::string_too_long);
}

}  // namespace

Interpreter::Interpreter(Console& console, Options options) : console_(console), options_(options) {
  last_flush_ = std::chrono::steady_clock::now();
}

Interpreter::~Interpreter() {
  try {
    close_all();
  } catch (...) {
  }
}

void Interpreter::install(std::unique_ptr<Program> program) {
  prog_ = std::move(program);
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
  nums_.assign(prog_->num_names.size(), 0.0);
  strs_.assign(prog_->str_names.size(), std::string());
  fielded_.assign(prog_->str_names.size(), 0);
  num_arrays_.assign(prog_->num_array_names.size(), NumArray{});
  str_arrays_.assign(prog_->str_array_names.size(), StrArray{});
  fn_defined_.assign(prog_->functions.size(), 0);
  data_ptr_ = 0;
}

void Interpreter::close_all() {
  for (auto& [n, binds] : fields_)
    for (auto& b : binds) fielded_[b.slot] = 0;
  fields_.clear();
  auto chans = std::move(channels_);
  channels_.clear();
  for (auto& [n, ch] : chans) ch->close();
}

std::optional<double> Interpreter::number(const std::string& key) const {
  for (std::size_t i = 0; i < prog_->num_names.size(); ++i)
    if (prog_->num_names[i] == key) return nums_[i];
  return std::nullopt;
}

std::optional<std::string> Interpreter::text(const std::string& key) const {
  for (std::size_t i = 0; i < prog_->str_names.size(); ++i)
    if (prog_->str_names[i] == key) return strs_[i];
  return std::nullopt;
}

int Interpreter::run(std::unique_ptr<Program> program) {
  install(std::move(program));
  status_ = 0;
  execute();
  console_.flush();
  return status_;
}

void Interpreter::report(int code, std::int32_t line) {
  if (console_.screen().col() > 1) console_.write("\r");
  console_.write_line(error_message(code) + " in " + std::to_string(line));
}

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
  status_ = 1;
  return false;
}

void Interpreter::execute() {
  for (;;) {
    try {
      for (;;) {
        // the statement loop: pc_ is the next statement, cur_ the running one
        const Stmt* stmts = prog_->stmts.data();
        std::int32_t pc = pc_;
        for (;;) {
          if (--budget_ == 0) {
            cur_ = pc;
            periodic();
          }
          cur_ = pc;
          const Stmt& s = stmts[pc];
          ++pc;
          switch (s.op) {
            case SOp::Nop:
            case SOp::Data:
              break;
            case SOp::SyntaxError:
              raise(err::syntax);
            case SOp::LetSng: {
              Num v = operand(s.b);
              if (!(std::fabs(v.v) <= FLT_MAX)) raise(err::overflow);
              nums_[s.a] = static_cast<float>(v.v);
              break;
            }
            case SOp::LetDbl:
              nums_[s.a] = eval(s.b).v;
              break;
            case SOp::LetInt:
              nums_[s.a] = to_int16(eval(s.b).v);
              break;
            case SOp::LetStr:
              store_str(s.a, eval_s(s.b));
              break;
            case SOp::AppendStr: {
              std::string tail = eval_s(s.b);
              if (fielded_[s.a]) unbind(s.a);
              std::string& t = strs_[s.a];
              check_length(t.size() + tail.size());
              t += tail;
              break;
            }
            case SOp::LetArr: {
              const LValue& lv = prog_->lvalues[s.a];
              if (lv.is_string) {
                std::string v = eval_s(s.b);
                str_element(lv.slot, lv.subs, lv.nsubs) = std::move(v);
              } else {
                Num v = eval(s.b);
                double c = convert_to(v.v, lv.ty);
                num_element(lv.slot, lv.subs, lv.nsubs) = c;
              }
              break;
            }
            case SOp::MidAssign: {
              const LValue& lv = prog_->lvalues[s.a];
              int start = eval_int(args_[s.b]);
              int len = args_[s.b + 1] >= 0 ? eval_int(args_[s.b + 1]) : 32767;
              std::string v = eval_s(s.c);
              std::string& t = str_ref(lv);
              if (start < 1 || len < 0 || start > static_cast<int>(t.size())) raise(err::illegal_function_call);
              std::size_t n = std::min({static_cast<std::size_t>(len), v.size(), t.size() - (start - 1)});
              t.replace(static_cast<std::size_t>(start - 1), n, v.substr(0, n));
              if (!lv.is_array && fielded_[lv.slot]) {
                // write through to the record buffer
                std::string copy = t;
                store_str(lv.slot, copy);
              }
              break;
            }
            case SOp::Goto:
              if (s.a < 0) raise(err::undefined_line);
              pc = s.a;
              break;
            case SOp::Gosub:
              if (s.a < 0) raise(err::undefined_line);
              if (gosubs_.size() >= max_gosub_depth) raise(err::out_of_memory);
              gosubs_.push_back({pc, fors_.size()});
              pc = s.a;
              break;
            case SOp::Return:
            case SOp::ReturnTo: {
              if (gosubs_.empty()) raise(err::return_without_gosub);
              if (s.op == SOp::ReturnTo && s.a < 0) raise(err::undefined_line);
              GosubFrame f = gosubs_.back();
              gosubs_.pop_back();
              if (fors_.size() > f.for_depth) fors_.resize(f.for_depth);
              pc = s.op == SOp::Return ? f.ret : s.a;
              break;
            }
            case SOp::IfFalse:
              if (operand(s.a).v == 0) {
                if (s.b < 0) raise(err::undefined_line);
                pc = s.b;
              }
              break;
            case SOp::IfTrue:
              if (operand(s.a).v != 0) {
                if (s.b < 0) raise(err::undefined_line);
                pc = s.b;
              }
              break;
            case SOp::OnGoto:
            case SOp::OnGosub: {
              Num v = eval(s.a);
              double r = std::round(v.v);
              if (r < 0 || r > 255) raise(err::illegal_function_call);
              int k = static_cast<int>(r);
              if (k >= 1 && k <= s.d) {
                std::int32_t target = args_[s.c + k - 1];
                if (target < 0) raise(err::undefined_line);
                if (s.op == SOp::OnGosub) {
                  if (gosubs_.size() >= max_gosub_depth) raise(err::out_of_memory);
                  gosubs_.push_back({pc, fors_.size()});
                }
                pc = target;
              }
              break;
            }
            case SOp::For: {
              Ty t = static_cast<Ty>(s.flag);
              Num start = eval(s.b);
              double v = convert_to(start.v, t);
              nums_[s.a] = v;
              double limit = convert_to(eval(args_[s.c]).v, t);
              double step = args_[s.c + 1] >= 0 ? convert_to(eval(args_[s.c + 1]).v, t) : 1.0;
              // a FOR of the same variable replaces the open one and those inside it
              std::size_t floor = gosubs_.empty() ? 0 : gosubs_.back().for_depth;
              for (std::size_t i = fors_.size(); i > floor; --i) {
                if (fors_[i - 1].slot == s.a) {
                  fors_.resize(i - 1);
                  break;
                }
              }
              bool runs = step >= 0 ? v <= limit : v >= limit;
              if (!runs) {
                if (s.d < 0) raise(err::for_without_next);
                pc = s.d;
                break;
              }
              if (fors_.size() >= max_for_depth) raise(err::out_of_memory);
              fors_.push_back({s.a, t, limit, step, pc});
              break;
            }
            case SOp::Next: {
              std::size_t floor = gosubs_.empty() ? 0 : gosubs_.back().for_depth;
              if (fors_.size() <= floor) raise(err::next_without_for);
              if (s.a >= 0) {
                while (fors_.size() > floor && fors_.back().slot != s.a) fors_.pop_back();
                if (fors_.size() <= floor) raise(err::next_without_for);
              }
              ForFrame& f = fors_.back();
              double v = nums_[f.slot];
              Num r = arith_add({v, f.ty}, {f.step, f.ty});
              double nv = convert_to(r.v, f.ty);
              nums_[f.slot] = nv;
              if (f.step >= 0 ? nv <= f.limit : nv >= f.limit) pc = f.body;
              else fors_.pop_back();
              break;
            }
            case SOp::While:
              if (s.b < 0) raise(err::while_without_wend);
              if (!truth(s.a)) pc = s.b;
              break;
            case SOp::Wend:
              if (s.a < 0) raise(err::wend_without_while);
              pc = s.a;
              break;
            case SOp::End:
              if (s.flag && in_handler_) raise(err::no_resume);  // ran off the end in a handler
              return;
            case SOp::System:
              return;
            case SOp::Stop:
              if (console_.screen().col() > 1) console_.write("\r");
              console_.write_line("Break in " + std::to_string(s.line));
              return;
            case SOp::Print:
              do_print(s);
              break;
            case SOp::Write:
              do_write(s);
              break;
            case SOp::Input:
              do_input(s);
              break;
            case SOp::LineInput:
              do_line_input(s);
              break;
            case SOp::Read:
              do_read(s);
              break;
            case SOp::Restore:
              data_ptr_ = static_cast<std::size_t>(s.a);
              break;
            case SOp::Dim:
              do_dim(s);
              break;
            case SOp::Erase:
              for (std::int32_t i = 0; i < s.d; ++i) {
                std::int32_t id = args_[s.c + i];
                if (id & 1) {
                  if (str_arrays_[id / 2].bounds.empty()) raise(err::illegal_function_call);
                  str_arrays_[id / 2] = StrArray{};
                } else {
                  if (num_arrays_[id / 2].bounds.empty()) raise(err::illegal_function_call);
                  num_arrays_[id / 2] = NumArray{};
                }
              }
              break;
            case SOp::Clear:
              close_all();
              reset_variables();
              fors_.clear();
              gosubs_.clear();
              break;
            case SOp::DefFn:
              fn_defined_[s.a] = 1;
              break;
            case SOp::DefSeg:
              if (s.a < 0) {
                segment_ = -1;
              } else {
                double v = std::round(eval(s.a).v);
                if (v < -32768 || v > 65535) raise(err::illegal_function_call);
                segment_ = v < 0 ? static_cast<long>(v) + 65536 : static_cast<long>(v);
              }
              break;
            case SOp::OnError:
              if (s.a == -2) {
                on_error_ = -1;
                if (in_handler_) {
                  // the handler gives up: the error is reported as if never trapped
                  in_handler_ = false;
                  report(err_, erl_);
                  status_ = 1;
                  return;
                }
              } else {
                if (s.a < 0) raise(err::undefined_line);
                on_error_ = s.a;
              }
              break;
            case SOp::Resume:
              if (!in_handler_) raise(err::resume_without_error);
              in_handler_ = false;
              if (s.flag == 0) pc = err_pc_;
              else if (s.flag == 1) pc = resume_next_;
              else {
                if (s.a < 0) raise(err::undefined_line);
                pc = s.a;
              }
              break;
            case SOp::RaiseError: {
              double v = std::round(eval(s.a).v);
              if (v < 1 || v > 255) raise(err::illegal_function_call);
              raise(static_cast<int>(v));
            }
            case SOp::Open:
              do_open(s);
              break;
            case SOp::Close:
              do_close(s);
              break;
            case SOp::Field:
              do_field(s);
              break;
            case SOp::LSet:
              do_lset(s, false);
              break;
            case SOp::RSet:
              do_lset(s, true);
              break;
            case SOp::Put: {
              Channel& ch = channel(channel_number(s.a));
              long rec = 0;
              if (s.b >= 0) {
                double r = std::round(eval(s.b).v);
                if (r < 1 || r > 16777215) raise(err::bad_record_number);
                rec = static_cast<long>(r);
              }
              ch.put(rec);
              break;
            }
            case SOp::Get:
              do_get(s);
              break;
            case SOp::Kill: {
              std::string name = eval_s(s.a);
              for (auto& [n, ch] : channels_)
                if (!ch->is_device() && ch->path() == resolve_name(name)) raise(err::file_already_open);
              delete_files(name);
              break;
            }
            case SOp::Name: {
              std::string from = eval_s(s.a), to = eval_s(s.b);
              rename_file(resolve_name(from), to);
              break;
            }
            case SOp::Swap:
              do_swap(s);
              break;
            case SOp::Randomize:
              do_randomize(s);
              break;
            case SOp::Cls:
              console_.screen().clear();
              break;
            case SOp::Locate:
              do_locate(s);
              break;
            case SOp::Color:
              do_color(s);
              break;
            case SOp::Beep:
              console_.bell();
              break;
            case SOp::Poke: {
              double a = std::round(eval(s.a).v);
              double v = std::round(eval(s.b).v);
              if (a < -32768 || a > 65535 || v < 0 || v > 255) raise(err::illegal_function_call);
              poke(static_cast<long>(a < 0 ? a + 65536 : a), static_cast<int>(v));
              break;
            }
            case SOp::Call:
              raise(err::illegal_function_call);  // no machine code here
            case SOp::Chain:
              do_chain(s);
              // the new program starts from its first statement
              goto restart;
          }
          if (false) {
          restart:
            stmts = prog_->stmts.data();
            pc = 0;
          }
        }
      }
    } catch (const BasicError& e) {
      if (!handle_error(e.code)) return;
    } catch (const Failure& f) {
      if (!handle_error(f.code())) return;
    } catch (const Break&) {
      if (console_.screen().col() > 1) console_.write("\r");
      console_.write_line("Break in " + std::to_string(prog_->stmts[cur_].line));
      status_ = 1;
      return;
    }
  }
}

// Every so many statements: show the screen and look for Ctrl+C / Ctrl+Break.
void Interpreter::periodic() {
  budget_ = 1u << 15;
  if (!console_.interactive()) return;
  auto now = std::chrono::steady_clock::now();
  if (now - last_flush_ < std::chrono::milliseconds(40)) return;
  last_flush_ = now;
  console_.flush();
  while (auto k = console_.poll_key()) {
    if (!k->extended && k->code == 3) throw Break{};
    keys_.push_back(*k);
  }
}

// ---------------------------------------------------------------- expressions

// Leaves are read in place; everything else goes through eval.
inline Num Interpreter::operand(std::int32_t n) {
  const Node& nd = nodes_[n];
  if (nd.op == Op::VarNum) return {nums_[nd.a], nd.ty};
  if (nd.op == Op::ConstNum) return {nd.num, nd.ty};
  return eval(n);
}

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
    default: mismatch();
  }
}

// Kept apart from eval so that the numeric evaluator needs no string temporaries.
Num Interpreter::compare_strings(const Node& nd) {
  std::string x = eval_s(nd.a);
  std::string y = eval_s(nd.b);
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
    case Op::VarStr: return strs_[nd.a];
    case Op::ArrStr: return str_element(nd.c, nd.a, nd.b);
    case Op::Concat: {
      std::string x = eval_s(nd.a);
      std::string y = eval_s(nd.b);
      check_length(x.size() + y.size());
      x += y;
      return x;
    }
    case Op::Builtin: return builtin_s(nd);
    case Op::UserFn: return call_user_s(nd);
    default: mismatch();
  }
}

double& Interpreter::num_element(std::int32_t slot, std::int32_t subs, std::int32_t nsubs) {
  NumArray& a = num_arrays_[slot];
  if (a.bounds.empty()) {  // first use without DIM: bound 10 in every dimension
    a.bounds.assign(static_cast<std::size_t>(nsubs), 10);
    std::size_t n = 1;
    for (int i = 0; i < nsubs; ++i) n *= 11;
    a.data.assign(n, 0.0);
  }
  if (static_cast<std::int32_t>(a.bounds.size()) != nsubs) raise(err::subscript_out_of_range);
  std::size_t index = 0;
  for (std::int32_t i = 0; i < nsubs; ++i) {
    double v = std::round(eval(args_[subs + i]).v);
    if (!(v >= 0 && v <= a.bounds[i])) raise(err::subscript_out_of_range);
    index = index * (static_cast<std::size_t>(a.bounds[i]) + 1) + static_cast<std::size_t>(v);
  }
  return a.data[index];
}

std::string& Interpreter::str_element(std::int32_t slot, std::int32_t subs, std::int32_t nsubs) {
  StrArray& a = str_arrays_[slot];
  if (a.bounds.empty()) {
    a.bounds.assign(static_cast<std::size_t>(nsubs), 10);
    std::size_t n = 1;
    for (int i = 0; i < nsubs; ++i) n *= 11;
    a.data.assign(n, std::string());
  }
  if (static_cast<std::int32_t>(a.bounds.size()) != nsubs) raise(err::subscript_out_of_range);
  std::size_t index = 0;
  for (std::int32_t i = 0; i < nsubs; ++i) {
    double v = std::round(eval(args_[subs + i]).v);
    if (!(v >= 0 && v <= a.bounds[i])) raise(err::subscript_out_of_range);
    index = index * (static_cast<std::size_t>(a.bounds[i]) + 1) + static_cast<std::size_t>(v);
  }
  return a.data[index];
}

void Interpreter::bind_params(const UserFunction& f, const Node& nd, std::vector<double>& saved_n,
                              std::vector<std::string>& saved_s) {
  if (!fn_defined_[nd.c]) raise(err::undefined_function);
  if (static_cast<std::int32_t>(f.params.size()) != nd.b) raise(err::syntax);
  if (fn_depth_ >= max_function_depth) raise(err::out_of_memory);
  // arguments are evaluated before any parameter takes its value
  std::vector<Num> nv(f.params.size());
  std::vector<std::string> sv(f.params.size());
  for (std::size_t i = 0; i < f.params.size(); ++i) {
    if (f.params[i].is_string) sv[i] = eval_s(args_[nd.a + i]);
    else nv[i] = eval(args_[nd.a + i]);
  }
  for (std::size_t i = 0; i < f.params.size(); ++i) {
    const LValue& p = f.params[i];
    if (p.is_string) {
      saved_s.push_back(std::move(strs_[p.slot]));
      strs_[p.slot] = std::move(sv[i]);
    } else {
      saved_n.push_back(nums_[p.slot]);
      nums_[p.slot] = convert_to(nv[i].v, p.ty);
    }
  }
  ++fn_depth_;
}

void Interpreter::restore_params(const UserFunction& f, std::vector<double>& saved_n,
                                 std::vector<std::string>& saved_s) {
  --fn_depth_;
  std::size_t in = 0, is = 0;
  for (const LValue& p : f.params) {
    if (p.is_string) strs_[p.slot] = std::move(saved_s[is++]);
    else nums_[p.slot] = saved_n[in++];
  }
}

Num Interpreter::call_user(const Node& nd) {
  const UserFunction& f = prog_->functions[nd.c];
  if (f.ty == Ty::Str) mismatch();
  std::vector<double> sn;
  std::vector<std::string> ss;
  bind_params(f, nd, sn, ss);
  Num r;
  try {
    r = eval(f.body);
    r = {convert_to(r.v, f.ty), f.ty};
  } catch (...) {
    restore_params(f, sn, ss);
    throw;
  }
  restore_params(f, sn, ss);
  return r;
}

std::string Interpreter::call_user_s(const Node& nd) {
  const UserFunction& f = prog_->functions[nd.c];
  if (f.ty != Ty::Str) mismatch();
  std::vector<double> sn;
  std::vector<std::string> ss;
  bind_params(f, nd, sn, ss);
  std::string r;
  try {
    r = eval_s(f.body);
  } catch (...) {
    restore_params(f, sn, ss);
    throw;
  }
  restore_params(f, sn, ss);
  return r;
}

// ---------------------------------------------------------------- stores

void Interpreter::store_str(std::int32_t slot, std::string v) {
  if (fielded_[slot]) unbind(slot);
  strs_[slot] = std::move(v);
}

// A string variable assigned with LET is no longer part of a record buffer.
void Interpreter::unbind(std::int32_t slot) {
  fielded_[slot] = 0;
  for (auto& [n, binds] : fields_)
    binds.erase(std::remove_if(binds.begin(), binds.end(), [&](const FieldBinding& b) { return b.slot == slot; }),
                binds.end());
}

std::string& Interpreter::str_ref(const LValue& lv) {
  if (lv.is_array) return str_element(lv.slot, lv.subs, lv.nsubs);
  return strs_[lv.slot];
}

void Interpreter::store(const LValue& lv, Num v) {
  if (lv.is_string) mismatch();
  double c = convert_to(v.v, lv.ty);
  if (lv.is_array) num_element(lv.slot, lv.subs, lv.nsubs) = c;
  else nums_[lv.slot] = c;
}

void Interpreter::store(const LValue& lv, std::string v) {
  if (!lv.is_string) mismatch();
  if (lv.is_array) str_element(lv.slot, lv.subs, lv.nsubs) = std::move(v);
  else store_str(lv.slot, std::move(v));
}

// ---------------------------------------------------------------- memory

int Interpreter::peek(long address) {
  if ((segment_ == 0xB800 || segment_ == 0xB000) && address < screen_image_size) {
    Cell c = console_.screen().cell(static_cast<int>(address / 2 / screen_cols) + 1,
                                    static_cast<int>(address / 2 % screen_cols) + 1);
    return address % 2 == 0 ? c.ch : c.attr;
  }
  long seg = segment_ < 0 ? 0x10000 : segment_;
  auto it = memory_.find(seg * 16 + address);
  return it == memory_.end() ? 0 : it->second;
}

void Interpreter::poke(long address, int value) {
  if ((segment_ == 0xB800 || segment_ == 0xB000) && address < screen_image_size) {
    Screen& sc = console_.screen();
    int row = static_cast<int>(address / 2 / screen_cols) + 1;
    int col = static_cast<int>(address / 2 % screen_cols) + 1;
    Cell c = sc.cell(row, col);
    if (address % 2 == 0) sc.put(row, col, static_cast<unsigned char>(value), c.attr);
    else sc.set_cell_attribute(row, col, static_cast<unsigned char>(value));
    return;
  }
  long seg = segment_ < 0 ? 0x10000 : segment_;
  memory_[seg * 16 + address] = static_cast<std::uint8_t>(value);
}

// ---------------------------------------------------------------- random numbers

double Interpreter::next_random() {
  rnd_seed_ = (rnd_seed_ * 16598013u + 12820163u) & 0xFFFFFFu;
  rnd_last_ = static_cast<float>(rnd_seed_ / 16777216.0);
  return rnd_last_;
}

void Interpreter::do_randomize(const Stmt& s) {
  double seed;
  if (s.a >= 0) {
    seed = eval(s.a).v;
  } else {
    for (;;) {
      console_.write("Random number seed (-32768 to 32767)? ");
      std::string line = console_line();
      auto p = parse_number(line);
      if (p && p->value.v >= -32768 && p->value.v <= 32767) {
        seed = p->value.v;
        break;
      }
      console_.write_line("?Redo from start");
    }
  }
  std::uint64_t bits;
  double sd = seed;
  std::memcpy(&bits, &sd, sizeof bits);
  rnd_seed_ = static_cast<std::uint32_t>((bits ^ (bits >> 24) ^ (bits >> 48)) & 0xFFFFFFu);
}

}  // namespace tola::tcode
