// Driving the real tola in a real 80 x 25 terminal (tmux) for the end-to-end tests:
// start a program in a detached pane of a tmux server of its own, send keys by their
// tmux names or as literal text, read the screen (as text or with its colours) and
// wait for what it must show.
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
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/workspace.h"

namespace tola::e2e {

namespace fs = std::filesystem;

inline std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

inline bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

using testing_support::read_file;

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs a program (no shell), in cwd when one is given, and returns its standard output.
inline std::string run(const std::vector<std::string>& argv, const fs::path& cwd = {}) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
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

// The background colour (ANSI 0-7, -1 for the terminal's default) of every cell of a
// colour capture (capture-pane -e), row by row: the SGR sequences are followed through
// the text, each other character (UTF-8 counted as one) is one cell.
inline std::vector<std::vector<int>> backgrounds(const std::string& capture) {
  std::vector<std::vector<int>> rows(1);
  int bg = -1;
  for (std::size_t i = 0; i < capture.size();) {
    const unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') {
        std::vector<int> params;
        std::stringstream ps(capture.substr(i + 2, end - i - 2));
        for (std::string p; std::getline(ps, p, ';');) params.push_back(p.empty() ? 0 : std::atoi(p.c_str()));
        if (params.empty()) params.push_back(0);
        for (std::size_t k = 0; k < params.size(); ++k) {
          const int p = params[k];
          if (p == 0 || p == 49) bg = -1;
          else if (p >= 40 && p <= 47) bg = p - 40;
          else if (p >= 100 && p <= 107) bg = p - 100;
          else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
            if (p == 48) bg = params[k + 2] % 8;
            k += 2;
          }
        }
      }
      i = end + 1;
    } else if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else {
      rows.back().push_back(bg);
      i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
  }
  return rows;
}

struct TmuxOptions {
  std::string terminal;          // the pane's TERM (tmux's default when empty)
  std::vector<std::string> env;  // NAME=VALUE for the program's environment
  std::vector<std::string> args{};  // the program's arguments
  int columns = 80, rows = 25;
};

class TmuxSession {
 public:
  TmuxSession(const fs::path& dir, const std::string& program, const TmuxOptions& options = {})
      : home_(testing_support::fresh_directory()),
        socket_((home_ / "tmux.sock").string()),
        status_file_(home_ / "status") {
    // A server of its own, with its socket, configuration and status file in a directory
    // of this session (removed with the test process), out of the working directory,
    // whose files the tests check. The pane stays after tola ends, so its last words can
    // still be read.
    const fs::path config = home_ / "tmux.conf";
    {
      std::ofstream conf(config);
      conf << "set -g remain-on-exit on\nset -g status off\n";
      if (!options.terminal.empty()) conf << "set -g default-terminal " << options.terminal << "\n";
    }
    std::vector<std::string> argv{"tmux", "-S", socket_, "-f", config.string(), "new-session", "-d",
                                  "-x", std::to_string(options.columns), "-y", std::to_string(options.rows),
                                  "-e", "LANG=C.UTF-8", "-c", dir.string()};
    // tmux can lose a pane's exit status (its pane_dead_status stays empty now and then
    // when many servers run at once), so a small sh keeps it in a file: the program and
    // its arguments are sh's positional parameters, never part of its script. sh catches
    // the interrupt keys, for the program alone to answer them; a caught signal is the
    // default one again in the program.
    argv.insert(argv.end(), {"/bin/sh", "-c", "trap : INT QUIT; \"$@\"; echo $? > \"$0\"", status_file_.string()});
    // tmux gives a new session the PATH of its client, whatever -e says: the program's
    // own environment is set by env.
    if (!options.env.empty()) {
      argv.push_back("/usr/bin/env");
      argv.insert(argv.end(), options.env.begin(), options.env.end());
    }
    argv.push_back(program);
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    run(argv);
  }
  ~TmuxSession() { run({"tmux", "-S", socket_, "kill-server"}); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The visible screen; with history, also the lines scrolled off its top (tmux writes
  // its "Pane is dead" line below the last output of an ended program).
  std::string screen(bool history = false) {
    std::vector<std::string> argv{"tmux", "-S", socket_, "capture-pane", "-p", "-t", "0"};
    if (history) argv.insert(argv.end(), {"-N", "-S", "-50"});  // -N keeps trailing blanks
    return run(argv);
  }
  // The visible screen with its colours as SGR sequences, trailing blanks kept.
  std::string colour_screen() { return run({"tmux", "-S", socket_, "capture-pane", "-p", "-N", "-e", "-t", "0"}); }

  // Keys by their tmux names ("Enter", "Down", "F5", ...); a name tmux does not know
  // is sent as its letters.
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv{"tmux", "-S", socket_, "send-keys", "-t", "0"};
    argv.insert(argv.end(), names.begin(), names.end());
    run(argv);
  }
  // The terminal given another size, as when the user resizes its window.
  void resize(int columns, int rows) {
    run({"tmux", "-S", socket_, "resize-window", "-t", "0", "-x", std::to_string(columns), "-y",
         std::to_string(rows)});
  }
  // Text sent exactly as written, never read as key names.
  void text(const std::string& t) { run({"tmux", "-S", socket_, "send-keys", "-t", "0", "-l", "--", t}); }

  // The exit status of the program once it has ended (128 + the signal that ended it);
  // waits up to 10 s, -1 when it is still running then.
  int exit_status() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string status = read_file(status_file_);
      if (!status.empty() && status.back() == '\n') return std::atoi(status.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  // Waits until the condition holds for the screen text; false after the timeout.
  bool wait_until(const std::function<bool(const std::string&)>& ok, int seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ok(screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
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

  // Waits for the key wait, " T " at row 25, column 77, with the given texts on the screen.
  bool wait_for_key_wait(const std::vector<std::string>& texts = {}) {
    return wait_until([&](const std::string& s) {
      const std::vector<std::string> rows = lines_of(s);
      if (rows.size() < 25 || cells(rows[24], 77, 3) != " T ") return false;
      return std::all_of(texts.begin(), texts.end(),
                         [&](const std::string& t) { return s.find(t) != std::string::npos; });
    });
  }

  // The text of `count` cells of a captured row from `column` (1-based); the capture
  // drops trailing blanks, which are given back here.
  static std::string cells(const std::string& row, int column, int count) {
    std::string out;
    int col = 1;
    for (std::size_t i = 0; i < row.size() && col < column + count; ++col) {
      const unsigned char c = static_cast<unsigned char>(row[i]);
      const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (col >= column) out += row.substr(i, n);
      i += n;
    }
    for (; col < column + count; ++col)
      if (col >= column) out += ' ';
    return out;
  }

  // Waits until the menus are back with this entry under the bar (" Directory", ...),
  // drawn down to the status line.
  bool wait_for_menus(const std::string& entry) { return wait_for({" Files ", " Comandi ", entry, "T O L A"}); }

 private:
  fs::path home_;          // the session's own directory
  std::string socket_;     // the tmux server's socket
  fs::path status_file_;   // where the exit status is written
};

// Waits until a file exists (the tools write theirs before they show their last words
// on the screen, but the test must not race the write).
inline bool wait_for_file(const fs::path& p, int seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(p)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The temporary files of the system that are still in dir, by name; empty when none.
inline std::string temporaries_left(const fs::path& dir) {
  std::string left;
  for (const char* name : {"temp.tmp", "dd.tmp", "screen1.tmp", "screen2.tmp"})
    if (fs::exists(dir / name)) left += std::string(left.empty() ? "" : " ") + name;
  return left;
}

// A printer for tola: a directory that holds only an `lp`, which keeps the printout in
// `printed`, and fails, keeping nothing, when the text holds the word GUASTO. With
// PATH set to `bin` no real printer is ever reached.
struct FakeSpooler {
  fs::path bin, printed;
};
inline FakeSpooler fake_spooler() {
  FakeSpooler s{testing_support::fresh_directory(), {}};
  s.printed = s.bin / "printed.txt";
  const std::string job = (s.bin / "job").string();
  {
    std::ofstream lp(s.bin / "lp");
    lp << "#!/bin/sh\n"
          "PATH=/usr/bin:/bin\n"
          "cat > '" << job << "'\n"
          "if grep -q GUASTO '" << job << "'; then exit 1; fi\n"
          "mv '" << job << "' '" << s.printed.string() << "'\n";
  }
  fs::permissions(s.bin / "lp", fs::perms::owner_all);
  return s;
}

// The names of the files in dir.
inline std::set<std::string> file_names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// A fresh working directory with the shipped data files, for one test.
inline fs::path data_workspace(const std::string& name) {
  const fs::path dir = testing_support::fresh_directory() / name;
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(TOLA_DATA_DIR_FOR_TESTS))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
  return dir;
}

inline fs::path tola_binary() { return fs::path(TOLA_BINARY_DIR) / "tola"; }
inline fs::path tcode_binary() { return fs::path(TOLA_BINARY_DIR) / "tcode"; }

// A test of tola in tmux: skipped when tmux or the programs are missing; `dir` is a
// fresh working directory with the data files, removed at the end.
class TolaScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists(tola_binary()) || !fs::exists(tcode_binary())) GTEST_SKIP() << "tola or tcode is not built";
    dir = data_workspace("work");
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
  void copy_example(const std::string& name) { fs::copy_file(fs::path(TOLA_EXAMPLES_DIR) / name, dir / name); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }

  fs::path dir;
};

}  // namespace tola::e2e
