// Runs one of the built programs (tcode, tola) as a child process for the tests that
// hold the real binaries: standard output to a file, to /dev/full, closed or to a pipe,
// standard input from /dev/null or a pipe, standard error kept, an optional file-size
// limit, and the way the child ended.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace tola::testing_support {

enum class Stdout { file, dev_full, closed, pipe };

// A pipe between a test and its child. Both ends close at exec, so the child holds only
// the end it was given as standard input or output: when the test closes its own end,
// the child has no reader (or no writer) left.
struct ChildPipe {
  int read_end = -1;
  int write_end = -1;
  ChildPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read_end = fds[0];
      write_end = fds[1];
    } else {
      ADD_FAILURE() << "pipe2 failed";
    }
  }
  ChildPipe(const ChildPipe&) = delete;
  ChildPipe& operator=(const ChildPipe&) = delete;
  ~ChildPipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read_end >= 0) ::close(read_end);
    read_end = -1;
  }
  void close_write() {
    if (write_end >= 0) ::close(write_end);
    write_end = -1;
  }
};

struct ChildSetup {
  Stdout out = Stdout::file;
  std::string out_file = "child.out";  // for Stdout::file
  std::string err_file = "child.err";
  int out_fd = -1;                     // for Stdout::pipe: the pipe's write end
  int in_fd = -1;                      // standard input when not negative, else /dev/null
  long file_limit = 0;                 // RLIMIT_FSIZE in bytes when above 0
  std::vector<std::string> env;        // NAME=VALUE added to the environment
};

struct ChildEnd {
  bool exited = false;
  int status = -1;  // the exit status when exited
  int signal = 0;   // the signal that ended it otherwise
  std::string err;  // what it wrote to standard error
};

inline pid_t start_child(const std::vector<std::string>& argv, const ChildSetup& setup = {}) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (setup.file_limit > 0) {
    rlimit r{static_cast<rlim_t>(setup.file_limit), static_cast<rlim_t>(setup.file_limit)};
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
  const int in = setup.in_fd >= 0 ? setup.in_fd : ::open("/dev/null", O_RDONLY);
  ::dup2(in, 0);
  const int err = ::open(setup.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(err, 2);
  if (setup.out == Stdout::closed) {
    ::close(1);
  } else if (setup.out == Stdout::pipe) {
    ::dup2(setup.out_fd, 1);
  } else {
    const int out = setup.out == Stdout::dev_full
                        ? ::open("/dev/full", O_WRONLY)
                        : ::open(setup.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
  }
  for (const std::string& e : setup.env) ::putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

inline ChildEnd wait_child(pid_t pid, const ChildSetup& setup = {}) {
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  ChildEnd end;
  end.exited = WIFEXITED(st);
  if (end.exited) end.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) end.signal = WTERMSIG(st);
  end.err = read_file(setup.err_file);
  // a sanitizer's report in the child fails the test that started it, shown in full
  if (end.signal == SIGABRT || end.err.find("runtime error:") != std::string::npos ||
      end.err.find("Sanitizer") != std::string::npos)
    ADD_FAILURE() << "the child process reported:\n" << end.err;
  return end;
}

inline ChildEnd run_child(const std::vector<std::string>& argv, const ChildSetup& setup = {}) {
  return wait_child(start_child(argv, setup), setup);
}

}  // namespace tola::testing_support
