// The cross-referencer in the real tola in a real 80 x 25 terminal (tmux): Comandi,
// Reference, the chooser and the device prompt, the table on the screen with its stop
// at a full screen, and back to the menus.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (::access((fs::path(dirs.substr(start, end - start)) / program).c_str(), X_OK) == 0) return true;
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

class Tmux {
 public:
  Tmux(const fs::path& dir, const std::string& program)
      : socket_("tola_xref_e2e_" + std::to_string(::getpid())), config_(dir / "tmux.conf") {
    std::ofstream(config_) << "set -g remain-on-exit on\nset -g status off\n";
    run({"tmux", "-L", socket_, "-f", config_.string(), "new-session", "-d", "-x", "80", "-y", "25",
         "-e", "LANG=C.UTF-8", "-c", dir.string(), program});
  }
  ~Tmux() { run({"tmux", "-L", socket_, "kill-server"}); }

  std::string screen() { return run({"tmux", "-L", socket_, "capture-pane", "-p", "-t", "0"}); }
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv{"tmux", "-L", socket_, "send-keys", "-t", "0"};
    argv.insert(argv.end(), names.begin(), names.end());
    run(argv);
  }
  bool wait_for(const std::vector<std::string>& texts) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string s = screen();
      bool all = true;
      for (const std::string& t : texts) all = all && s.find(t) != std::string::npos;
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
  fs::path config_;
};

TEST(XrefInTmux, ReferenceListingOnTheScreenAndBack) {
  if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
  const fs::path tola = fs::path(TOLA_BINARY_DIR) / "tola";
  if (!fs::exists(tola)) GTEST_SKIP() << "tola is not built";

  const fs::path dir = fs::path(::testing::TempDir()) / ("tola_xref_e2e_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(TOLA_DATA_DIR_FOR_TESTS))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
  fs::copy_file(fs::path(TOLA_EXAMPLES_DIR) / "PRIMI.T", dir / "PRIMI.T");
  {
    Tmux tmux(dir, tola.string());
    ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
    tmux.keys({"Right", "Down", "Down", "Enter"});  // Comandi, Reference
    ASSERT_TRUE(tmux.wait_for({"PRIMI.T"})) << tmux.screen();
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for({"Device di uscita [SCRN:]"})) << tmux.screen();
    tmux.keys({"Enter"});
    // The first full screen: the header, the names, and the stop at row 25.
    ASSERT_TRUE(tmux.wait_for({"PROGRAMMA   : PRIMI.T", "\xE2\x95\x91IDENTIFICAT. \xE2\x95\x91",
                               "\xE2\x95\x91 CONTA       \xE2\x95\x91   4  19  19  23", " T\n"}))
        << tmux.screen();
    tmux.keys({"x"});  // on to the source lines; the key wait after the listing
    ASSERT_TRUE(tmux.wait_for({"riga 22: ", " T\n"})) << tmux.screen();
    tmux.keys({"x"});
    ASSERT_TRUE(tmux.wait_for({" Files ", " Directory"})) << tmux.screen();  // the shell again
    EXPECT_EQ(tmux.screen().find("IDENTIFICAT."), std::string::npos);
    tmux.keys({"Left", "Down", "Down", "Enter"});  // Utilita', Exit
    EXPECT_TRUE(tmux.wait_for({"Pane is dead (status 0"})) << tmux.screen();  // tola ended normally
  }
  fs::remove_all(dir);
}

}  // namespace
