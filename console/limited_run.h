// A program that is not trusted, run for a grader: an argument vector (never a shell)
// in its own process group and working directory, standard input from a file, its
// standard output and error caught in memory up to caps, and held by limits that do
// not depend on the program's cooperation: a wall-clock deadline after which the whole
// group is killed, an output cap past which it is killed, and the system's resource
// limits (CPU seconds, address space, file size). It dies with the process that started
// it. Safe to call from several threads at once.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tola {

struct LimitedRun {
  std::vector<std::string> argv;  // argv[0]: the program's path
  std::string dir;                // working directory (required)
  std::string input_file;         // standard input; empty: /dev/null
  std::vector<std::string> env;   // NAME=VALUE set over the inherited environment
  std::size_t output_cap = 1 << 20;   // bytes of standard output; one more ends the run
  std::size_t error_cap = 16 * 1024;  // bytes of standard error kept (the rest is read and dropped)
  double wall_seconds = 10;           // past it the process group is killed
  long cpu_seconds = 0;               // RLIMIT_CPU when above 0 (SIGXCPU, then SIGKILL a second later)
  long long address_space = 0;        // RLIMIT_AS in bytes when above 0
  long long file_size = -1;           // RLIMIT_FSIZE in bytes when 0 or above
};

struct LimitedEnd {
  bool started = false;   // false: it could not be started (start_error tells why)
  int start_error = 0;    // errno
  bool exited = false;    // ended by exit (status), else by a signal
  int status = 0;
  int signal = 0;
  bool timed_out = false;        // killed at the wall-clock deadline
  bool output_exceeded = false;  // killed past the output cap
  bool stopped = false;          // killed because the grader itself is being stopped
  std::string out, err;
};

LimitedEnd run_limited(const LimitedRun& run);

// SIGINT, SIGTERM and SIGHUP no longer end this process at once: they are noted, every
// run_limited in progress kills its program and returns (stopped), and the caller,
// having cleaned up, ends by end_by_stop_signal(). SIGPIPE is ignored (a closed output
// is a write error to report, not a death that leaves scratch files behind).
void watch_stop_signals();
int stop_signal_received();  // 0 while none came
void end_by_stop_signal();

}  // namespace tola
