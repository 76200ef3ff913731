// tcode against Lua 5.4 on three loops written as the TOLA compiler writes them:
// a FOR loop, a string-building loop and a procedure-call (GOSUB) loop.
// The Lua scripts (bench/tcode_lua/) run as a subprocess of lua5.4 when it is installed.
//
//   build-*/bench/bench_tcode                 all benchmarks, side by side
//   build-*/bench/bench_tcode --program=for   prints the T-Code of one loop (for callgrind:
//       valgrind --tool=callgrind build-*/tcode loop.bas)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "console/test_console.h"
#include "tcode/interpreter.h"
#include "tcode/loader.h"

// Handed to posix_spawn so that the Lua process gets this process's environment.
extern char** environ;

namespace {

// Passes of the loop inside one benchmark iteration, the same for T-Code and Lua so that their
// loops/s can be compared.
constexpr int iterations = 1000000;

// Built from the path this source was compiled under, so the scripts must still be there at run
// time: a path ending in bench/tcode.cpp gives one ending in bench/tcode_lua/.
std::string lua_dir() {
  std::string here = __FILE__;
  return here.substr(0, here.find_last_of('/')) + "/tcode_lua/";
}

std::string for_program(int n) {
  return "0CLEAR ,,2048:ON ERROR GOTO 7\n"
         "1DEF FNFRC(X)=-(X>=0)*(X-INT(X))-(X<0)*(X-1-INT(X)):DEF FNASN(X)=ATN(X/SQR(1-X*X)):DEF FNACS(X)=2*ATN(1)-FNASN(X)\n"
         "2N=" + std::to_string(n) + ":X=0\n"
         "3I=1\n"
         "4X=X+I*2\n"
         "5I=I+1:IF (I<=N AND 1>=0) OR (I>=N AND 1<0) GOTO 4\n"
         "6PRINT X:SYSTEM\n"
         "7PRINT:PRINT\"[ Runtime error #\"STR$(ERR)\"]\":SYSTEM\n";
}

// Appends one letter per pass, B for I = 1 and A for I = 26, and empties the string when it
// reaches 200 characters. T counts only emptied strings, so n = 450 prints 400.
std::string string_program(int n) {
  return "0CLEAR ,,2048:ON ERROR GOTO 8\n"
         "1N=" + std::to_string(n) + ":S$=\"\":T=0\n"
         "2I=1\n"
         "3S$=S$+CHR$(65+I-INT(I/26)*26)\n"
         "4IF NOT (LEN(S$)>=200) GOTO 6\n"
         "5T=T+LEN(S$):S$=\"\"\n"
         "6I=I+1:IF (I<=N AND 1>=0) OR (I>=N AND 1<0) GOTO 3\n"
         "7PRINT T:SYSTEM\n"
         "8PRINT:PRINT\"[ Runtime error #\"STR$(ERR)\"]\":SYSTEM\n";
}

std::string gosub_program(int n) {
  return "0CLEAR ,,2048:ON ERROR GOTO 9\n"
         "1N=" + std::to_string(n) + ":X=0:GOTO 5\n"
         "2:\n"
         "3R=A*2+1\n"
         "4RETURN\n"
         "5I=1\n"
         "6A=I:GOSUB 3:X=X+R:\n"
         "7I=I+1:IF (I<=N AND 1>=0) OR (I>=N AND 1<0) GOTO 6\n"
         "8PRINT X:SYSTEM\n"
         "9PRINT:PRINT\"[ Runtime error #\"STR$(ERR)\"]\":SYSTEM\n";
}

// Loading is kept out of the timing, but it has to be repeated for each iteration because run
// takes the program by move. The generated programs trap their own errors and print a line
// containing "error", so the transcript is searched for that word.
void run_tcode(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    state.PauseTiming();
    auto program = tola::tcode::load_program_text(text);
    tola::TestConsole console;
    state.ResumeTiming();
    tola::tcode::Interpreter interpreter(console);
    interpreter.run(std::move(program));
    benchmark::DoNotOptimize(console.transcript());
    if (console.transcript().find("error") != std::string::npos) state.SkipWithError(console.transcript().c_str());
  }
  // The rate multiplies the loop count by the benchmark's iterations and divides by the time: 10
  // iterations in 2 seconds give 5,000,000 loops/s.
  state.counters["loops/s"] = benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsIterationInvariantRate);
}

bool have_lua() {
  return access("/usr/bin/lua5.4", X_OK) == 0;
}

void run_lua(benchmark::State& state, const std::string& script) {
  if (!have_lua()) {
    state.SkipWithError("lua5.4 is not installed");
    return;
  }
  std::string path = lua_dir() + script;
  std::string count = std::to_string(iterations);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Applies to the child only: its results go to /dev/null and do not mix with the benchmark's
    // report.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string exe = "/usr/bin/lua5.4";
    // posix_spawn wants pointers to non-const char and a null at the end, hence the local strings,
    // which stay alive through the call.
    char* argv[] = {exe.data(), path.data(), count.data(), nullptr};
    pid_t pid;
    // The error number is the return value itself; errno is not used.
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      state.SkipWithError("lua5.4 could not be started");
      return;
    }
    int status = 0;
    // Waits for the script to end before the clock is read, and reaps the child so that no zombie
    // is left. The measured time includes starting Lua.
    waitpid(pid, &status, 0);
    auto end = std::chrono::steady_clock::now();
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("lua5.4 failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["loops/s"] = benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_tcode_for(benchmark::State& s) { run_tcode(s, for_program(iterations)); }
void BM_lua_for(benchmark::State& s) { run_lua(s, "for_loop.lua"); }
void BM_tcode_string(benchmark::State& s) { run_tcode(s, string_program(iterations)); }
void BM_lua_string(benchmark::State& s) { run_lua(s, "string_loop.lua"); }
void BM_tcode_gosub(benchmark::State& s) { run_tcode(s, gosub_program(iterations)); }
void BM_lua_gosub(benchmark::State& s) { run_lua(s, "gosub_loop.lua"); }

BENCHMARK(BM_tcode_for)->Unit(benchmark::kMillisecond);
// The work is done in a child process, which this process's CPU time does not cover, so the time
// set by run_lua is used.
BENCHMARK(BM_lua_for)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_tcode_string)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lua_string)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_tcode_gosub)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lua_gosub)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  // --program=for|string|gosub [--count=N] writes that loop's T-Code to stdout
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--program=", 10) == 0) {
      std::string which = argv[i] + 10;
      int n = iterations;
      // --count is looked for only directly after --program. Text that is not a number gives 0
      // through atoi.
      if (i + 1 < argc && std::strncmp(argv[i + 1], "--count=", 8) == 0) n = std::atoi(argv[i + 1] + 8);
      if (which == "for") std::cout << for_program(n);
      else if (which == "string") std::cout << string_program(n);
      else if (which == "gosub") std::cout << gosub_program(n);
      else return 2;
      return 0;
    }
  }
  // Reached only when no --program argument was found; an unknown program name has already ended
  // with status 2.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
