// Two compiles in one directory at the same time, again and again: each has its own
// temporary file, so neither ever fails nor writes the other's program. This runs the
// tola binary.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/workspace.h"

namespace {

namespace fs = std::filesystem;
using namespace tola::testing_support;

const std::string tola_binary = (fs::path(TOLA_BINARY_DIR) / "tola").string();

TEST(ConcurrentCompile, TwoCompilesInOneDirectory200Times) {
  if (!fs::exists(tola_binary)) GTEST_SKIP() << "tola is not built";
  Workspace ws;
  // both include the same file, so both expand a source into their temporary file
  Workspace::write("COMUNE.INC", "PROCEDURE RIGA\r\nPRINT(\"----\")\r\nEND PROCEDURE\r\n");
  Workspace::write("A.T", "PROGRAM A\r\n!$I=\"COMUNE.INC\"\r\nBEGIN\r\nRIGA\r\nPRINT(\"PRIMO\")\r\nEND PROGRAM\r\n");
  Workspace::write("B.T", "PROGRAM B\r\n!$I=\"COMUNE.INC\"\r\nBEGIN\r\nRIGA\r\nPRINT(\"SECONDO\")\r\nEND PROGRAM\r\n");
  int failures = 0;
  for (int round = 0; round < 200 && failures < 5; ++round) {
    ChildSetup a, b;
    a.out_file = "A.out";
    a.err_file = "A.err";
    b.out_file = "B.out";
    b.err_file = "B.err";
    const pid_t pa = start_child({tola_binary, "compile", "A.T"}, a);
    const pid_t pb = start_child({tola_binary, "compile", "B.T"}, b);
    const ChildEnd ea = wait_child(pa, a), eb = wait_child(pb, b);
    const bool ok = ea.status == 0 && eb.status == 0 && read_file("A.BAS").find("\"PRIMO\"") != std::string::npos &&
                    read_file("B.BAS").find("\"SECONDO\"") != std::string::npos &&
                    read_file("A.BAS").find("SECONDO") == std::string::npos &&
                    read_file("B.BAS").find("PRIMO") == std::string::npos;
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "round " << round << ": " << ea.status << " " << ea.err << " / " << eb.status << " " << eb.err;
    }
    fs::remove("A.BAS");
    fs::remove("B.BAS");
  }
  EXPECT_EQ(failures, 0);
  // nothing of theirs is left in the directory
  for (const auto& e : fs::directory_iterator(".")) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n == "COMUNE.INC" || n == "A.T" || n == "B.T" || n.ends_with(".out") || n.ends_with(".err") ||
                n.ends_with(".MAP"))
        << n;
  }
}

}  // namespace
