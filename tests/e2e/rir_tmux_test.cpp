// The R.I.R. editor in the real tola in a real 80 x 25 terminal (tmux, with TERM set to
// xterm-256color, whose Home and End arrive as ESC [ 1 ~ and ESC [ 4 ~).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs a program (no shell) and returns its standard output.
std::string run(const std::vector<std::string>& argv) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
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

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Tmux {
 public:
  Tmux(const fs::path& dir, const std::string& program)
      : socket_("tola_rir_e2e_" + std::to_string(::getpid())) {
    const fs::path config = dir / "tmux.conf";
    std::ofstream(config) << "set -g remain-on-exit on\nset -g status off\n"
                             "set -g default-terminal xterm-256color\n";
    run({"tmux", "-L", socket_, "-f", config.string(), "new-session", "-d", "-x", "80", "-y", "25", "-e",
         "LANG=C.UTF-8", "-c", dir.string(), program});
  }
  ~Tmux() { run({"tmux", "-L", socket_, "kill-server"}); }
  std::string screen() { return run({"tmux", "-L", socket_, "capture-pane", "-p", "-t", "0"}); }
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv{"tmux", "-L", socket_, "send-keys", "-t", "0"};
    argv.insert(argv.end(), names.begin(), names.end());
    run(argv);
  }
  void text(const std::string& t) { run({"tmux", "-L", socket_, "send-keys", "-t", "0", "-l", t}); }
  bool wait_for(const std::vector<std::string>& texts) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string s = screen();
      bool all = true;
      for (const auto& t : texts) all = all && s.find(t) != std::string::npos;
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

class RirInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
    tola = fs::path(TOLA_BINARY_DIR) / "tola";
    if (!fs::exists(tola)) GTEST_SKIP() << "tola is not built";
    dir = fs::path(::testing::TempDir()) / ("tola_rir_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  // From the menus: Comandi, R.I.R.
  void open_editor(Tmux& tmux) {
    ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
    tmux.keys({"Right", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(tmux.wait_for({"Nome del file [.RIR]"})) << tmux.screen();
  }
  fs::path tola, dir;
};

TEST_F(RirInTmux, NewProgramCommentAndSaveAndLeave) {
  Tmux tmux(dir, tola.string());
  open_editor(tmux);
  tmux.text("prova");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"libreria"})) << tmux.screen();
  tmux.text("n");
  ASSERT_TRUE(tmux.wait_for({"Nome file : prova.RIR", "PRG", "PROGRAM nome", "END PROGRAM", "F0 Salva & Esci"}))
      << tmux.screen();
  tmux.keys({"End"});
  ASSERT_TRUE(tmux.wait_for({"Riga :  5 "})) << tmux.screen();
  tmux.keys({"Home"});
  ASSERT_TRUE(tmux.wait_for({"Riga :  1 "})) << tmux.screen();
  tmux.text("\x1b[4~");  // End and Home as other terminals send them
  ASSERT_TRUE(tmux.wait_for({"Riga :  5 "})) << tmux.screen();
  tmux.text("\x1bOH");
  ASSERT_TRUE(tmux.wait_for({"Riga :  1 "})) << tmux.screen();
  tmux.keys({"S-F2"});  // the search, with Shift+F2 as the terminal sends it
  ASSERT_TRUE(tmux.wait_for({"Testo da cercare"})) << tmux.screen();
  tmux.text("END");
  tmux.keys({"Enter", "Enter"});
  ASSERT_TRUE(tmux.wait_for({"Riga :  5 "})) << tmux.screen();
  tmux.keys({"x", "Escape", "F2"});  // Esc, F2: the search again, for terminals without Shift+F2
  ASSERT_TRUE(tmux.wait_for({"Testo da cercare"})) << tmux.screen();
  tmux.text("PROGRAM");
  tmux.keys({"Enter", "Enter"});
  ASSERT_TRUE(tmux.wait_for({"Riga :  1 "})) << tmux.screen();
  tmux.keys({"x"});
  tmux.keys({"Down"});
  ASSERT_TRUE(tmux.wait_for({"Riga :  2 "})) << tmux.screen();
  tmux.keys({"F8"});
  ASSERT_TRUE(tmux.wait_for({"Testo del commento"})) << tmux.screen();
  tmux.text("NOTA");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"!NOTA", "Riga :  3 "})) << tmux.screen();
  tmux.keys({"F10"});
  ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
  EXPECT_EQ(read_file(dir / "prova.RIR"),
            "PROGRAM nome\r\n{dichiarazione}\r\n!NOTA\r\nBEGIN\r\n  {istruzione}\r\nEND PROGRAM\r\n");
}

// A program written through templates and phrases only, prepared with F5, compiled with
// Comandi, Compil and run with Comandi, eXecute.
TEST_F(RirInTmux, TemplatesToARunningProgram) {
  const fs::path tcode = fs::path(TOLA_BINARY_DIR) / "tcode";
  if (!fs::exists(tcode)) GTEST_SKIP() << "tcode is not built";
  Tmux tmux(dir, tola.string());
  open_editor(tmux);
  tmux.text("prova");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"libreria"})) << tmux.screen();
  tmux.keys({"Enter"});  // any key but S: a program
  ASSERT_TRUE(tmux.wait_for({"PROGRAM nome", "PRG"})) << tmux.screen();
  const auto phrase = [&](const std::string& question, const std::string& text) {
    tmux.keys({"F3"});
    ASSERT_TRUE(tmux.wait_for({"Che " + question + " inserisci ?"})) << tmux.screen();
    tmux.text(text);
    tmux.keys({"Enter"});
  };
  phrase("nome", "QUADRATI");
  ASSERT_TRUE(tmux.wait_for({"PROGRAM QUADRATI"})) << tmux.screen();
  tmux.keys({"Down", "Down", "Down", "F1"});  // the statement slot: the menu opens on IF
  ASSERT_TRUE(tmux.wait_for({"IF      FOR     WHILE"})) << tmux.screen();
  tmux.keys({"Right", "Enter"});
  ASSERT_TRUE(tmux.wait_for({"  FOR var=espressione TO espressione STEP espressione", "Template : FOR"}))
      << tmux.screen();
  phrase("var", "I");
  phrase("espressione", "1");
  phrase("espressione", "3");
  ASSERT_TRUE(tmux.wait_for({"  FOR I=1 TO 3 STEP espressione"})) << tmux.screen();
  tmux.keys({"Down", "F1", "Right", "Right", "Right", "Right", "Right", "Enter"});  // from FOR to PRINT
  ASSERT_TRUE(tmux.wait_for({"    PRINT(lista)", "Template : PRINT"})) << tmux.screen();
  phrase("lista", "I*I*111");
  ASSERT_TRUE(tmux.wait_for({"    PRINT(I*I*111)"})) << tmux.screen();
  tmux.keys({"F5"});
  ASSERT_TRUE(tmux.wait_for({"creato in prova.T"})) << tmux.screen();
  tmux.keys({"x"});
  tmux.keys({"F10"});
  ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
  EXPECT_EQ(read_file(dir / "prova.T"),
            "PROGRAM QUADRATI\r\nBEGIN\r\n  FOR I=1 TO 3\r\n    PRINT(I*I*111)\r\n  END FOR\r\nEND PROGRAM\r\n");

  tmux.keys({"Right", "Enter"});  // Comandi, Compil
  ASSERT_TRUE(tmux.wait_for({"prova.T"})) << tmux.screen();
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for({"SCRN:"})) << tmux.screen();
  tmux.keys({"Enter"});  // the listing on the screen
  for (int i = 0; i < 200 && !fs::exists(dir / "prova.BAS"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(dir / "prova.BAS")) << tmux.screen();
  ASSERT_TRUE(tmux.wait_for({"Nessun errore"})) << tmux.screen();
  tmux.keys({"x"});  // the key wait, then the menus
  ASSERT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
  tmux.keys({"Right", "Down", "Down", "Down", "Down", "Down", "Enter"});  // Comandi, eXecute
  ASSERT_TRUE(tmux.wait_for({"Parametri:"})) << tmux.screen();
  tmux.text("prova");
  tmux.keys({"Enter"});
  EXPECT_TRUE(tmux.wait_for({" 111\n 444\n 999\n"})) << tmux.screen();
  tmux.keys({"x"});
  EXPECT_TRUE(tmux.wait_for({" Files ", " Comandi "})) << tmux.screen();
}

}  // namespace
