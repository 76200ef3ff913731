// tcode's command line: --help and --version, and --echo, which copies the lines a
// piped program reads to its output after their prompts.
#include <sys/wait.h>

#include <cstdio>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path tcode_binary = fs::path(TOLA_BINARY_DIR) / "tcode";

struct ProcessRun {
  std::string out;
  int status = -1;
};

// The shell gives tcode /dev/null as standard input, so a read meets end of file at once, and
// joins standard error to the output, so out holds both. args goes into the shell line unquoted:
// an empty string runs tcode with no argument. If popen fails, status keeps its -1.
ProcessRun run_tcode(const std::string& args) {
  ProcessRun r;
  std::FILE* p = ::popen((tcode_binary.string() + " " + args + " </dev/null 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose returns a wait status, not an exit code, so the 2 that the last case expects has to be
  // taken out of it with WEXITSTATUS.
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(CommandLine, HelpAndVersion) {
  if (!fs::exists(tcode_binary)) GTEST_SKIP() << "tcode is not built";
  const ProcessRun help = run_tcode("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Uso: tcode FILE.BAS"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--echo"), std::string::npos);
  const ProcessRun version = run_tcode("--version");
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match at index 0 alone, which makes this a test for a
  // prefix.
  EXPECT_EQ(version.out.rfind("tcode ", 0), 0u) << version.out;
  const ProcessRun none = run_tcode("");
  EXPECT_EQ(none.status, 2);
}

TEST(CommandLine, EchoWritesWhatIsReadAfterItsPrompt) {
  tola::tcode::Options echo;
  echo.echo_input = true;
  const char* program = "10 INPUT \"NOME\";A$:LINE INPUT \"CITTA: \";B$:PRINT A$;\"/\";B$;CSRLIN";
  const auto with = tcode_test::run_stream(program, "ROSSI\nROMA\n", echo);
  const auto without = tcode_test::run_stream(program, "ROSSI\nROMA\n");
  EXPECT_EQ(with.out, "NOME? ROSSI\nCITTA: ROMA\nROSSI/ROMA 3 \n");
  EXPECT_EQ(without.out, "NOME? CITTA: ROSSI/ROMA 3 \n");  // the screen is the same: CSRLIN too
}

}  // namespace
