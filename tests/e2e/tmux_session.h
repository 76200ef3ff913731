// Driving the real tola in a real 80 x 25 terminal (tmux) for the end-to-end tests:
// start a program in a detached pane, send keys by their tmux names, read the screen.
#pragma once
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tola::e2e {

namespace fs = std::filesystem;

inline std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

inline bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs a program (no shell) and returns its standard output.
inline std::string run(const std::vector<std::string>& argv) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return text;
}

class TmuxSession {
 public:
  TmuxSession(const fs::path& dir, const std::string& program)
      : socket_("tola_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(next_id()++)),
        config_(dir / "tmux.conf") {
    // The pane stays after tola ends, so its last words can still be read.
    std::ofstream(config_) << "set -g remain-on-exit on\nset -g status off\n";
    run({"tmux", "-L", socket_, "-f", config_.string(), "new-session", "-d", "-x", "80", "-y", "25",
         "-e", "LANG=C.UTF-8", "-c", dir.string(), program});
  }
  ~TmuxSession() { run({"tmux", "-L", socket_, "kill-server"}); }

  // The visible screen; with history, also the lines scrolled off its top (tmux writes
  // its "Pane is dead" line below the last output of an ended program).
  std::string screen(bool history = false) {
    std::vector<std::string> argv{"tmux", "-L", socket_, "capture-pane", "-p", "-t", "0"};
    if (history) argv.insert(argv.end(), {"-N", "-S", "-50"});  // -N keeps trailing blanks
    return run(argv);
  }
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv{"tmux", "-L", socket_, "send-keys", "-t", "0"};
    argv.insert(argv.end(), names.begin(), names.end());
    run(argv);
  }
  // The exit status of the program once it has ended (waits up to 10 s); -1 when it
  // is still running then.
  int exit_status() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string s =
          run({"tmux", "-L", socket_, "display-message", "-p", "-t", "0", "#{pane_dead}:#{pane_dead_status}"});
      if (s.rfind("1:", 0) == 0) return std::atoi(s.c_str() + 2);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  // Waits until every text appears on the screen; false after the timeout.
  bool wait_for(const std::vector<std::string>& texts, bool ignore_case = false, bool history = false,
                int seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::string s = screen(history);
      if (ignore_case) s = lower(s);
      if (std::all_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return s.find(ignore_case ? lower(t) : t) != std::string::npos;
          }))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  static int& next_id() {
    static int id = 0;
    return id;
  }
  std::string socket_;
  fs::path config_;
};

// A fresh working directory with the shipped data files, for one test.
inline fs::path data_workspace(const std::string& name) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("tola_e2e_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(TOLA_DATA_DIR_FOR_TESTS))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
  return dir;
}

}  // namespace tola::e2e
