// The T-Code interpreter: runs a loaded program (program.h) over a console. Its state
// is the members below: typed variable slots, arrays, the FOR and GOSUB stacks, the
// error trap, open channels. The statement loop is Interpreter::run_statements
// (interpreter.cpp), one call per statement; the rest lives by role:
//   interpreter.cpp  the run, the statement loop, assignments and control statements
//   evaluator.cpp    expressions, array elements, user functions, stores
//   functions.cpp    built-in functions, RND and RANDOMIZE
//   print.cpp        PRINT, PRINT USING, WRITE
//   statements.cpp   INPUT, READ, arrays, files, screen statements, CHAIN
//   memory.cpp       PEEK, POKE, DEF SEG
//   run_register_code.cpp  the run of a program loaded with Paths::fast: its statements
//                    compiled at load time into register code (register_code.h,
//                    register_compiler.h); the others through the statement loop
//   count_register_code.cpp  what a counted run of the register code counts and checks
//   hooked_run.cpp   the run under a trace or a debugger (run_hook.h): a loop of its own
#pragma once
#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "tcode/arith.h"
#include "tcode/channels.h"
#include "tcode/errors.h"
#include "tcode/paths.h"
#include "tcode/program.h"
#include "tcode/register_code.h"
#include "tcode/run_hook.h"
#include "tcode/text.h"

namespace tola::tcode {

struct Options {
  int max_files = 3;  // files open at once (/F:n)
  // Stream mode: every line read from the input is also written to the output after
  // its prompt, so that a transcript reads as the screen did (--echo).
  bool echo_input = false;
  // Statements a run may execute before it is ended as if stopped (0: no limit); for
  // the fuzz target. Counted in steps of the keyboard look, so a run may go a little past.
  std::uint64_t step_limit = 0;
  // Confined (--confine): the real path of the only directory whose files the program may
  // name; a name that reaches outside it is error 75. Empty: every file the user may use.
  std::string confine_root;
  // For tests: the fast paths the run takes are counted here (paths.h); null: not counted.
  PathCounts* counts = nullptr;
  // A trace or a debugger (run_hook.h); null: the run as it is, with no look for one.
  RunHook* hook = nullptr;
  // The memory of the program's data, arrays and strings together (--memory): past it
  // DIM, an array's first use and a string that needs more room are error 7.
  std::size_t memory_budget = std::size_t{256} << 20;
};

// The exit statuses of tcode: what ended the run, for a caller that runs programs it
// does not trust (a grader) as much as for a script.
namespace status {
inline constexpr int ended = 0;       // the program ended
inline constexpr int error = 1;       // a run-time error stopped it (error 7 of the memory budget too),
                                      // or its output was closed
inline constexpr int not_loaded = 2;  // no such file, not T-Code, a wrong command line
inline constexpr int time_up = 3;     // the time limit (--time)
inline constexpr int output_full = 4; // the output limit (--output)
}  // namespace status

// Limits of the run-time stacks: past them a program gets error 7.
inline constexpr std::size_t max_gosub_depth = 10000;
inline constexpr std::size_t max_for_depth = 10000;
inline constexpr int max_function_depth = 40;
inline constexpr std::size_t max_string_length = 32767;
// The largest memory budget a command line may ask for, which also keeps the
// products of array bounds from overflowing.
inline constexpr std::size_t max_memory_budget =
    sizeof(std::size_t) >= 8 ? std::size_t(std::uint64_t{1} << 40) : std::size_t{1} << 31;  // 2 GB in a 32-bit build

// Set by tcode's SIGHUP/SIGTERM handler to the signal: the run ends at its next look
// (every few thousand statements, and after every wait on the console), its files
// flushed and closed. While waiting_for_console is set the program is blocked on the
// console with every file's output on disk already, so the handler may end the
// process at once.
inline volatile std::sig_atomic_t stop_signal = 0;
inline volatile std::sig_atomic_t waiting_for_console = 0;
// Set by tcode's timers when the run's time is up (--time): the run ends at its next
// look as for a stop signal, its files closed, with "Tempo scaduto".
inline volatile std::sig_atomic_t time_up = 0;

class Interpreter {
 public:
  Interpreter(Console& console, Options options = {});
  ~Interpreter();

  // Runs the program to its end. Returns the exit status: 0 for a normal end,
  // 1 when an error ended it (its message has been written), also when the program
  // ended inside its own error handler without a RESUME (the compiled error trap).
  int run(std::unique_ptr<Program> program);

  // The run-time error that ended the run, with the number of the line it happened on.
  struct RunError {
    int code = 0;
    std::int32_t line = 0;
  };
  std::optional<RunError> run_error() const { return run_error_; }
  // The line of the statement that ran last (where a time limit stopped the run).
  std::int32_t last_line() const;
  // The file of the program that runs (ran last): the one CHAIN loaded, empty while it
  // is still the program the run began with.
  const std::string& chained_file() const { return chained_file_; }

  // For tests: the value of a numeric or string scalar by name ("X!", "A$").
  std::optional<double> number(const std::string& key) const;
  std::optional<std::string> text(const std::string& key) const;
  // For tests: every scalar and array with its exact value, one a line, in slot order.
  std::string variables() const;

  // What a debugger reads while the run is stopped at a line: the program, its values
  // by slot (Program's name tables), and the statements the open GOSUBs return to.
  const Program& program() const { return *prog_; }
  double number_at(std::int32_t slot) const { return nums_[static_cast<std::size_t>(slot)]; }
  std::string text_at(std::int32_t slot) const { return strs_[static_cast<std::size_t>(slot)].str(); }
  // An array's bounds (empty while it has no dimensions) and its element k, row by row.
  const std::vector<std::int32_t>& number_array_bounds(std::int32_t slot) const {
    return num_arrays_[static_cast<std::size_t>(slot)].bounds;
  }
  double number_element_at(std::int32_t slot, std::size_t k) const {
    return num_arrays_[static_cast<std::size_t>(slot)].data[k];
  }
  const std::vector<std::int32_t>& text_array_bounds(std::int32_t slot) const {
    return str_arrays_[static_cast<std::size_t>(slot)].bounds;
  }
  std::string text_element_at(std::int32_t slot, std::size_t k) const {
    return str_arrays_[static_cast<std::size_t>(slot)].data[k].str();
  }
  std::vector<std::int32_t> gosub_returns() const { return gosubs_.returns(); }
  std::size_t gosub_depth() const { return gosubs_.size(); }

 private:
  // An array: its bounds (one per dimension, each 0..bound) and its elements, row by row.
  // Its shape is also kept in plain fields, read by the register code without going
  // through bounds: rank (0 while the array has no dimensions) and the first two bounds
  // (-1 where there is none). make() is the one way an array gets dimensions; ERASE and
  // the reset of the variables put back an empty Array.
  // The register code reads the extents: of a one-dimensional array its element count
  // (extent1), of a two-dimensional one its rows and columns (rows2, cols2), 0 for an
  // array of any other rank, so that one unsigned comparison of a subscript checks both
  // its range and the rank.
  template <typename T>
  struct Array {
    std::vector<std::int32_t> bounds;
    std::vector<T> data;
    std::int32_t rank = 0, first = -1, second = -1;
    std::uint32_t extent1 = 0, rows2 = 0, cols2 = 0;
    void make(std::vector<std::int32_t> b, std::size_t count) {
      bounds = std::move(b);
      data.assign(count, T{});
      rank = static_cast<std::int32_t>(bounds.size());
      first = rank > 0 ? bounds[0] : -1;
      second = rank > 1 ? bounds[1] : -1;
      extent1 = rank == 1 ? static_cast<std::uint32_t>(first) + 1 : 0;
      rows2 = rank == 2 ? static_cast<std::uint32_t>(first) + 1 : 0;
      cols2 = rank == 2 ? static_cast<std::uint32_t>(second) + 1 : 0;
    }
  };
  using NumArray = Array<double>;
  using StrArray = Array<Text>;
  struct GosubFrame;
  struct ForFrame {
    std::int32_t slot;
    Ty ty;
    double limit, step;
    std::int32_t body;           // the statement NEXT goes back to
    const Instruction* resume;   // its first instruction in the register code, or null
    const GosubFrame* owner;     // the top of the GOSUB stack when it opened (GosubStack::top)
  };
  struct GosubFrame {
    std::int32_t ret;                 // the statement to return to
    std::size_t for_depth;
    const Instruction* resume;        // its first instruction in the register code, or null
  };
  // The GOSUB stack, its room for max_gosub_depth frames taken once: a push is a compare
  // and three stores, each field of a frame read and written on its own.
  class GosubStack {
   public:
    GosubStack() : frames_(new GosubFrame[max_gosub_depth]), top_(frames_.get()) {}
    bool empty() const { return top_ == frames_.get(); }
    bool full() const { return top_ == frames_.get() + max_gosub_depth; }
    GosubFrame& back() { return top_[-1]; }
    const GosubFrame& back() const { return top_[-1]; }
    void push(std::int32_t ret, std::size_t for_depth, const Instruction* resume) {
      top_->ret = ret;
      top_->for_depth = for_depth;
      top_->resume = resume;
      ++top_;
    }
    void pop_back() { --top_; }
    void clear() { top_ = frames_.get(); }
    std::size_t size() const { return static_cast<std::size_t>(top_ - frames_.get()); }
    // Where the stack stands: the same while no GOSUB is open beyond it.
    const GosubFrame* top() const { return top_; }
    std::vector<std::int32_t> returns() const {
      std::vector<std::int32_t> r;
      for (const GosubFrame* f = frames_.get(); f != top_; ++f) r.push_back(f->ret);
      return r;
    }

   private:
    std::unique_ptr<GosubFrame[]> frames_;
    GosubFrame* top_;
  };
  struct FieldBinding {
    std::int32_t slot;
    std::size_t offset, width;
  };
  struct Break {};  // Ctrl+C or Ctrl+Break
  struct Stopped {};  // SIGHUP or SIGTERM (stop_signal)
  struct TimeUp {};   // the time limit (time_up)
  class ConsoleWait;  // the files on disk while the program waits on the console
  class ParamScope;  // a user function's parameters, bound for one call (evaluator.cpp)
  // Why the statement loop returned (stepped: the one statement of step_statement ran;
  // paused: the register code stopped at a statement for a hook, see paused_at_).
  enum class Exit { ended, chained, stepped, paused };

  // ---- the run (interpreter.cpp)
  void install(std::unique_ptr<Program> program);
  void reset_variables();
  void execute();
  // The statement loop: Plain runs a program loaded with Paths::reference, each
  // statement as parsed, without the loop's own shortcuts.
  template <bool Plain>
  Exit run_statements(std::int32_t pc);
  Exit step_statement(std::int32_t& pc);  // the one statement pc; pc becomes the next one
  template <bool Plain, bool One>
  Exit statements(std::int32_t& pc);
  // The register code of a program loaded with Paths::fast (run_register_code.cpp).
  Exit run_register_code(std::int32_t pc);
  // The run under options_.hook (hooked_run.cpp): statement by statement, the hook
  // called at each line, or the register code between two pauses.
  Exit run_hooked(std::int32_t pc);
  // Ctrl+C while the register code runs under a hook: every statement's first
  // instruction leaves the run (Exit::paused), until settle_pause puts them back.
  void request_pause();
  void settle_pause();
  [[gnu::noinline]] void count_statement(const Stmt& s);
  [[gnu::noinline]] void count_instruction(std::ptrdiff_t i);  // count_register_code.cpp
  bool handle_error(int code);
  void report(int code, std::int32_t line);
  void report_break(std::int32_t line);
  void stop_for_time();
  void periodic();
  // At every look: Stopped or TimeUp when a signal or a timer asked for the end.
  static void check_stop() {
    if (stop_signal) throw Stopped{};
    if (time_up) throw TimeUp{};
  }

  // ---- assignments and control, called from the statement loop (interpreter.cpp)
  void do_let_sng(const Stmt& s);
  void do_let_dbl(const Stmt& s);
  void do_let_int(const Stmt& s);
  void do_let_str(const Stmt& s);
  void do_let_str_plain(const Stmt& s);
  void do_append_str(const Stmt& s);
  void do_prepend_str(const Stmt& s);
  void do_let_array(const Stmt& s);
  void do_append_array(const Stmt& s);
  void do_add_const(const Stmt& s);
  void do_add_sng(const Stmt& s);
  std::int32_t do_for_tail(const Stmt& s, std::int32_t pc);
  void do_mid_assign(const Stmt& s);
  std::int32_t do_goto(const Stmt& s);
  std::int32_t do_gosub(const Stmt& s, std::int32_t pc);
  std::int32_t do_return(const Stmt& s);
  std::int32_t do_if_false(const Stmt& s, std::int32_t pc);
  std::int32_t do_if_true(const Stmt& s, std::int32_t pc);
  std::int32_t do_if_plain(const Stmt& s, std::int32_t pc, bool jump_when);
  std::int32_t do_on(const Stmt& s, std::int32_t pc);
  std::int32_t do_for(const Stmt& s, std::int32_t pc);
  std::int32_t do_next(const Stmt& s, std::int32_t pc);
  std::int32_t do_while(const Stmt& s, std::int32_t pc);
  // The rules of GOSUB and RETURN, for the statement loop and the register code alike.
  // GOSUB: the return to statement ret (resume: its first instruction in the register
  // code, or null) pushed; error 7 past max_gosub_depth.
  void push_return(std::int32_t ret, const Instruction* resume) {
    if (gosubs_.full()) raise(err::out_of_memory);
    gosubs_.push(ret, fors_.size(), resume);
  }
  // RETURN: the innermost return (error 3 without one), then pop_return, which closes the
  // FOR loops opened since its GOSUB.
  const GosubFrame& innermost_return() const {
    if (gosubs_.empty()) raise(err::return_without_gosub);
    return gosubs_.back();
  }
  void pop_return() {
    // as pointers, not sizes: no division by the size of a frame on every RETURN
    const ForFrame* floor = fors_.data() + gosubs_.back().for_depth;
    if (floor < fors_.data() + fors_.size()) fors_.resize(gosubs_.back().for_depth);
    gosubs_.pop_back();
  }

  // The rules of FOR and NEXT, for the statement loop and the register code alike.
  // The FOR loops that belong to the running subroutine are those above for_floor().
  std::size_t for_floor() const { return gosubs_.empty() ? 0 : gosubs_.back().for_depth; }
  // A FOR of slot closes the open loop of the same variable in the running subroutine,
  // with the loops inside it.
  void close_loop_of(std::int32_t slot) {
    const std::size_t floor = for_floor();
    for (std::size_t i = fors_.size(); i > floor; --i) {
      if (fors_[i - 1].slot == slot) {
        fors_.resize(i - 1);
        return;
      }
    }
  }
  // The loop a NEXT of slot (-1: the innermost) steps, the loops inside it closed.
  ForFrame& loop_of_next(std::int32_t slot) {
    // the loops as pointers, not sizes: no division by a frame's size on every NEXT
    const ForFrame* const floor = fors_.data() + for_floor();
    if (fors_.data() + fors_.size() <= floor) raise(err::next_without_for);
    if (slot >= 0 && fors_.back().slot != slot) {
      while (fors_.data() + fors_.size() > floor && fors_.back().slot != slot) fors_.pop_back();
      if (fors_.data() + fors_.size() <= floor) raise(err::next_without_for);
    }
    return fors_.back();
  }
  // NEXT: the variable stepped as the addition and the store of its type make it; true
  // while it is within the limit (the loop goes on). Both are of the variable's type: an
  // integer sum past 16 bits is a single value that no integer variable takes (error 6),
  // a single sum is finite or no number.
  template <Ty T>
  static double stepped(double r) {
    if constexpr (T == Ty::Int) {
      if (!in_integer_range(r)) raise(err::overflow);
      return r;
    } else if constexpr (T == Ty::Sng) {
      return counter_result(r);
    } else {
      return double_result(r);
    }
  }
  static bool within(const ForFrame& f, double v) { return f.step >= 0 ? v <= f.limit : v >= f.limit; }
  bool step_loop(const ForFrame& f) {
    const double r = nums_[f.slot] + f.step;
    const double v = f.ty == Ty::Int ? stepped<Ty::Int>(r) : f.ty == Ty::Sng ? stepped<Ty::Sng>(r) : stepped<Ty::Dbl>(r);
    nums_[f.slot] = v;
    return within(f, v);
  }
  std::int32_t do_wend(const Stmt& s);
  void push_gosub(std::int32_t ret);
  Exit do_end(const Stmt& s);
  Exit do_stop(const Stmt& s);
  bool do_on_error(const Stmt& s);
  std::int32_t do_resume(const Stmt& s);
  [[noreturn]] void do_raise_error(const Stmt& s);
  void do_restore(const Stmt& s);
  void do_clear();
  void do_def_fn(const Stmt& s);

  // ---- expressions (evaluator.cpp)
  // Leaves are read in place; everything else goes through eval.
  Num operand(std::int32_t n) {
    const Node& nd = nodes_[n];
    if (nd.op == Op::VarNum) return {nums_[nd.a], nd.ty};
    if (nd.op == Op::ConstNum) return {nd.num, nd.ty};
    return eval(n);
  }
  Num eval(std::int32_t n);
  [[gnu::noinline]] Num compare_strings(const Node& nd);
  std::string eval_s(std::int32_t n);
  std::string_view view_s(std::int32_t n, std::string& tmp);
  std::string_view part_view(const Node& nd, std::string& tmp);  // LEFT$, RIGHT$, MID$
  [[gnu::noinline]] std::string concat(const Node& nd);
  bool truth(std::int32_t n) { return eval(n).v != 0; }
  // A condition: a numeric comparison is made here, without its -1/0 value.
  [[gnu::always_inline]] bool test(std::int32_t n) {
    const Node& nd = nodes_[n];
    switch (nd.op) {
      case Op::Eq: { const double x = operand(nd.a).v; return x == operand(nd.b).v; }
      case Op::Ne: { const double x = operand(nd.a).v; return x != operand(nd.b).v; }
      case Op::Lt: { const double x = operand(nd.a).v; return x < operand(nd.b).v; }
      case Op::Le: { const double x = operand(nd.a).v; return x <= operand(nd.b).v; }
      case Op::Gt: { const double x = operand(nd.a).v; return x > operand(nd.b).v; }
      case Op::Ge: { const double x = operand(nd.a).v; return x >= operand(nd.b).v; }
      default: return operand(n).v != 0;
    }
  }
  // The same for the IF of a program, where array elements are compared (sorting) and
  // read here too.
  [[gnu::always_inline]] bool test_elements(std::int32_t n) {
    const Node& nd = nodes_[n];
    auto side = [this](std::int32_t k) {
      const Node& e = nodes_[k];
      if (e.op == Op::ArrNum) return num_element(e.c, e.a, e.b);
      return operand(k).v;
    };
    switch (nd.op) {
      case Op::Eq: { const double x = side(nd.a); return x == side(nd.b); }
      case Op::Ne: { const double x = side(nd.a); return x != side(nd.b); }
      case Op::Lt: { const double x = side(nd.a); return x < side(nd.b); }
      case Op::Le: { const double x = side(nd.a); return x <= side(nd.b); }
      case Op::Gt: { const double x = side(nd.a); return x > side(nd.b); }
      case Op::Ge: { const double x = side(nd.a); return x >= side(nd.b); }
      default: return operand(n).v != 0;
    }
  }
  int eval_int(std::int32_t n) { return to_int16(eval(n).v); }
  [[gnu::noinline]] Num call_user(const Node& nd);  // out of line: eval and eval_s stay small
  [[gnu::noinline]] std::string call_user_s(const Node& nd);
  std::size_t array_bytes() const;
  void claim_array(std::uint64_t count, bool string);  // error 7 past the memory budget
  void count_arrays();  // data_memory.arrays from the arrays there are now
  template <typename T>  // out of line, as compare_strings, to keep eval and eval_s small
  [[gnu::noinline]] T& element(Array<T>& a, std::int32_t subs, std::int32_t nsubs);
  // A subscript's value; I+c (A(J+1)) is added here, as eval would add it.
  double subscript(std::int32_t k) {
    const Node& e = nodes_[k];
    if (e.op == Op::Add) {
      const Node& x = nodes_[e.a];
      const Node& y = nodes_[e.b];
      if (x.op == Op::VarNum && y.op == Op::ConstNum) {
        if (counts_) [[unlikely]] counts_->met(FastPath::subscript_add);
        return arith_add({nums_[x.a], x.ty}, {y.num, y.ty}).v;
      }
    }
    return operand(k).v;
  }
  double& num_element(std::int32_t slot, std::int32_t subs, std::int32_t nsubs) {
    NumArray& a = num_arrays_[slot];
    if (nsubs == 1 && a.bounds.size() == 1 && !plain_) {  // the common case, here in line
      if (counts_) [[unlikely]] counts_->met(FastPath::element_inline);
      const double v = round_half_away(subscript(args_[subs]));
      if (!(v >= 0 && v <= a.bounds[0])) raise(err::subscript_out_of_range);
      return a.data[static_cast<std::size_t>(v)];
    }
    return element(a, subs, nsubs);
  }
  Text& str_element(std::int32_t slot, std::int32_t subs, std::int32_t nsubs) {
    return element(str_arrays_[slot], subs, nsubs);
  }

  // ---- stores (evaluator.cpp)
  void store(const LValue& lv, Num v);
  void store(const LValue& lv, std::string v);
  void store_str(std::int32_t slot, std::string_view v);
  void unbind(std::int32_t slot);
  std::string_view str_view(const LValue& lv);

  // ---- built-in functions (functions.cpp)
  Num builtin(const Node& nd);
  std::string builtin_s(const Node& nd);
  std::string read_key_text(bool wait);
  double next_random();
  void do_randomize(const Stmt& s);

  // ---- input and output, files, arrays, CHAIN (statements.cpp, print.cpp)
  void do_print(const Stmt& s);
  void print_using(const Stmt& s, Channel* ch);
  void do_write(const Stmt& s);
  void do_input(const Stmt& s);
  void do_line_input(const Stmt& s);
  void do_read(const Stmt& s);
  void do_dim(const Stmt& s);
  void do_erase(const Stmt& s);
  void do_swap(const Stmt& s);
  void do_open(const Stmt& s);
  void do_close(const Stmt& s);
  void do_field(const Stmt& s);
  void do_lset(const Stmt& s, bool right);
  void do_put(const Stmt& s);
  void do_get(const Stmt& s);
  void do_kill(const Stmt& s);
  // Confined: error 75 unless name reaches only the program's directory (a pattern,
  // with "*" or "?", is refused where pattern is set).
  void check_reach(const std::string& name, bool pattern = false) const;
  void do_name(const Stmt& s);
  void do_cls();
  void do_beep();
  void do_locate(const Stmt& s);
  void do_color(const Stmt& s);
  Exit do_chain(const Stmt& s);
  void close_all();
  void flush_files();
  void clear_fields();
  Channel& channel(int number);
  int channel_number(std::int32_t expr);
  long record_number(std::int32_t expr);
  std::string console_line();
  std::optional<Key> console_key(int timeout_ms);

  // ---- memory (memory.cpp)
  int peek(long address);
  void poke(long address, int value);
  void do_def_seg(const Stmt& s);
  void do_poke(const Stmt& s);

  Console& console_;
  Options options_;
  PathCounts* counts_ = nullptr;  // options_.counts
  bool plain_ = false;            // the program was loaded with Paths::reference
  std::unique_ptr<Program> prog_;
  RegisterCode register_code_;  // of prog_, unless it runs plain_
  const Node* nodes_ = nullptr;
  const std::int32_t* args_ = nullptr;

  std::vector<double> nums_;
  // Beside each slot of nums_, its value as a float (g in the register code): the single
  // operations' ...Float forms read these, so that a chain of them goes from float to
  // float with no conversion on the way. The register code's instructions keep the float
  // where the compiler chose so (the table's store column, choose_float_forms); the
  // statement loop keeps the doubles alone, and the register code takes the floats again
  // at its start and after a statement that may store a number.
  std::vector<float> singles_;
  // The floats of the first n slots made again from their doubles.
  void take_singles(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) singles_[i] = static_cast<float>(nums_[i]);
  }
  void take_singles_after(const Stmt& s);  // run_register_code.cpp
  std::vector<Text> strs_;  // string scalars; A$=B$ shares the bytes
  std::vector<std::uint8_t> fielded_;
  std::vector<NumArray> num_arrays_;
  std::vector<StrArray> str_arrays_;
  std::vector<std::uint8_t> fn_defined_;
  int fn_depth_ = 0;

  std::vector<ForFrame> fors_;
  GosubStack gosubs_;
  std::size_t data_ptr_ = 0;

  std::int32_t pc_ = 0, cur_ = 0;
  std::int32_t on_error_ = -1;
  bool in_handler_ = false;
  int err_ = 0;
  std::int32_t erl_ = 0, err_pc_ = 0, resume_next_ = 0;
  int status_ = 0;
  std::optional<RunError> run_error_;
  std::string chained_file_;
  int reported_ = 0;  // the error the run said last on the console (report)

  std::map<int, std::unique_ptr<Channel>> channels_;
  std::map<int, std::vector<FieldBinding>> fields_;

  long segment_ = -1;  // -1: the program's own data segment
  std::unordered_map<long, std::uint8_t> memory_;

  std::uint32_t rnd_seed_ = 0x50000;
  double rnd_last_ = 0;

  std::string print_buffer_;  // a PRINT line gathered for the console (print.cpp)
  std::deque<Key> keys_;
  std::uint32_t budget_ = 1u << 15;  // statements until the next look at the keyboard
  std::uint64_t steps_ = 0;           // statements run up to the last look (for step_limit)
  // Under a hook: Ctrl+C asks the register code for a pause instead of ending the run;
  // paused_at_ is the instruction it stopped at. line_starts_ marks the first statement
  // of every line of the program it was made for.
  bool pause_on_break_ = false;
  bool pause_planted_ = false;
  std::vector<const void*> saved_handlers_;  // of every statement's first instruction
  std::ptrdiff_t paused_at_ = 0;
  std::vector<std::uint8_t> line_starts_;
  const Program* line_starts_of_ = nullptr;
  std::chrono::steady_clock::time_point last_flush_;
};

}  // namespace tola::tcode
