// tola compile --confine reads includes only from the source's folder, and a compile
// killed at any moment leaves nothing in the temporary directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/command_line.h"
#include "tests/app/command_line_helper.h"
#include "tests/support/child_process.h"
#include "tests/support/workspace.h"

namespace tola {
namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::Workspace;
using testing_support::run_tola_command;

std::string program_including(const std::string& name) {
  return "PROGRAM P\r\nBEGIN\r\n!$I=\"" + name + "\"\r\nEND PROGRAM\r\n";
}

TEST(ConfinedCompile, IncludesOnlyFromTheSourcesFolder) {
  Workspace ws;
  fs::create_directories("classe/rossi/lib");
  Workspace::write("SOL.T", "PRINT(\"SOLUZIONE\")\r\n");
  Workspace::write("classe/rossi/lib/MIA.T", "PRINT(\"MIA\")\r\n");
  fs::create_symlink(fs::absolute("SOL.T"), "classe/rossi/LINK.T");
  fs::create_hard_link("SOL.T", "classe/rossi/HARD.T");
  fs::create_symlink("lib/MIA.T", "classe/rossi/DENTRO.T");
  struct Case {
    std::string include;
    bool refused;
  } cases[] = {
      {"/etc/passwd", true},   {"../../SOL.T", true}, {"lib/../../../SOL.T", true},
      {"LINK.T", true},        {"HARD.T", true},      {"lib/MIA.T", false},
      {"DENTRO.T", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.include);
    Workspace::write("classe/rossi/P.T", program_including(c.include));
    const Outcome r = run_tola_command({"compile", "--confine", "classe/rossi/P.T"});
    if (c.refused) {
      EXPECT_EQ(r.status, exit_status::failure);
      EXPECT_NE(r.err.find(c.include), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("fuori dalla cartella del sorgente"), std::string::npos) << r.err;
      EXPECT_EQ(r.out.find("root"), std::string::npos);  // nothing of the file is listed
      EXPECT_FALSE(Workspace::exists("classe/rossi/P.BAS"));
    } else {
      EXPECT_EQ(r.status, exit_status::ok) << r.err;
      EXPECT_NE(Workspace::read("classe/rossi/P.BAS").find("MIA"), std::string::npos);
    }
    fs::remove("classe/rossi/P.BAS");
  }
  // without --confine an include is named from the current directory, as always
  Workspace::write("classe/rossi/P.T", program_including("SOL.T"));
  EXPECT_EQ(run_tola_command({"compile", "classe/rossi/P.T"}).status, exit_status::ok);
}

// The expanded source of a compile killed by SIGTERM or SIGKILL at any point of its
// work is never left in $TMPDIR.
TEST(ConfinedCompile, KilledCompilesLeaveNothingInTmpdir) {
  const std::string tola_binary = (fs::path(TOLA_BINARY_DIR) / "tola").string();
  if (!fs::exists(tola_binary)) GTEST_SKIP() << "tola is not built";
  Workspace ws;
  fs::create_directory("tmp");
  // an include read a thousand times: a compile long enough to be killed in its middle
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "! commento " + std::to_string(i) + "\r\n";
  Workspace::write("PEZZO.INC", lines);
  std::string source = "PROGRAM P\r\n";
  for (int i = 0; i < 1000; ++i) source += "!$I=\"PEZZO.INC\"\r\n";
  source += "BEGIN\r\nPRINT(\"X\")\r\nEND PROGRAM\r\n";
  Workspace::write("P.T", source);
  const std::string tmpdir = "TMPDIR=" + fs::absolute("tmp").string();
  int killed = 0;
  for (int round = 0; round < 40; ++round) {
    testing_support::ChildSetup setup;
    setup.env = {tmpdir};
    const pid_t pid = testing_support::start_child({tola_binary, "compile", "P.T"}, setup);
    std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 20)));
    ::kill(pid, round < 20 ? SIGTERM : SIGKILL);
    const testing_support::ChildEnd end = testing_support::wait_child(pid, setup);
    if (!end.exited) ++killed;
  }
  EXPECT_GT(killed, 0);  // some kills landed while it worked
  int left = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("tmp")) ++left;
  EXPECT_EQ(left, 0);
}

}  // namespace
}  // namespace tola
