// The real tola in a real 80 x 25 terminal (tmux): Utilità » Help opens a topic,
// scrolls it and leaves the menu screen exactly as it was, with no screen copies left;
// Utilità » Colors chooses both attributes, saves them, and the menus come back in
// the new colours (read from the pane's colour capture) with tola.ini holding them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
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

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The background colour (ANSI 0-7, -1 for the terminal's default) of every cell of a
// colour capture (capture-pane -e), row by row: the SGR sequences are followed through
// the text, each other character (UTF-8 counted as one) is one cell.
std::vector<std::vector<int>> backgrounds(const std::string& capture) {
  std::vector<std::vector<int>> rows(1);
  int bg = -1;
  for (std::size_t i = 0; i < capture.size();) {
    const unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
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

class Tmux {
 public:
  Tmux(const fs::path& dir, const std::string& program)
      : socket_("tola_e2e_help_" + std::to_string(::getpid())), config_(dir / "tmux.conf") {
    std::ofstream(config_) << "set -g status off\n";
    run({"tmux", "-L", socket_, "-f", config_.string(), "new-session", "-d", "-x", "80", "-y", "25",
         "-e", "LANG=C.UTF-8", "-c", dir.string(), program});
  }
  ~Tmux() { run({"tmux", "-L", socket_, "kill-server"}); }

  std::string screen(bool colours = false) {
    std::vector<std::string> argv{"tmux", "-L", socket_, "capture-pane", "-p", "-N", "-t", "0"};
    if (colours) argv.push_back("-e");
    return run(argv);
  }
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv{"tmux", "-L", socket_, "send-keys", "-t", "0"};
    argv.insert(argv.end(), names.begin(), names.end());
    run(argv);
  }
  // Waits (at most 10 s) until the condition holds for the screen text.
  bool wait_until(const std::function<bool(const std::string&)>& ok) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ok(screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool wait_for(const std::string& text) {
    return wait_until([&](const std::string& s) { return s.find(text) != std::string::npos; });
  }

 private:
  std::string socket_;
  fs::path config_;
};

// The menu screen without the running clock (row 1, columns 55-77).
std::string without_clock(const std::string& screen) {
  std::vector<std::string> lines = lines_of(screen);
  if (!lines.empty() && lines[0].size() >= 77) lines[0].replace(54, 23, std::string(23, ' '));
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

class TolaHelpColours : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists(tola)) GTEST_SKIP() << "tola is not built";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(TOLA_DATA_DIR_FOR_TESTS))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
  }
  void TearDown() override { fs::remove_all(dir); }
  bool screen_copies_left() const { return fs::exists(dir / "screen1.tmp") || fs::exists(dir / "screen2.tmp"); }

  const fs::path tola = fs::path(TOLA_BINARY_DIR) / "tola";
  const fs::path dir = fs::path(::testing::TempDir()) / ("tola_e2e_help_" + std::to_string(::getpid()));
};

TEST_F(TolaHelpColours, HelpTopicScrollsAndTheMenuScreenComesBackExactly) {
  Tmux tmux(dir, tola.string());
  ASSERT_TRUE(tmux.wait_for(" Directory")) << tmux.screen();
  tmux.keys({"Left"});  // Utilità, with Help current
  ASSERT_TRUE(tmux.wait_for(" Colors ")) << tmux.screen();
  const std::string before = without_clock(tmux.screen());
  const std::string before_colours = tmux.screen(true);

  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for("Processore dei comandi")) << tmux.screen();
  EXPECT_TRUE(fs::exists(dir / "screen1.tmp"));
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for("IL PROCESSORE DEI COMANDI")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("Esc: torna all'elenco")) << tmux.screen();
  // The first line of the section is empty: one Down brings the title to row 2.
  const auto row2_is_title = [](const std::string& s) {
    std::vector<std::string> lines = lines_of(s);
    return lines.size() > 1 && lines[1].rfind("  IL PROCESSORE DEI COMANDI", 0) == 0;
  };
  EXPECT_FALSE(row2_is_title(tmux.screen()));
  tmux.keys({"Down"});
  EXPECT_TRUE(tmux.wait_until(row2_is_title)) << tmux.screen();

  tmux.keys({"Escape"});
  ASSERT_TRUE(tmux.wait_for("Diagrammi sintattici")) << tmux.screen();
  tmux.keys({"Escape"});
  EXPECT_TRUE(tmux.wait_until([&](const std::string& s) { return without_clock(s) == before; }))
      << tmux.screen() << "\nexpected:\n" << before;
  EXPECT_EQ(backgrounds(tmux.screen(true)), backgrounds(before_colours));
  EXPECT_FALSE(screen_copies_left());
}

TEST_F(TolaHelpColours, SavedColoursRedrawTheMenusAndLandInTolaIni) {
  Tmux tmux(dir, tola.string());
  ASSERT_TRUE(tmux.wait_for(" Directory")) << tmux.screen();
  const std::vector<std::vector<int>> shipped = backgrounds(tmux.screen(true));
  ASSERT_GE(shipped.size(), 2u);
  ASSERT_FALSE(shipped[0].empty());
  EXPECT_EQ(shipped[0][0], 4);  // bar: blue (attribute 31)
  EXPECT_EQ(shipped[1][0], 4);  // work area: blue (attribute 23)

  tmux.keys({"Left", "Down", "Enter"});  // Utilità, Colors
  ASSERT_TRUE(tmux.wait_for("INSTALLAZIONE  COLORI")) << tmux.screen();
  tmux.keys({"2", "2", "2", "2", "m"});  // white on red for the menus
  ASSERT_TRUE(tmux.wait_for("Colore brillante?")) << tmux.screen();
  tmux.keys({"n", "2", "4", "4", "b"});  // black on green for the bars
  ASSERT_TRUE(tmux.wait_for("Colore brillante?")) << tmux.screen();
  tmux.keys({"n", "Enter"});
  ASSERT_TRUE(tmux.wait_for("Salvare i nuovi colori?")) << tmux.screen();
  tmux.keys({"S"});
  ASSERT_TRUE(tmux.wait_for(" Exit ")) << tmux.screen();  // the menus, Utilità still open

  // ANSI colours: red is 1, green 2 (the PC's red is 4, its green 2).
  std::vector<std::vector<int>> now;
  const bool recoloured = tmux.wait_until([&](const std::string&) {
    now = backgrounds(tmux.screen(true));
    return now.size() >= 25 && !now[0].empty() && now[0][0] == 2 && !now[1].empty() && now[1][0] == 1;
  });
  EXPECT_TRUE(recoloured) << tmux.screen(true);
  if (now.size() >= 25 && !now[24].empty()) {
    EXPECT_EQ(now[24][0], 2);  // the status line is a bar
  }
  std::ifstream ini(dir / "tola.ini", std::ios::binary);
  std::stringstream text;
  text << ini.rdbuf();
  EXPECT_EQ(text.str(), " 71 " + std::string(10, ' ') + " 32 \r\n");
}

}  // namespace
