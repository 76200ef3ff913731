// Output that cannot be written is never success: tcode and every tola command that
// writes to standard output end with a message on stderr and a non-zero status when
// stdout is /dev/full, closed, or a file past the file-size limit (a full disk).
#include <filesystem>

#include <gtest/gtest.h>

#include "../support/child_process.h"
#include "../support/workspace.h"

namespace {

namespace fs = std::filesystem;
using namespace tola::testing_support;

const std::string tcode_binary = (fs::path(TOLA_BINARY_DIR) / "tcode").string();
const std::string tola_binary = (fs::path(TOLA_BINARY_DIR) / "tola").string();

// 20,000 lines: far more than any buffer, so the failure comes during the run.
constexpr const char* printing = "10 FOR I=1 TO 20000:PRINT \"RIGA NUMERO\";I:NEXT\r\n20 END\r\n";
// The same under an error trap that would go on: the lost screen is no program error.
constexpr const char* trapping =
    "10 ON ERROR GOTO 100\r\n20 FOR I=1 TO 20000:PRINT \"RIGA NUMERO\";I:NEXT\r\n30 END\r\n"
    "100 RESUME NEXT\r\n";

struct LostCase {
  const char* what;
  std::vector<std::string> argv;
  Stdout out;
  long file_limit;
  int status;
  const char* message;  // a part of what stderr says
};

TEST(LostOutput, EveryCommandThatWritesToStdoutFailsWithAMessage) {
  if (!fs::exists(tcode_binary) || !fs::exists(tola_binary)) GTEST_SKIP() << "tcode or tola is not built";
  Workspace ws;
  Workspace::write("PF.BAS", printing);
  Workspace::write("TRAP.BAS", trapping);
  fs::copy_file(fs::path(TOLA_EXAMPLES_DIR) / "ARCHIVIO.T", "ARCHIVIO.T");
  const std::vector<LostCase> cases = {
      {"tcode, /dev/full", {tcode_binary, "PF.BAS"}, Stdout::dev_full, 0, 1, "disco pieno"},
      {"tcode, closed", {tcode_binary, "PF.BAS"}, Stdout::closed, 0, 1, "chiusa"},
      {"tcode, full disk", {tcode_binary, "PF.BAS"}, Stdout::file, 4096, 1, "child.out) non si può scrivere: disco pieno"},
      {"tcode, trapped, /dev/full", {tcode_binary, "TRAP.BAS"}, Stdout::dev_full, 0, 1, "disco pieno"},
      {"tcode, trapped, full disk", {tcode_binary, "TRAP.BAS"}, Stdout::file, 4096, 1, "disco pieno"},
      {"tcode --help, /dev/full", {tcode_binary, "--help"}, Stdout::dev_full, 0, 2, "disco pieno"},
      {"tcode --version, closed", {tcode_binary, "--version"}, Stdout::closed, 0, 2, "chiusa"},
      {"compile, /dev/full", {tola_binary, "compile", "ARCHIVIO.T"}, Stdout::dev_full, 0, 2, ": 57"},
      {"compile, closed", {tola_binary, "compile", "ARCHIVIO.T"}, Stdout::closed, 0, 2, ": 57"},
      {"format, /dev/full", {tola_binary, "format", "ARCHIVIO.T"}, Stdout::dev_full, 0, 2, ": 57"},
      {"format, full disk", {tola_binary, "format", "ARCHIVIO.T"}, Stdout::file, 64, 2, ": 57"},
      {"xref, closed", {tola_binary, "xref", "ARCHIVIO.T"}, Stdout::closed, 0, 2, ": 57"},
      {"xref, full disk", {tola_binary, "xref", "ARCHIVIO.T"}, Stdout::file, 64, 2, ": 57"},
      {"format of two, /dev/full", {tola_binary, "format", "ARCHIVIO.T", "ARCHIVIO.T"}, Stdout::dev_full, 0, 2, ": 57"},
      {"tola --help, /dev/full", {tola_binary, "--help"}, Stdout::dev_full, 0, 2, "disco pieno"},
      {"tola --version, closed", {tola_binary, "--version"}, Stdout::closed, 0, 2, "chiusa"},
  };
  for (const LostCase& c : cases) {
    ChildSetup setup;
    setup.out = c.out;
    setup.file_limit = c.file_limit;
    const ChildEnd end = run_child(c.argv, setup);
    EXPECT_TRUE(end.exited) << c.what << ": signal " << end.signal;
    EXPECT_EQ(end.status, c.status) << c.what << "\n" << end.err;
    EXPECT_NE(end.err.find(c.message), std::string::npos) << c.what << "\n" << end.err;
  }
  // the same commands with room to write succeed and say nothing
  for (const std::vector<std::string>& argv : {std::vector<std::string>{tcode_binary, "PF.BAS"},
                                               {tola_binary, "format", "ARCHIVIO.T"}}) {
    const ChildEnd end = run_child(argv);
    EXPECT_EQ(end.status, 0) << argv[1] << "\n" << end.err;
    EXPECT_EQ(end.err, "") << argv[1];
  }
}

// With stdout closed, a file the program opens does not take descriptor 1: the screen's
// text never lands in it.
TEST(LostOutput, AClosedStdoutIsNotTakenByTheProgramsFile) {
  if (!fs::exists(tcode_binary)) GTEST_SKIP() << "tcode is not built";
  Workspace ws;
  Workspace::write("P.BAS", "10 OPEN \"O\",1,\"D.TXT\":PRINT #1,\"FILE\":PRINT \"SCHERMO\":CLOSE\r\n");
  ChildSetup setup;
  setup.out = Stdout::closed;
  const ChildEnd end = run_child({tcode_binary, "P.BAS"}, setup);
  EXPECT_EQ(end.status, 1) << end.err;
  EXPECT_EQ(read_file("D.TXT"), "FILE\r\n");
}

}  // namespace
