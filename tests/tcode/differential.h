// Runs a T-Code program both ways, with the fast paths (Paths::fast) and as parsed
// (Paths::reference), and compares what a user and the program's variables would see:
// the output, the exit status, the error that ended the run and its line, and every
// variable at the end. The fast run also counts the fast paths it met.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "console/stream_console.h"
#include "tcode/interpreter.h"
#include "tcode/loader.h"
#include "tcode/paths.h"
#include "tests/support/temp_streams.h"

namespace tcode_test {

struct WayResult {
  std::string out;
  int status = 0;
  int error = 0;
  std::int32_t line = 0;
  std::string variables;
};

// What to run: the text of a program, or a T-Code file (in the current directory).
struct Source {
  std::string text;
  bool is_file = false;
  // NOLINTBEGIN: a text is the common case
  Source(std::string_view program) : text(program) {}
  Source(const char* program) : text(program) {}
  Source(const std::string& program) : text(program) {}
  // NOLINTEND
  static Source file(const std::string& path) {
    Source s(path);
    s.is_file = true;
    return s;
  }
};

// One run of a program in the given way; counts (may be null) gathers the fast paths
// formed at load and met while running.
// A trace's or a debugger's hook that never stops the run: statement by statement, as a
// debugger steps (Go::on), or at full speed from the start, as its F5 with no breakpoint.
class GoOnHook : public tola::tcode::RunHook {
 public:
  explicit GoOnHook(tola::tcode::Go go) : go_(go) {}
  tola::tcode::Go line_begins(const tola::tcode::Interpreter&, const tola::tcode::LineStart&) override { return go_; }

 private:
  tola::tcode::Go go_;
};

inline WayResult run_way(const Source& program, tola::tcode::Paths paths, std::string_view input = "",
                         tola::tcode::PathCounts* counts = nullptr, std::uint64_t step_limit = 0,
                         tola::tcode::RunHook* hook = nullptr) {
  std::FILE* in = tola::testing_support::temp_input(input);
  std::FILE* out = std::tmpfile();
  WayResult r;
  {
    tola::StreamConsole console(in, out);
    tola::tcode::Options options;
    options.counts = counts;
    options.step_limit = step_limit;
    options.hook = hook;
    tola::tcode::Interpreter interpreter(console, options);
    auto loaded = program.is_file ? tola::tcode::load_program_file(program.text, paths)
                                  : tola::tcode::load_program_text(program.text, paths);
    if (counts) {
      // the forms that exist only at load time are counted as formed
      for (auto f : {tola::tcode::FastPath::fold, tola::tcode::FastPath::truth_reduce,
                     tola::tcode::FastPath::step_test_drop})
        counts->n[static_cast<std::size_t>(f)] += loaded->formed[f];
    }
    r.status = interpreter.run(std::move(loaded));
    if (auto e = interpreter.run_error()) {
      r.error = e->code;
      r.line = e->line;
    }
    r.variables = interpreter.variables();
  }
  r.out = tola::testing_support::drain(out);
  std::fclose(in);
  return r;
}

struct Comparison {
  WayResult fast, reference;
  std::string difference;  // empty: the two runs agree
};

// Runs program both ways; the difference names the first thing that differs.
inline Comparison compare_ways(const Source& program, std::string_view input = "",
                               tola::tcode::PathCounts* counts = nullptr, std::uint64_t step_limit = 0) {
  Comparison c;
  c.fast = run_way(program, tola::tcode::Paths::fast, input, counts, step_limit);
  c.reference = run_way(program, tola::tcode::Paths::reference, input, nullptr, step_limit);
  auto differ = [&](const char* what, const auto& a, const auto& b) {
    if (c.difference.empty() && a != b) c.difference = what;
  };
  differ("output", c.fast.out, c.reference.out);
  differ("status", c.fast.status, c.reference.status);
  differ("error", c.fast.error, c.reference.error);
  differ("error line", c.fast.line, c.reference.line);
  differ("variables", c.fast.variables, c.reference.variables);
  return c;
}

// The two runs side by side, for a failing test's message.
inline std::string describe(const Comparison& c) {
  auto way = [](const char* name, const WayResult& r) {
    return std::string(name) + ": status " + std::to_string(r.status) + ", error " + std::to_string(r.error) +
           " in " + std::to_string(r.line) + "\n--- output\n" + r.out + "--- variables\n" + r.variables;
  };
  return (c.difference.empty() ? std::string("no difference") : c.difference + " differs") + "\n" +
         way("fast", c.fast) + way("reference", c.reference);
}

}  // namespace tcode_test
