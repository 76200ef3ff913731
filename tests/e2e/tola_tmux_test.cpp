// The real tola in a real 80 x 25 terminal (tmux): the menu screen appears, Directory
// lists the files of the working directory, Exit leaves "Bye ... " in the terminal.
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

namespace {

namespace fs = std::filesystem;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool on_path(const std::string& program) {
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
std::string run(const std::vector<std::string>& argv) {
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
      : socket_("tola_e2e_" + std::to_string(::getpid())), config_(dir / "tmux.conf") {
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
  // Waits until every text appears on the screen; false after the timeout.
  bool wait_for(const std::vector<std::string>& texts, bool ignore_case = false, bool history = false) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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
  std::string socket_;
  fs::path config_;
};

TEST(TolaInTmux, MenusDirectoryAndExit) {
  if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
  const fs::path tola = fs::path(TOLA_BINARY_DIR) / "tola";
  if (!fs::exists(tola)) GTEST_SKIP() << "tola is not built";

  const fs::path dir = fs::path(::testing::TempDir()) / ("tola_e2e_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(TOLA_DATA_DIR_FOR_TESTS))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
  std::ofstream(dir / "saluto.t") << "PROGRAM SALUTO\r\nBEGIN\r\n  PRINT \"CIAO\"\r\nEND PROGRAM\r\n";

  {
    TmuxSession tmux(dir, tola.string());
    ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi ", " Directory", "\xE2\x94\x8C"})) << tmux.screen();

    tmux.keys({"Enter"});  // menu 1, entry 1: Directory
    ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
    tmux.keys({"Enter"});  // no pattern: every file
    ASSERT_TRUE(tmux.wait_for({"saluto.t", "tola.msg"}, true)) << tmux.screen();

    tmux.keys({"x"});  // the key wait, then the menus again with Directory still current
    ASSERT_TRUE(tmux.wait_for({" Files ", " Directory"})) << tmux.screen();

    tmux.keys({"Left", "Down", "Down", "Enter"});  // Utilita', Exit
    EXPECT_TRUE(tmux.wait_for({"Bye ... "}, false, true)) << tmux.screen(true);
    EXPECT_EQ(tmux.screen().find(" Files "), std::string::npos);  // the menus are gone
  }
  fs::remove_all(dir);
}

}  // namespace
