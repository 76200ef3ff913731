// Runs one of the built programs (tcode, tola) as a child in a directory: standard
// input from a file, standard output and error together into one file, and a guard
// that kills a run that does not end (a hang).
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_bytes.h"

namespace tola::testing_support {

struct DirRun {
  int status = -1;         // the exit status; -1 when killed or ended by a signal
  bool timed_out = false;  // killed after the guard
  std::string out;         // standard output and error
};

// argv[0] is the program's path; input and out_path are opened before the child
// changes to dir. limit: how long the run may take, in steps of 10 ms.
inline DirRun run_in_dir(const std::filesystem::path& dir, const std::vector<std::string>& argv,
                         const std::filesystem::path& input, const std::filesystem::path& out_path,
                         std::chrono::milliseconds limit) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  DirRun r;
  int status = 0;
  for (long waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
    if (waited >= limit.count() / 10) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      r.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!r.timed_out && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.out = read_file(out_path);
  return r;
}

}  // namespace tola::testing_support
