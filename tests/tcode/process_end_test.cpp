// How a tcode process ends: its files complete when the program ends in any way
// (normally, by a signal while running or while waiting for input), and a file-size
// limit is error 61, not a death by SIGXFSZ. These run the tcode binary.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using tcode_test::InTempDir;

const fs::path tcode_binary = fs::path(TOLA_BINARY_DIR) / "tcode";

class ProcessEnd : public InTempDir {
 protected:
  void SetUp() override {
    if (!fs::exists(tcode_binary)) GTEST_SKIP() << "tcode is not built";
    InTempDir::SetUp();
  }

  // Starts tcode on P.BAS with stdin from in_fd, stdout to OUT.TXT; file_limit > 0
  // sets RLIMIT_FSIZE in the child.
  pid_t start(const std::string& program, int in_fd, rlim_t file_limit = 0) {
    write_file("P.BAS", program);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (file_limit) {
        rlimit r{file_limit, file_limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
      }
      ::dup2(in_fd, 0);
      const int out = ::open("OUT.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::execl(tcode_binary.c_str(), "tcode", "P.BAS", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }

  // Waits (a minute at most, for a loaded machine) until the file has content.
  static bool wait_for_content(const std::string& name) {
    for (int i = 0; i < 6000; ++i) {
      std::error_code ec;
      if (fs::exists(name, ec) && fs::file_size(name, ec) > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  static int wait_status(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
};

TEST_F(ProcessEnd, SigtermWhileRunningClosesTheFilesFirst) {
  const int null_in = ::open("/dev/null", O_RDONLY);
  // READY is written and closed once DATA.TXT has its line in the (unflushed) buffer
  const pid_t pid = start("10 OPEN \"O\",1,\"DATA.TXT\":PRINT #1,\"SALVATO\"\r\n"
                          "20 OPEN \"O\",2,\"READY\":PRINT #2,\"X\":CLOSE #2\r\n"
                          "30 GOTO 30\r\n",
                          null_in);
  ::close(null_in);
  ASSERT_TRUE(wait_for_content("READY"));
  ::kill(pid, SIGTERM);
  const int status = wait_status(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(read_file("DATA.TXT"), "SALVATO\r\n");
}

TEST_F(ProcessEnd, PrintedTextShowsWhileTheProgramRuns) {
  // standard output is a file: gathered in large pieces, yet handed on while the loop runs
  const int null_in = ::open("/dev/null", O_RDONLY);
  const pid_t pid = start("10 PRINT \"AVVIATO\"\r\n20 GOTO 20\r\n", null_in);
  ::close(null_in);
  const bool shown = wait_for_content("OUT.TXT");
  ::kill(pid, SIGTERM);
  wait_status(pid);
  EXPECT_TRUE(shown);
  EXPECT_EQ(read_file("OUT.TXT"), "AVVIATO\n");
}

TEST_F(ProcessEnd, SighupWhileWaitingForInputFindsTheFilesOnDisk) {
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  const pid_t pid = start("10 OPEN \"O\",1,\"DATA.TXT\":PRINT #1,\"SALVATO\"\r\n"
                          "20 INPUT A$\r\n30 PRINT #1,A$\r\n",
                          in[0]);
  ::close(in[0]);
  const bool written = wait_for_content("DATA.TXT");  // the wait for input flushed it
  ::kill(pid, SIGHUP);
  const int status = wait_status(pid);
  ::close(in[1]);
  EXPECT_TRUE(written);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
  EXPECT_EQ(read_file("DATA.TXT"), "SALVATO\r\n");
}

TEST_F(ProcessEnd, FileSizeLimitIsDiskFull) {
  const int null_in = ::open("/dev/null", O_RDONLY);
  const pid_t pid = start("10 ON ERROR GOTO 100\r\n"
                          "20 OPEN \"O\",1,\"BIG.TXT\"\r\n"
                          "30 FOR I=1 TO 20000:PRINT #1,\"0123456789\":NEXT:CLOSE\r\n"
                          "40 PRINT \"NO\":END\r\n"
                          "100 PRINT \"ERR\";ERR:END\r\n",
                          null_in, 4096);
  ::close(null_in);
  const int status = wait_status(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  // the end closes the file, whose last lines cannot be written either: said, not lost
  EXPECT_EQ(read_file("OUT.TXT"), "ERR 61 \nDisco pieno in 100\n");
}

}  // namespace
