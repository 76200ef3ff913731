// tola grade against bare tcode runs of the same program, side by side: a class of
// SUBMISSIONS students (default 1000), an exercise of CASES cases (default 5), --jobs =
// JOBS (default: the processors). The bare side runs the same number of tcode processes,
// JOBS at a time, each with its case's input on stdin and its output read from a pipe,
// as any harness would; the grade side is the whole `tola grade` (compiles, scratch
// copies, limits, comparison, report). Each side runs ROUNDS times (default 3); the
// medians are printed, per case and as a ratio.
//
//   bench_grade [SUBMISSIONS [CASES [JOBS [ROUNDS]]]]
//
// The fixture lives in a fresh folder under $TMPDIR (else /tmp), removed at the end.
#include <fcntl.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string build_dir = TOLA_BINARY_DIR;
const std::string tola = build_dir + "/tola";
const std::string tcode = build_dir + "/tcode";

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Runs argv with stdin from input (or /dev/null) and stdout into a pipe read to its end;
// the exit status.
int run(const std::vector<std::string>& argv, const std::string& input, const std::string& dir = {}) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  char buf[65536];
  while (::read(out[0], buf, sizeof buf) > 0) {
  }
  ::close(out[0]);
  if (rc != 0) return -1;
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

double cpu_seconds() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage u{};
    ::getrusage(who, &u);
    for (const timeval& t : {u.ru_utime, u.ru_stime}) total += static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
  }
  return total;
}

struct Cost {
  double wall = 0, cpu = 0;
};

// Wall-clock and CPU seconds (this process and every process it waited for) of f.
Cost cost_of(const std::function<void()>& f) {
  const double cpu0 = cpu_seconds();
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), cpu_seconds() - cpu0};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int submissions = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int cases = argc > 2 ? std::atoi(argv[2]) : 5;
  const int jobs = argc > 3 ? std::atoi(argv[3]) : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;
  if (!fs::exists(tola) || !fs::exists(tcode)) {
    std::fprintf(stderr, "tola and tcode are not built in %s\n", build_dir.c_str());
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string root_template = std::string(tmp && *tmp ? tmp : "/tmp") + "/tola-bench-grade-XXXXXX";
  if (!::mkdtemp(root_template.data())) return 1;
  const fs::path root = root_template;
  // a program that reads two numbers and prints their sum, with a loop to do some work
  const std::string program =
      "PROGRAM SOMMA\r\nBEGIN\r\nINPUT(A)\r\nINPUT(B)\r\nS=0\r\nFOR I=1 TO 100\r\nS=S+A\r\nEND FOR\r\n"
      "PRINT(S/100+B)\r\nEND PROGRAM\r\n";
  fs::create_directories(root / "esercizio");
  std::vector<std::string> inputs;
  for (int c = 1; c <= cases; ++c) {
    const fs::path in = root / "esercizio" / (std::to_string(c) + ".in");
    put(in, std::to_string(c) + "\n" + std::to_string(2 * c) + "\n");
    put(root / "esercizio" / (std::to_string(c) + ".out"), "? ?  " + std::to_string(3 * c) + " \n");
    inputs.push_back(in.string());
  }
  std::vector<std::string> grade_argv = {tola, "grade", "--jobs", std::to_string(jobs), (root / "esercizio").string()};
  for (int s = 1; s <= submissions; ++s) {
    const fs::path dir = root / "classe" / ("studente" + std::to_string(s));
    fs::create_directories(dir);
    put(dir / "SOMMA.T", program);
    grade_argv.push_back(dir.string());
  }
  fs::create_directories(root / "nudo");
  put(root / "nudo" / "SOMMA.T", program);
  if (run({tola, "compile", (root / "nudo" / "SOMMA.T").string()}, {}) != 0) {
    std::fprintf(stderr, "the program does not compile\n");
    return 1;
  }
  const std::string bas = (root / "nudo" / "SOMMA.BAS").string();
  const int total = submissions * cases;

  std::vector<double> bare, graded, bare_cpu, graded_cpu;
  for (int r = 0; r < rounds; ++r) {
    const Cost b = cost_of([&] {
      std::atomic<int> next{0};
      std::vector<std::thread> threads;
      for (int t = 0; t < jobs; ++t)
        threads.emplace_back([&] {
          for (int i; (i = next++) < total;) run({tcode, bas}, inputs[static_cast<std::size_t>(i % cases)]);
        });
      for (std::thread& t : threads) t.join();
    });
    const Cost g = cost_of([&] {
      if (run(grade_argv, {}) != 0) std::fprintf(stderr, "tola grade failed\n");
    });
    bare.push_back(b.wall);
    bare_cpu.push_back(b.cpu);
    graded.push_back(g.wall);
    graded_cpu.push_back(g.cpu);
  }
  const double b = median(bare) / total * 1e3, g = median(graded) / total * 1e3;
  const double bc = median(bare_cpu) / total * 1e3, gc = median(graded_cpu) / total * 1e3;
  std::printf("%d submissions x %d cases, --jobs %d, median of %d rounds\n", submissions, cases, jobs, rounds);
  std::printf("bare tcode: %.3f ms per case by the clock (%.2f s in all), %.3f ms of CPU\n", b, median(bare), bc);
  std::printf("tola grade: %.3f ms per case by the clock (%.2f s in all), %.3f ms of CPU\n", g, median(graded), gc);
  std::printf("ratio: %.2f by the clock, %.2f by CPU\n", g / b, gc / bc);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
