// Whole student programs under tcode, side by side with Lua doing the same work.
//
// Each workload is a TOLA source in bench/workloads/ compiled by the project's own compiler
// (so the T-Code is what users run), or a T-Code program written by hand (NAME.BAS, for the
// forms the compiler does not write: FOR ... NEXT, ON GOTO, ...), and Lua programs doing
// the same work: NAME.lua with
// locals (the idiomatic form), NAME_globals.lua with true globals and while loops (the
// form of the T-Code), NAME_recursive.lua where the idiomatic algorithm is another
// (recursion with arguments); for some, the same algorithm in C (c/NAME.c, gcc -O2) as
// the limit. Lua runs under lua5.4, luajit -joff (LuaJIT's interpreter) and luajit (its
// JIT). Every engine runs as a whole process with N on its standard input and its
// standard output on a pipe; the runs are interleaved, each round beginning with the next
// engine, and the median of each engine's CPU time (user and system) is kept.
// Every engine must print the same "RIS" line as tcode.
//
//   build/bench/bench_workloads                  the table of every workload (7 runs each)
//   build/bench/bench_workloads --runs=3 for_loop mid_scan     some workloads only
//   build/bench/bench_workloads --growth         tcode at N, 2N and 4N for every form whose
//                                                cost must grow linearly (at most 2.3x per doubling)
//   build/bench/bench_workloads --keep=DIR       leaves the compiled programs in DIR
//   build/bench/bench_workloads --instructions   also counts every engine's instructions
//                                                once under callgrind
//   build/bench/bench_workloads --tcode=PATH     measures another tcode (an older build)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "language/tables.h"
#include "shell/session.h"

namespace fs = std::filesystem;

namespace {

struct Workload {
  const char* name;
  long n;           // the size of the table's run
  long growth_n;    // the N of the growth table (0: not in it)
  const char* dir;  // "" for bench/workloads, "growth/" for the growth-only forms
};

// The table: every workload a student program has. Growth: the forms whose cost must stay
// linear in N (a string holds at most 32,767 characters and an array at most 32,767 elements,
// so those forms go to 4N = 32,000).
const Workload workloads[] = {
    {"for_loop", 1000000, 0, ""},
    {"for_limit_expr", 1000000, 200000, ""},
    {"procedure_call", 1000000, 0, ""},
    {"string_build", 1000000, 0, ""},
    {"bubble_sort", 2000, 0, ""},
    {"matrix_multiply", 100, 0, ""},
    {"fibonacci", 27, 0, ""},
    {"mid_scan", 30000, 8000, ""},
    {"sequential_read", 200000, 50000, ""},
    {"sequential_write", 200000, 0, ""},
    {"print_lines", 200000, 50000, ""},
    {"array_parameters", 20000, 0, ""},
    {"open_close", 1000, 1000, ""},
    {"sieve", 100, 0, ""},
    {"insertion_sort", 3000, 0, ""},
    {"lcs", 60, 0, ""},
    {"nqueens", 9, 0, ""},
    {"mandelbrot", 250, 0, ""},
    {"gcd_procedures", 400, 0, ""},
    {"words", 20000, 0, ""},
    {"file_copy", 30000, 0, ""},
    {"on_goto", 1000000, 0, ""},
    {"len_long", 0, 8000, "growth/"},
    {"instr_long", 0, 8000, "growth/"},
    {"append", 0, 8000, "growth/"},
    {"append_element", 0, 8000, "growth/"},
    {"prepend", 0, 8000, "growth/"},
    {"copy_back", 0, 8000, "growth/"},
    {"subscripts", 0, 8000, "growth/"},
};

std::string source_dir() {
  std::string here = __FILE__;
  return here.substr(0, here.find_last_of('/')) + "/workloads/";
}

std::optional<std::string> on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compiles source into dir/NAME.BAS with the compiler's core; the listing on failure.
bool compile_source(const fs::path& source, const fs::path& dir, std::string& message) {
  static const tola::CompilerTables tables = tola::load_compiler_tables(TOLA_DATA_DIR_FOR_TESTS);
  static const tola::Catalogue catalogue = tola::load_catalogue(std::string(TOLA_DATA_DIR_FOR_TESTS) + "/tola.msg");
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  fs::copy_file(source, source.filename(), fs::copy_options::overwrite_existing);
  std::string listing;
  struct Sink : tola::TextWriter {
    std::string& out;
    explicit Sink(std::string& o) : out(o) {}
    void write(std::string_view t) override { out.append(t); }
  };
  tola::CompileInput input;
  input.source_path = source.filename().string();
  input.tables = &tables;
  input.catalogue = &catalogue;
  input.open_listing = [&] { return std::make_unique<Sink>(listing); };
  const tola::CompileResult result = tola::compile(input);
  fs::current_path(old);
  if (!result.output_written) message = listing;
  return result.output_written;
}

struct RunOutcome {
  double seconds = 0;       // CPU time, user and system
  double wall_seconds = 0;
  bool ok = false;
  std::string result;  // the last line that begins with "RIS", blanks collapsed
};

std::string normalised_result(const std::string& out) {
  std::string last;
  std::stringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("RIS");
    if (at != std::string::npos) last = line.substr(at);
  }
  std::string r;
  for (char c : last) {
    if (c == '\r') continue;
    const bool blank = c == ' ' || c == '\t';
    if (blank && (r.empty() || r.back() == ' ')) continue;
    r.push_back(blank ? ' ' : c);
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// Runs argv in dir with `input` on standard input and standard output on a pipe that is
// read to its end (as a terminal or a consumer would).
// Standard error goes to err_path when one is given, else to /dev/null.
RunOutcome run(const std::vector<std::string>& argv, const fs::path& dir, const std::string& input,
               const fs::path& err_path = {}) {
  RunOutcome outcome;
  const fs::path in_path = dir / "stdin.txt";
  std::ofstream(in_path) << input;
  int out[2];
  if (::pipe(out) != 0) return outcome;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const int in = ::open(in_path.c_str(), O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out[1], 1);
    const int err = err_path.empty() ? ::open("/dev/null", O_WRONLY)
                                     : ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
    // Keep only the tail: the result is on the last lines.
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > (1u << 16)) text.erase(0, text.size() - 4096);
  }
  ::close(out[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  outcome.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // the CPU time of the whole process, user and system: what the machine's other work
  // does not lengthen
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  outcome.seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.result = normalised_result(text);
  return outcome;
}

// One way of running a workload: the program (argv_prefix, then the script), found in
// the workload's directory by its suffix: "" for tcode (NAME.BAS), "_globals.lua",
// ".lua", "_recursive.lua", "_c" (the C program, built by prepare).
struct Engine {
  std::string label;
  std::vector<std::string> argv_prefix;
  std::string script_suffix;
};

// The data file of the sequential read: n lines of 48 characters and CR LF (n = 200,000
// gives 10 MB).
void write_data_file(const fs::path& dir, long n) {
  std::ofstream out(dir / "DATI.TXT", std::ios::binary);
  std::string line = "RIGA DI PROVA PER LA LETTURA SEQUENZIALE N.";
  for (long i = 0; i < n; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%05ld", i % 100000);
    out << line << number << "\r\n";
  }
}

// "yes" when the results are the same; "single precision" when they differ only in numbers
// that agree to 1 part in 100 (tcode computes in single precision, Lua in double); "no".
std::string compare_results(const std::string& a, const std::string& b) {
  if (a == b) return "yes";
  std::stringstream sa(a), sb(b);
  std::string x, y;
  bool close = true;
  while (true) {
    const bool more_a = static_cast<bool>(sa >> x), more_b = static_cast<bool>(sb >> y);
    if (more_a != more_b) return "no";
    if (!more_a) break;
    if (x == y) continue;
    char* end_x;
    char* end_y;
    const double dx = std::strtod(x.c_str(), &end_x), dy = std::strtod(y.c_str(), &end_y);
    if (*end_x || *end_y || std::abs(dx - dy) > 0.01 * std::max(std::abs(dx), std::abs(dy))) close = false;
  }
  return close ? "single precision" : "no";
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Options {
  int runs = 7;
  bool growth = false;
  bool instructions = false;  // also count each engine's instructions once under callgrind
  std::string tcode;          // another tcode to measure (an older build); default the built one
  std::string keep;
  std::vector<std::string> only;
};

bool selected(const Options& o, const char* name) {
  return o.only.empty() || std::find(o.only.begin(), o.only.end(), name) != o.only.end();
}

// Runs argv (a program and its arguments, no shell) and waits: its exit status is 0.
bool run_quietly(const std::vector<std::string>& argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Prepares a workload in dir: its T-Code (compiled, or the hand-written NAME.BAS), its Lua scripts (NAME.lua with locals, the
// idiomatic form; NAME_globals.lua with true globals and while loops, the form of the
// T-Code; NAME_recursive.lua where the idiomatic algorithm differs) and, where there is
// one, the same algorithm in C built with gcc -O2 as NAME_c.
bool prepare(const Workload& w, const fs::path& dir) {
  const fs::path base = fs::path(source_dir()) / w.dir;
  std::string message;
  const fs::path hand_written = base / (std::string(w.name) + ".BAS");
  if (fs::exists(hand_written)) {
    fs::copy_file(hand_written, dir / hand_written.filename(), fs::copy_options::overwrite_existing);
  } else if (!compile_source(base / (std::string(w.name) + ".T"), dir, message)) {
    std::fprintf(stderr, "%s: compile errors\n%s\n", w.name, message.c_str());
    return false;
  }
  for (const char* suffix : {".lua", "_globals.lua", "_recursive.lua"}) {
    const fs::path lua = base / (std::string(w.name) + suffix);
    if (fs::exists(lua)) fs::copy_file(lua, dir / lua.filename(), fs::copy_options::overwrite_existing);
  }
  const fs::path c = base / "c" / (std::string(w.name) + ".c");
  static const std::optional<std::string> gcc = on_path("gcc");
  if (fs::exists(c) && gcc &&
      !run_quietly({*gcc, "-O2", "-o", (dir / (std::string(w.name) + "_c")).string(), c.string()})) {
    std::fprintf(stderr, "%s: gcc failed on %s\n", w.name, c.c_str());
    return false;
  }
  return true;
}

// The compiler names its output after the source: NAME.T gives NAME.BAS.
std::string bas_name(const Workload& w) { return w.name; }

// The instructions of one run under callgrind (valgrind's count of the whole process), or
// -1 when it could not be counted.
double instructions(const std::vector<std::string>& argv, const fs::path& dir, const std::string& input) {
  static const std::optional<std::string> valgrind = on_path("valgrind");
  if (!valgrind) return -1;
  std::vector<std::string> v{*valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null"};
  v.insert(v.end(), argv.begin(), argv.end());
  const fs::path log = dir / "callgrind.txt";
  if (!run(v, dir, input, log).ok) return -1;
  const std::string text = read_file(log);
  const auto at = text.find("Collected : ");
  if (at == std::string::npos) return -1;
  std::string digits;
  for (std::size_t i = at + 12; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ','); ++i)
    if (text[i] != ',') digits += text[i];
  return digits.empty() ? -1 : std::stod(digits);
}

// A table of figures per workload and engine (blank where an engine has no program for
// the workload), and the ratios tcode ÷ each engine.
void print_tables(const char* what, const char* unit, const std::vector<Engine>& engines,
                  const std::vector<std::pair<std::string, std::vector<double>>>& rows, int decimals) {
  std::printf("\n%s (%s)\n\n| workload |", what, unit);
  for (const Engine& e : engines) std::printf(" %s |", e.label.c_str());
  std::printf("\n|---|");
  for (std::size_t i = 0; i < engines.size(); ++i) std::printf("---|");
  std::printf("\n");
  for (const auto& [name, v] : rows) {
    std::printf("| %s |", name.c_str());
    for (double x : v) x < 0 ? std::printf(" |") : std::printf(" %.*f |", decimals, x);
    std::printf("\n");
  }
  std::printf("\n%s: tcode ÷ each (below 1: tcode takes less)\n\n| workload |", what);
  for (std::size_t i = 1; i < engines.size(); ++i) std::printf(" %s |", engines[i].label.c_str());
  std::printf("\n|---|");
  for (std::size_t i = 1; i < engines.size(); ++i) std::printf("---|");
  std::printf("\n");
  for (const auto& [name, v] : rows) {
    std::printf("| %s |", name.c_str());
    for (std::size_t i = 1; i < v.size(); ++i) v[i] <= 0 || v[0] < 0 ? std::printf(" |") : std::printf(" %.2f |", v[0] / v[i]);
    std::printf("\n");
  }
}

int table(const Options& o, const fs::path& work, const std::string& tcode) {
  std::vector<Engine> engines{{"tcode", {tcode}, ""}};
  if (auto lua = on_path("lua5.4")) {
    engines.push_back({"lua5.4 globals", {*lua}, "_globals.lua"});
    engines.push_back({"lua5.4 locals", {*lua}, ".lua"});
  }
  if (auto luajit = on_path("luajit")) {
    engines.push_back({"luajit -joff globals", {*luajit, "-joff"}, "_globals.lua"});
    engines.push_back({"luajit -joff locals", {*luajit, "-joff"}, ".lua"});
    engines.push_back({"luajit -joff recursion", {*luajit, "-joff"}, "_recursive.lua"});
    engines.push_back({"luajit (JIT) locals", {*luajit}, ".lua"});
  }
  engines.push_back({"C (gcc -O2)", {}, "_c"});

  int failures = 0;
  std::vector<std::pair<std::string, std::vector<double>>> times, counts;
  std::printf("| workload | N | same result |\n|---|---|---|\n");
  for (const Workload& w : workloads) {
    if (w.n == 0 || !selected(o, w.name)) continue;
    const fs::path dir = work / w.name;
    fs::create_directories(dir);
    if (!prepare(w, dir)) {
      ++failures;
      continue;
    }
    if (std::string(w.name) == "sequential_read") write_data_file(dir, w.n);
    const std::string input = std::to_string(w.n) + "\n";
    // the engines that have a program for this workload
    std::vector<std::vector<std::string>> argvs(engines.size());
    for (std::size_t e = 0; e < engines.size(); ++e) {
      const std::string script =
          engines[e].script_suffix.empty() ? bas_name(w) + ".BAS" : std::string(w.name) + engines[e].script_suffix;
      if (!fs::exists(dir / script)) continue;
      argvs[e] = engines[e].argv_prefix;
      argvs[e].push_back(engines[e].argv_prefix.empty() ? (dir / script).string() : script);
    }
    std::vector<std::vector<double>> t(engines.size());
    std::vector<std::string> results(engines.size());
    bool ok = true;
    for (int r = 0; r < o.runs && ok; ++r) {
      // the engines rotated: each round begins with the next one
      for (std::size_t k = 0; k < engines.size() && ok; ++k) {
        const std::size_t e = (k + static_cast<std::size_t>(r)) % engines.size();
        if (argvs[e].empty()) continue;
        const RunOutcome out = run(argvs[e], dir, input);
        if (!out.ok || out.result.empty()) {
          std::fprintf(stderr, "%s: %s failed (no result)\n", w.name, engines[e].label.c_str());
          ok = false;
        }
        t[e].push_back(out.seconds);
        results[e] = out.result;
      }
    }
    if (!ok) {
      ++failures;
      continue;
    }
    std::vector<double> ms(engines.size(), -1), ir(engines.size(), -1);
    for (std::size_t e = 0; e < engines.size(); ++e)
      if (!argvs[e].empty()) ms[e] = median(t[e]) * 1000;
    times.emplace_back(w.name, ms);
    if (o.instructions) {
      for (std::size_t e = 0; e < engines.size(); ++e)
        if (!argvs[e].empty()) ir[e] = instructions(argvs[e], dir, input) / 1e6;
      counts.emplace_back(w.name, ir);
    }
    std::string verdict = "yes";
    for (std::size_t e = 1; e < engines.size(); ++e) {
      if (argvs[e].empty()) continue;
      const std::string v = compare_results(results[0], results[e]);
      if (v != "yes") verdict = v;
      if (v == "no") {
        verdict = "no: tcode \"" + results[0] + "\", " + engines[e].label + " \"" + results[e] + "\"";
        ++failures;
        break;
      }
    }
    std::printf("| %s | %ld | %s |\n", w.name, w.n, verdict.c_str());
    std::fflush(stdout);
  }
  print_tables("CPU time, medians of the runs", "ms", engines, times, 1);
  if (o.instructions) print_tables("Instructions, one run under callgrind", "millions", engines, counts, 0);
  return failures;
}

int growth(const Options& o, const fs::path& work, const std::string& tcode) {
  std::printf("| form | N | N ms | 2N ms | 4N ms | 2N ÷ N | 4N ÷ 2N | within 2.3x |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  int over = 0;
  for (const Workload& w : workloads) {
    if (w.growth_n == 0 || !selected(o, w.name)) continue;
    double med[3];
    for (int k = 0; k < 3; ++k) {
      const long n = w.growth_n << k;
      const fs::path dir = work / ("growth_" + std::string(w.name) + "_" + std::to_string(n));
      fs::create_directories(dir);
      if (!prepare(w, dir)) return 1;
      if (std::string(w.name) == "sequential_read") write_data_file(dir, n);
      std::vector<double> t;
      for (int r = 0; r < o.runs; ++r) {
        const RunOutcome out = run({tcode, bas_name(w) + ".BAS"}, dir, std::to_string(n) + "\n");
        if (!out.ok || out.result.empty()) {
          std::fprintf(stderr, "%s failed at N=%ld\n", w.name, n);
          return 1;
        }
        t.push_back(out.seconds);
      }
      med[k] = median(t);
    }
    const double r1 = med[1] / med[0], r2 = med[2] / med[1];
    const bool within = r1 <= 2.3 && r2 <= 2.3;
    if (!within) ++over;
    std::printf("| %s | %ld | %.1f | %.1f | %.1f | %.2f | %.2f | %s |\n", w.name, w.growth_n, med[0] * 1000,
                med[1] * 1000, med[2] * 1000, r1, r2, within ? "yes" : "NO");
  }
  return over;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--runs=", 0) == 0) o.runs = std::max(1, std::atoi(a.c_str() + 7));
    else if (a == "--growth") o.growth = true;
    else if (a == "--instructions") o.instructions = true;
    else if (a.rfind("--tcode=", 0) == 0) o.tcode = a.substr(8);
    else if (a.rfind("--keep=", 0) == 0) o.keep = a.substr(7);
    else o.only.push_back(a);
  }
  const std::string tcode = o.tcode.empty() ? std::string(TOLA_BINARY_DIR) + "/tcode" : o.tcode;
  if (::access(tcode.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "tcode is not built: %s\n", tcode.c_str());
    return 2;
  }
  const fs::path work = o.keep.empty() ? fs::temp_directory_path() / ("tola_workloads_" + std::to_string(::getpid()))
                                       : fs::path(o.keep);
  fs::create_directories(work);
  const int failures = o.growth ? growth(o, work, tcode) : table(o, work, tcode);
  if (o.keep.empty()) fs::remove_all(work);
  return failures == 0 ? 0 : 1;
}
