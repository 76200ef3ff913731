#include "console/limited_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace tola {
namespace {

volatile sig_atomic_t stop_signal = 0;

extern "C" void note_stop_signal(int sig) { stop_signal = sig; }

double now_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A descriptor that polls readable when the child ends (Linux 5.3 on); -1 without one.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#else
  (void)pid;
#endif
  return -1;
}

// AddressSanitizer reserves terabytes of address space for its shadow memory, so a program
// of a sanitizer build cannot start under an address-space limit; tcode's own memory
// budget still holds there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_limit_possible = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_limit_possible = false;
#else
constexpr bool address_limit_possible = true;
#endif
#else
constexpr bool address_limit_possible = true;
#endif

void set_limit(int resource, rlim_t soft, rlim_t hard) {
  rlimit r{soft, hard};
  ::setrlimit(resource, &r);
}

// In the child, between fork and exec: only calls that are safe there (no allocation,
// no locks); everything it needs was made before the fork.
[[noreturn]] void become_program(const LimitedRun& run, const char* path, char* const* argv, char* const* envp,
                                 int in_fd, int out_fd, int err_fd, int report_fd, pid_t parent) {
  ::setpgid(0, 0);
#ifdef __linux__
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the grader went before the line above
#else
  (void)parent;
#endif
  // a caught signal is reset by exec; these may be ignored here (SIGPIPE by the grader,
  // others by whoever started it) and would stay so
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2,
                  SIGTSTP, SIGTTIN, SIGTTOU})
    ::sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  int err = 0;
  if (::chdir(run.dir.c_str()) != 0) err = errno;
  if (!err && (::dup2(in_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0)) err = errno;
  if (!err) {
    set_limit(RLIMIT_CORE, 0, 0);
    if (run.cpu_seconds > 0)
      set_limit(RLIMIT_CPU, static_cast<rlim_t>(run.cpu_seconds), static_cast<rlim_t>(run.cpu_seconds + 1));
    if (address_limit_possible && run.address_space > 0)
      set_limit(RLIMIT_AS, static_cast<rlim_t>(run.address_space), static_cast<rlim_t>(run.address_space));
    if (run.file_size >= 0)
      set_limit(RLIMIT_FSIZE, static_cast<rlim_t>(run.file_size), static_cast<rlim_t>(run.file_size));
    ::execve(path, argv, envp);
    err = errno;
  }
  ssize_t ignored = ::write(report_fd, &err, sizeof err);
  (void)ignored;
  ::_exit(127);
}

// Reads what fd has into text up to cap bytes (the rest is dropped); false at its end.
bool drain(int fd, std::string& text, std::size_t cap, bool& over) {
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      const std::size_t room = text.size() < cap ? cap - text.size() : 0;
      text.append(buf, std::min(room, static_cast<std::size_t>(n)));
      if (static_cast<std::size_t>(n) > room) over = true;
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN;  // nothing more for now
  }
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

LimitedEnd run_limited(const LimitedRun& run) {
  LimitedEnd end;
  if (run.argv.empty()) {
    end.start_error = EINVAL;
    return end;
  }
  // Everything the child uses, made before the fork.
  std::vector<char*> argv;
  for (const std::string& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    const std::size_t len = eq ? static_cast<std::size_t>(eq - *e) + 1 : std::strlen(*e);
    bool replaced = false;
    for (const std::string& mine : run.env) replaced = replaced || mine.compare(0, len, *e, len) == 0;
    if (!replaced) env_text.emplace_back(*e);
  }
  env_text.insert(env_text.end(), run.env.begin(), run.env.end());
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  // the input is a regular file (or /dev/null): a FIFO put in its place is refused, not waited on
  const int in_fd = ::open(run.input_file.empty() ? "/dev/null" : run.input_file.c_str(),
                           O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in_fd < 0) {
    end.start_error = errno;
    return end;
  }
  struct stat in_st{};
  if (!run.input_file.empty() && (::fstat(in_fd, &in_st) != 0 || !S_ISREG(in_st.st_mode))) {
    ::close(in_fd);
    end.start_error = EINVAL;
    return end;
  }
  ::fcntl(in_fd, F_SETFL, 0);
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1}, report[2] = {-1, -1};
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    end.start_error = errno;
    for (int* p : {out_pipe, err_pipe, report}) {
      close_fd(p[0]);
      close_fd(p[1]);
    }
    ::close(in_fd);
    return end;
  }
  const pid_t parent = ::getpid();
  // vfork: no copy of the grader's page tables (a large, many-threaded process) for a
  // child that only sets itself up and execs; the child touches nothing but its stack
  // and the system calls of become_program.
  const pid_t pid = ::vfork();
  if (pid == 0)
    become_program(run, argv[0], argv.data(), envp.data(), in_fd, out_pipe[1], err_pipe[1], report[1], parent);
  ::close(in_fd);
  close_fd(out_pipe[1]);
  close_fd(err_pipe[1]);
  close_fd(report[1]);
  if (pid < 0) {
    end.start_error = errno;
    close_fd(out_pipe[0]);
    close_fd(err_pipe[0]);
    close_fd(report[0]);
    return end;
  }
  ::setpgid(pid, pid);  // also here, so that the group exists before any kill below
  int exec_error = 0;
  ssize_t got;
  do got = ::read(report[0], &exec_error, sizeof exec_error);
  while (got < 0 && errno == EINTR);
  close_fd(report[0]);

  const double deadline = now_seconds() + run.wall_seconds;
  int pidfd = open_pidfd(pid);
  ::fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
  ::fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  bool ended = false, killed = false, err_over = false;
  int wait_status = 0;
  auto kill_group = [&] {
    if (!killed) ::kill(-pid, SIGKILL);
    killed = true;
  };
  while (!ended) {
    if (stop_signal && !killed) {
      end.stopped = true;
      kill_group();
    }
    const double left = deadline - now_seconds();
    if (left <= 0 && !killed) {
      end.timed_out = true;
      kill_group();
    }
    pollfd fds[3];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (pidfd >= 0) fds[n++] = {pidfd, POLLIN, 0};
    int wait_ms = killed ? 10 : static_cast<int>(std::clamp(left * 1000.0 + 1.0, 1.0, 100.0));
    if (n == 0 || (pidfd < 0 && out_fd < 0 && err_fd < 0)) {
      // no descriptor to wait on (no pidfd, both streams closed): look every millisecond
      wait_ms = 1;
      n = 0;
    }
    if (::poll(fds, static_cast<nfds_t>(n), wait_ms) < 0 && errno != EINTR) break;
    bool over = false;
    if (out_fd >= 0 && !drain(out_fd, end.out, run.output_cap, over)) close_fd(out_fd);
    if (over && !killed) {
      end.output_exceeded = true;
      kill_group();
    }
    if (err_fd >= 0 && !drain(err_fd, end.err, run.error_cap, err_over)) close_fd(err_fd);
    if (pidfd < 0 || (n > 0 && fds[n - 1].fd == pidfd && fds[n - 1].revents) || out_fd < 0) {
      const pid_t w = ::waitpid(pid, &wait_status, WNOHANG);
      if (w == pid) ended = true;
      else if (w < 0 && errno != EINTR) break;
    }
  }
  if (ended) {
    // what it wrote last, and whatever of its group is left, which dies with it
    ::kill(-pid, SIGKILL);
  }
  bool over = false;
  if (out_fd >= 0) drain(out_fd, end.out, run.output_cap, over);
  if (over && !killed) end.output_exceeded = true;
  if (err_fd >= 0) drain(err_fd, end.err, run.error_cap, err_over);
  close_fd(out_fd);
  close_fd(err_fd);
  close_fd(pidfd);
  if (!ended) {
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
  }
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    end.start_error = exec_error;
    return end;
  }
  end.started = true;
  end.exited = WIFEXITED(wait_status);
  if (end.exited) end.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) end.signal = WTERMSIG(wait_status);
  return end;
}

void watch_stop_signals() {
  struct sigaction sa{};
  sa.sa_handler = note_stop_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  struct sigaction ign{};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  ::sigaction(SIGPIPE, &ign, nullptr);
}

int stop_signal_received() { return stop_signal; }

void end_by_stop_signal() {
  const int sig = stop_signal;
  if (!sig) return;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace tola
