// The run under a trace or a debugger (run_hook.h). It is a loop of its own, chosen once
// when the run starts, so that the plain run carries no test for a hook: statement by
// statement through the statement loop, the hook called where a line begins; or, when
// the hook asks for full speed, the register code, which a Ctrl+C stops at the next
// statement by giving every statement's first instruction the handler that leaves the
// run (the dispatch swapped, not a test in each handler).
#include <new>

#include "console/failure.h"
#include "tcode/errors.h"
#include "tcode/interpreter.h"

namespace tola::tcode {

// Each statement's first instruction gets the pause handler; the handlers it had are
// kept, to be put back as they were.
void Interpreter::request_pause() {
  RegisterCode& rc = register_code_;
  if (pause_planted_ || !rc.pause_handler) return;
  saved_handlers_.resize(rc.entry.size());
  for (std::size_t s = 0; s + 1 < rc.entry.size(); ++s)
    saved_handlers_[s] = rc.code[static_cast<std::size_t>(rc.entry[s])].handler;
  for (std::size_t s = 0; s + 1 < rc.entry.size(); ++s)
    rc.code[static_cast<std::size_t>(rc.entry[s])].handler = rc.pause_handler;
  pause_planted_ = true;
}

void Interpreter::settle_pause() {
  if (!pause_planted_) return;
  RegisterCode& rc = register_code_;
  for (std::size_t s = 0; s + 1 < rc.entry.size(); ++s)
    rc.code[static_cast<std::size_t>(rc.entry[s])].handler = saved_handlers_[s];
  pause_planted_ = false;
}

Interpreter::Exit Interpreter::run_hooked(std::int32_t pc) {
  RunHook& hook = *options_.hook;
  if (line_starts_of_ != prog_.get()) {  // a new program (the first, or after CHAIN)
    line_starts_.assign(prog_->stmts.size(), 0);
    for (const ProgramLine& l : prog_->lines)
      if (l.first_stmt >= 0 && static_cast<std::size_t>(l.first_stmt) < line_starts_.size())
        line_starts_[static_cast<std::size_t>(l.first_stmt)] = 1;
    line_starts_of_ = prog_.get();
  }
  std::int32_t last = -1;  // the statement that ran before pc, -1 when none or unknown
  bool interrupted = false;
  for (;;) {
    if (line_starts_[static_cast<std::size_t>(pc)] || interrupted) {
      LineStart at;
      at.statement = pc;
      at.line = prog_->stmts[static_cast<std::size_t>(pc)].line;
      at.from_line = last >= 0 ? prog_->stmts[static_cast<std::size_t>(last)].line : -1;
      at.fell_through = last >= 0 && pc == last + 1;
      at.interrupted = interrupted;
      interrupted = false;
      const Go go = hook.line_begins(*this, at);
      if (go == Go::stop) throw Stopped{};
      if (go == Go::fast && !plain_ && register_code_can_pause()) {
        Exit e;
        pause_on_break_ = true;
        try {
          e = run_register_code(pc);
        } catch (const Failure& f) {
          pause_on_break_ = false;
          settle_pause();
          if (hook.error_raised(*this, cur_, f.code()) == Go::stop) throw Stopped{};
          throw;
        } catch (const std::bad_alloc&) {
          pause_on_break_ = false;
          settle_pause();
          if (hook.error_raised(*this, cur_, err::out_of_memory) == Go::stop) throw Stopped{};
          throw;
        } catch (...) {
          pause_on_break_ = false;
          settle_pause();
          throw;
        }
        pause_on_break_ = false;
        settle_pause();
        if (e != Exit::paused) return e;
        // the first of the statements that begin at this instruction (an empty statement
        // has none of its own and shares the next one's)
        const std::vector<std::int32_t>& entry = register_code_.entry;
        std::int32_t s = register_code_.statement_of[static_cast<std::size_t>(paused_at_)];
        while (s > 0 && entry[static_cast<std::size_t>(s - 1)] == paused_at_) --s;
        pc = s;
        last = -1;
        interrupted = true;
        continue;
      }
    }
    last = pc;
    try {
      const Exit e = step_statement(pc);
      if (e != Exit::stepped) return e;
    } catch (const Break&) {
      // Ctrl+C: back to the hook at the statement it stopped (which runs again from its start)
      pc = cur_;
      last = -1;
      interrupted = true;
    } catch (const Failure& f) {
      if (hook.error_raised(*this, cur_, f.code()) == Go::stop) throw Stopped{};
      throw;
    } catch (const std::bad_alloc&) {
      if (hook.error_raised(*this, cur_, err::out_of_memory) == Go::stop) throw Stopped{};
      throw;
    }
  }
}

}  // namespace tola::tcode
