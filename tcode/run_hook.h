// What a trace or a debugger sees of a run: the run calls a RunHook where a T-Code line
// begins, and the hook says how the run goes on. A run with no hook never looks for one:
// Interpreter::execute chooses the hooked loop (tcode/hooked_run.cpp) once, at the start.
#pragma once
#include <cstdint>
#include <string>

namespace tola::tcode {

class Interpreter;

// A line begins: its first statement (an index into Program::stmts) and its number.
// from_line is the number of the line of the statement that ran just before (-1 at the
// start of a program); fell_through tells that the run came from that statement by going
// on to the next one, not by a jump. interrupted: the run was stopped here by Ctrl+C
// (the statement may then be one inside its line).
struct LineStart {
  std::int32_t statement = 0;
  std::int32_t line = 0;
  std::int32_t from_line = -1;
  bool fell_through = false;
  bool interrupted = false;
};

enum class Go {
  on,    // run the next statement, and call again at the next line
  fast,  // run at full speed, without calls, to the end or to Ctrl+C (then called again)
  stop,  // end the run here (ended by the user, as by Ctrl+C)
};

class RunHook {
 public:
  virtual ~RunHook() = default;
  virtual Go line_begins(const Interpreter& run, const LineStart& at) = 0;
  // A run-time error in the statement, before the program's own error trap (or the
  // end of the run) takes it: Go::stop ends the run there, anything else lets it go on.
  virtual Go error_raised(const Interpreter& run, std::int32_t statement, int code) {
    (void)run, (void)statement, (void)code;
    return Go::on;
  }
  // CHAIN has installed the program of this file; the run goes on at its first line.
  virtual void program_changed(const std::string& path) { (void)path; }
};

}  // namespace tola::tcode
