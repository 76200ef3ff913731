// A file opened "O" over an existing one is written beside it and takes its place when
// the channel closes (CLOSE, END, the end of the run by an error or a stop signal): a
// kill -9 in mid-write or a full disk leaves the old contents whole, and the hidden
// file a killed run left is removed by the next write of the same file. These run the
// tcode binary.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "../support/child_process.h"
#include "../support/workspace.h"

namespace {

namespace fs = std::filesystem;
using namespace tola::testing_support;

const std::string tcode_binary = (fs::path(TOLA_BINARY_DIR) / "tcode").string();

// The hidden files beside DATA.TXT (".DATA.TXT.tola-PID-XXXXXX"), of one process or all.
std::vector<std::string> temps(pid_t pid = 0) {
  const std::string prefix = ".DATA.TXT.tola-" + (pid ? std::to_string(pid) + "-" : std::string());
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path().filename().string());
  return found;
}

std::uintmax_t temp_size(pid_t pid) {
  std::error_code ec;
  for (const std::string& t : temps(pid)) return fs::file_size(t, ec);
  return 0;
}

class ReplacedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(tcode_binary)) GTEST_SKIP() << "tcode is not built";
  }
};

// How the program's run ends, and what DATA.TXT holds after it.
struct EndCase {
  const char* what;
  std::string program;
  int signal;           // sent once READY has content (0: none)
  bool input_pipe;      // stdin a pipe kept open (the program waits on it)
  const char* content;  // DATA.TXT afterwards
};

TEST_F(ReplacedFiles, TheNewFileTakesTheOldOnesPlaceWheneverTheChannelCloses) {
  Workspace ws;
  const std::string ready = "OPEN \"O\",2,\"READY\":PRINT #2,\"X\":CLOSE #2";
  const std::string run_forever = "30 GOTO 30\r\n";
  const std::string wait_input = "30 INPUT A$:PRINT #1,A$\r\n";
  const std::string open_new = "10 OPEN \"O\",1,\"DATA.TXT\":PRINT #1,\"NUOVO\"\r\n";
  const std::vector<EndCase> cases = {
      {"CLOSE, then read", "10 OPEN \"O\",1,\"DATA.TXT\":PRINT #1,\"NUOVO\":CLOSE #1\r\n"
                           "20 OPEN \"I\",1,\"DATA.TXT\":LINE INPUT #1,A$:CLOSE:PRINT A$:OPEN \"O\",1,\"DATA.TXT\":PRINT #1,A$;A$\r\n",
       0, false, "NUOVONUOVO\r\n"},
      {"END without CLOSE", "10 OPEN \"O\",1,\"DATA.TXT\":PRINT #1,\"NUOVO\":END\r\n", 0, false, "NUOVO\r\n"},
      {"a run-time error", "10 OPEN \"O\",1,\"DATA.TXT\":PRINT #1,\"NUOVO\":X=1/0\r\n", 0, false, "NUOVO\r\n"},
      {"SIGTERM while running", open_new + "20 " + ready + "\r\n" + run_forever, SIGTERM, false, "NUOVO\r\n"},
      {"SIGINT while running", open_new + "20 " + ready + "\r\n" + run_forever, SIGINT, false, "NUOVO\r\n"},
      {"SIGHUP while waiting for input", open_new + "20 " + ready + "\r\n" + wait_input, SIGHUP, true, "NUOVO\r\n"},
      {"SIGINT while waiting for input", open_new + "20 " + ready + "\r\n" + wait_input, SIGINT, true, "NUOVO\r\n"},
  };
  for (const EndCase& c : cases) {
    fs::remove("READY");
    Workspace::write("DATA.TXT", "VECCHIO\r\n");
    Workspace::write("P.BAS", c.program);
    int in[2] = {-1, -1};
    if (c.input_pipe) {
      ASSERT_EQ(::pipe(in), 0);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (c.input_pipe) ::dup2(in[0], 0);
      const int out = ::open("OUT.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::execl(tcode_binary.c_str(), "tcode", "P.BAS", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (c.input_pipe) ::close(in[0]);
    if (c.signal) {
      for (int i = 0; i < 6000 && !(fs::exists("READY") && fs::file_size("READY") > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // a wait for input shows a prompt first; give the program the moment to reach it
      if (c.input_pipe) {
        for (int i = 0; i < 6000 && fs::file_size("OUT.TXT") == 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ::kill(pid, c.signal);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (c.input_pipe) ::close(in[1]);
    if (c.signal) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.what << ": " << status;
    }
    EXPECT_EQ(read_file("DATA.TXT"), c.content) << c.what;
    EXPECT_TRUE(temps().empty()) << c.what;
  }
}

TEST_F(ReplacedFiles, AKillInMidWriteLeavesTheOldFileWhole) {
  Workspace ws;
  std::string old;
  for (int i = 0; i < 20000; ++i) old += "RIGA VECCHIA " + std::to_string(i) + "\r\n";
  Workspace::write("DATA.TXT", old);
  Workspace::write("P.BAS", "10 OPEN \"O\",1,\"DATA.TXT\"\r\n20 PRINT #1,\"RIGA NUOVA\";I:I=I+1:GOTO 20\r\n");
  for (int attempt = 0; attempt < 20; ++attempt) {
    const pid_t pid = start_child({tcode_binary, "P.BAS"});
    // killed once the new file has a few chunks on disk, at a different point each time
    const std::uintmax_t at = 65536u * static_cast<unsigned>(1 + attempt % 4);
    for (int i = 0; i < 60000 && temp_size(pid) < at; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::microseconds(attempt * 300));
    ::kill(pid, SIGKILL);
    const ChildEnd end = wait_child(pid);
    ASSERT_EQ(end.signal, SIGKILL) << attempt;
    ASSERT_EQ(read_file("DATA.TXT"), old) << "attempt " << attempt;
    // the run before left its hidden file; this run's OPEN removed it
    EXPECT_EQ(temps().size(), 1u) << attempt;
  }
  // a run that ends well puts its file in place and leaves no hidden file behind
  Workspace::write("Q.BAS", "10 OPEN \"O\",1,\"DATA.TXT\":PRINT #1,\"FINE\":CLOSE\r\n");
  EXPECT_EQ(run_child({tcode_binary, "Q.BAS"}).status, 0);
  EXPECT_EQ(read_file("DATA.TXT"), "FINE\r\n");
  EXPECT_TRUE(temps().empty());
}

TEST_F(ReplacedFiles, AFullDiskLeavesTheOldFileWhole) {
  Workspace ws;
  const std::string old = "VECCHIO\r\n";
  struct DiskCase {
    const char* what;
    const char* program;
    const char* out;
  };
  const std::vector<DiskCase> cases = {
      // the error trapped, then the program closes the file: it stays as it was
      {"trapped, then CLOSE",
       "10 ON ERROR GOTO 100\r\n20 OPEN \"O\",1,\"DATA.TXT\"\r\n"
       "30 FOR I=1 TO 20000:PRINT #1,\"0123456789\":NEXT\r\n40 PRINT \"NO\":END\r\n"
       "100 PRINT \"ERR\";ERR:PRINT #1,\"ANCORA\"\r\n110 PRINT \"NO\":END\r\n200 CLOSE:PRINT \"FINE\":END\r\n",
       "ERR 61 \nDisco pieno in 100\n"},
      {"not trapped", "10 OPEN \"O\",1,\"DATA.TXT\"\r\n20 FOR I=1 TO 20000:PRINT #1,\"0123456789\":NEXT\r\n",
       "Disco pieno in 20\n"},
      // the last chunk fails at CLOSE itself
      {"at CLOSE", "10 OPEN \"O\",1,\"DATA.TXT\"\r\n20 FOR I=1 TO 1000:PRINT #1,\"0123456789\":NEXT:CLOSE\r\n",
       "Disco pieno in 20\n"},
  };
  for (const DiskCase& c : cases) {
    Workspace::write("DATA.TXT", old);
    Workspace::write("P.BAS", c.program);
    ChildSetup setup;
    setup.file_limit = 4096;
    setup.out_file = "OUT.TXT";
    const ChildEnd end = run_child({tcode_binary, "P.BAS"}, setup);
    EXPECT_TRUE(end.exited) << c.what;
    EXPECT_EQ(read_file("OUT.TXT"), c.out) << c.what;
    EXPECT_EQ(read_file("DATA.TXT"), old) << c.what;
    EXPECT_TRUE(temps().empty()) << c.what;
  }
}

// An open file cannot be renamed (its name is where the new file goes), nor deleted,
// nor opened again for writing.
TEST_F(ReplacedFiles, AnOpenFileKeepsItsName) {
  Workspace ws;
  Workspace::write("DATA.TXT", "VECCHIO\r\n");
  Workspace::write("P.BAS",
                   "10 ON ERROR GOTO 100\r\n20 OPEN \"O\",1,\"DATA.TXT\":PRINT #1,\"NUOVO\"\r\n"
                   "30 NAME \"DATA.TXT\" AS \"ALTRO.TXT\"\r\n40 NAME \"ALTRO.TXT\" AS \"DATA.TXT\"\r\n"
                   "50 KILL \"DATA.TXT\"\r\n60 OPEN \"I\",2,\"DATA.TXT\"\r\n70 CLOSE:END\r\n"
                   "100 PRINT ERR;:RESUME NEXT\r\n");
  Workspace::write("ALTRO.TXT", "ALTRO\r\n");
  ChildSetup setup;
  setup.out_file = "OUT.TXT";
  EXPECT_EQ(run_child({tcode_binary, "P.BAS"}, setup).status, 0);
  EXPECT_EQ(read_file("OUT.TXT"), " 55  55  55  55 ");
  EXPECT_EQ(read_file("DATA.TXT"), "NUOVO\r\n");
  EXPECT_EQ(read_file("ALTRO.TXT"), "ALTRO\r\n");
}

}  // namespace
