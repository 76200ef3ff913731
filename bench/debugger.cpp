// The cost of the debugger: each workload of bench/workloads/ run in process as a student
// runs it from the menus, plainly and under the debugger with F5 pressed at its first
// stop (no breakpoint: the register code at full speed, stoppable by Ctrl+C), and, for
// comparison, with every line handed to the debugger as its F8/F10/F7 and F5 with
// breakpoints do (the statement loop with a look at each line), and the debugger's own
// run to a breakpoint. The console is a
// screen model with scripted keys, the same for all three, so only the run differs.
//
//   build/bench/bench_debugger [--runs=N] [workload ...]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "language/tables.h"
#include "shell/session.h"
#include "tcode/debugger.h"
#include "tcode/interpreter.h"
#include "tcode/loader.h"

namespace fs = std::filesystem;

namespace {

struct Workload {
  const char* name;
  long n;
};

// The sizes of bench_workloads' table.
const Workload workloads[] = {
    {"for_loop", 1000000},      {"for_limit_expr", 1000000}, {"procedure_call", 1000000},
    {"string_build", 1000000},  {"bubble_sort", 2000},       {"matrix_multiply", 100},
    {"fibonacci", 27},          {"mid_scan", 30000},         {"sequential_read", 200000},
    {"sequential_write", 200000}, {"print_lines", 200000},   {"array_parameters", 20000},
};

std::string source_dir() {
  std::string here = __FILE__;
  return here.substr(0, here.find_last_of('/')) + "/workloads/";
}

// Keys in order; none when they run out (the program's polls find nothing).
class ScriptedConsole : public tola::Console {
 public:
  explicit ScriptedConsole(std::deque<tola::Key> keys) : keys_(std::move(keys)) {}
  std::optional<tola::Key> poll_key() override { return std::nullopt; }
  std::optional<tola::Key> wait_key_for(int) override {
    if (keys_.empty()) return tola::plain_key(tola::key::esc);  // past the script: the run ends
    tola::Key k = keys_.front();
    keys_.pop_front();
    return k;
  }

 private:
  std::deque<tola::Key> keys_;
};

bool compile_source(const fs::path& source, const fs::path& dir) {
  static const tola::CompilerTables tables = tola::load_compiler_tables(TOLA_DATA_DIR_FOR_TESTS);
  static const tola::Catalogue catalogue = tola::load_catalogue(std::string(TOLA_DATA_DIR_FOR_TESTS) + "/tola.msg");
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  fs::copy_file(source, source.filename(), fs::copy_options::overwrite_existing);
  tola::CompileInput input;
  input.source_path = source.filename().string();
  input.tables = &tables;
  input.catalogue = &catalogue;
  const tola::CompileResult result = tola::compile(input);
  fs::current_path(old);
  return result.output_written;
}

class EveryLine : public tola::tcode::RunHook {
 public:
  tola::tcode::Go line_begins(const tola::tcode::Interpreter&, const tola::tcode::LineStart&) override {
    return tola::tcode::Go::on;
  }
};

// debugger_breakpoint: F9 on the first line (passed already, never reached again), then
// F5: the run to a breakpoint, each line looked at by the debugger.
enum class Way { plain, debugger_f5, every_line, debugger_breakpoint };

double run_once(const std::string& bas, long n, Way way) {
  std::deque<tola::Key> keys;
  if (way == Way::debugger_breakpoint) keys.push_back(tola::extended_key(tola::key::fn(9)));
  if (way == Way::debugger_f5 || way == Way::debugger_breakpoint) keys.push_back(tola::extended_key(tola::key::fn(5)));
  for (char c : std::to_string(n)) keys.push_back(tola::plain_key(c));
  keys.push_back(tola::plain_key(tola::key::enter));
  ScriptedConsole console(keys);
  const auto start = std::chrono::steady_clock::now();
  auto program = tola::tcode::load_program_file(bas);
  tola::tcode::Debugger debugger(console, bas);
  EveryLine every;
  tola::tcode::Options options;
  if (way == Way::debugger_f5 || way == Way::debugger_breakpoint) options.hook = &debugger;
  if (way == Way::every_line) options.hook = &every;
  tola::tcode::Interpreter run(console, options);
  run.run(std::move(program));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<std::string> chosen;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
    else chosen.push_back(argv[i]);
  }
  const fs::path dir = fs::temp_directory_path() / ("tola-bench-debugger-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    // the data file of the sequential read, as bench_workloads writes it
    std::ofstream out(dir / "DATI.TXT", std::ios::binary);
    for (long i = 0; i < 200000; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%05ld", i % 100000);
      out << "RIGA DI PROVA PER LA LETTURA SEQUENZIALE N." << number << "\r\n";
    }
  }
  std::printf("| workload | plain (ms) | debugger, F5 at once (ms) | ratio | every line to a hook (ms) | ratio |"
              " debugger, F5 with a breakpoint (ms) | ratio |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const Workload& w : workloads) {
    if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), w.name) == chosen.end()) continue;
    if (!compile_source(source_dir() + w.name + ".T", dir)) {
      std::printf("| %s | not compiled | | | | |\n", w.name);
      continue;
    }
    const fs::path old = fs::current_path();
    fs::current_path(dir);  // the workloads' files are written here
    const std::string bas = std::string(w.name) + ".BAS";
    std::vector<double> t[4];
    for (int r = 0; r < runs; ++r)
      for (Way way : {Way::plain, Way::debugger_f5, Way::every_line, Way::debugger_breakpoint})
        t[static_cast<int>(way)].push_back(run_once(bas, w.n, way));
    fs::current_path(old);
    double m[4];
    for (int k = 0; k < 4; ++k) {
      std::sort(t[k].begin(), t[k].end());
      m[k] = t[k][t[k].size() / 2] * 1000;
    }
    std::printf("| %s | %.1f | %.1f | %.2f | %.1f | %.2f | %.1f | %.2f |\n", w.name, m[0], m[1], m[1] / m[0], m[2],
                m[2] / m[0], m[3], m[3] / m[0]);
    std::fflush(stdout);
  }
  fs::remove_all(dir);
  return 0;
}
