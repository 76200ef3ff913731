// tcode --trace: the source lines a run goes through, on standard error. Three programs
// whose lines were worked out by hand (a loop with an IF, procedures with an include, a
// WHILE with IF and ELSE); every example gives only statement lines of its own files
// and prints what it prints without the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/examples.h"
#include "tests/support/file_bytes.h"
#include "tests/support/run_in_dir.h"
#include "tests/support/workspace.h"

namespace {

namespace fs = std::filesystem;

using namespace tola::testing_support;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

struct Traced {
  int status = -1;
  std::string out;                 // the program's standard output
  std::vector<std::string> lines;  // the trace
};

// Compiles name.T in dir, then runs name.BAS under --trace with input on its standard input.
Traced trace(const fs::path& dir, const std::string& name, const fs::path& input = "/dev/null") {
  Traced t;
  const auto compiled = run_in_dir(dir, {tola_binary.string(), "compile", name + ".T"},
                                                          "/dev/null", dir / ".compile", std::chrono::minutes(1));
  EXPECT_EQ(compiled.status, 0) << compiled.out;
  const auto run = run_in_dir(
      dir, {"/bin/sh", "-c", "exec \"$0\" --trace \"$1\" 2>.trace", tcode_binary.string(), name + ".BAS"}, input,
      dir / ".stdout", std::chrono::minutes(1));
  t.status = run.status;
  t.out = run.out;
  t.lines = lines_of(read_file(dir / ".trace"));
  return t;
}

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> in_file(const std::string& file, std::initializer_list<int> lines) {
  std::vector<std::string> out;
  for (int l : lines) out.push_back(file + ":" + std::to_string(l));
  return out;
}

TEST(Trace, LinesWorkedOutByHand) {
  if (!binaries_built()) GTEST_SKIP() << "tola or tcode is not built";
  const fs::path dir = fresh_directory();
  struct Case {
    const char* name;
    const char* source;
    std::map<std::string, std::string> includes;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // the body of the FOR once per turn, the IF's statement only when it holds; the
      // empty lines (BEGIN, END IF) have no statement to list
      {"CICLO",
       "PROGRAM CICLO\r\nBEGIN\r\nS=0\r\nFOR I=1 TO 3\r\nIF I<>2 THEN\r\nS=S+I\r\nEND IF\r\nEND FOR\r\n"
       "PRINT(S)\r\nEND PROGRAM\r\n",
       {},
       in_file("CICLO.T", {1, 3, 4, 5, 6, 8, 5, 8, 5, 6, 8, 9, 10})},
      // a call goes into the procedure's lines, in the include's file for one defined there,
      // and back to the line after the call
      {"CHIAMA",
       "PROGRAM CHIAMA\r\nPROCEDURE DOPPIO(X->Y)\r\nY=X*2\r\nEND PROCEDURE\r\n!$I=\"INC.T\"\r\nBEGIN\r\n"
       "A=1\r\nDOPPIO(A->A)\r\nSTAMPA(A)\r\nEND PROGRAM\r\n",
       {{"INC.T", "PROCEDURE STAMPA(V)\r\nPRINT(V)\r\nEND PROCEDURE\r\n"}},
       [] {
         std::vector<std::string> v = in_file("CHIAMA.T", {1, 7, 8, 3, 4, 9});
         for (const std::string& l : in_file("INC.T", {2, 3})) v.push_back(l);
         v.push_back("CHIAMA.T:10");
         return v;
       }()},
      // WHILE's test each turn, then only the branch of the IF that runs; ELSE is the jump
      // out of the THEN branch, passed only after it
      {"MENTRE",
       "PROGRAM MENTRE\r\nBEGIN\r\nN=0\r\nWHILE N<3\r\nN=N+1\r\nIF N=2 THEN\r\nPRINT(\"DUE\")\r\nELSE\r\n"
       "PRINT(N)\r\nEND IF\r\nEND WHILE\r\nEND PROGRAM\r\n",
       {},
       in_file("MENTRE.T", {1, 3, 4, 5, 6, 9, 11, 4, 5, 6, 7, 8, 11, 4, 5, 6, 9, 11, 4, 12})},
  };
  for (const Case& c : cases) {
    write(dir / (std::string(c.name) + ".T"), c.source);
    for (const auto& [name, text] : c.includes) write(dir / name, text);
    const Traced t = trace(dir, c.name);
    EXPECT_EQ(t.status, 0) << c.name;
    EXPECT_EQ(t.lines, c.expected) << c.name;
  }
  // Without its map the T-Code lines themselves, each one the run begins.
  fs::remove(dir / "CICLO.MAP");
  const auto run = run_in_dir(
      dir, {"/bin/sh", "-c", "exec \"$0\" --trace CICLO.BAS 2>.trace", tcode_binary.string()}, "/dev/null",
      dir / ".stdout", std::chrono::minutes(1));
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = lines_of(read_file(dir / ".trace"));
  ASSERT_FALSE(lines.empty());
  const std::string bas = "\n" + read_file(dir / "CICLO.BAS");
  for (const std::string& l : lines) {
    ASSERT_TRUE(l.starts_with("CICLO.BAS:")) << l;
    const std::string number = l.substr(10);
    EXPECT_NE(bas.find("\n" + number), std::string::npos) << l;
  }
  // The debugger needs a terminal: with none it says so, and the program does not run.
  const auto debug = run_in_dir(dir, {tcode_binary.string(), "--debug", "CICLO.BAS"}, "/dev/null",
                                                       dir / ".stdout", std::chrono::minutes(1));
  EXPECT_EQ(debug.status, 2);
  EXPECT_NE(debug.out.find("--debug vuole un terminale"), std::string::npos) << debug.out;
  fs::remove_all(dir);
}

// Every example: its output as without the trace, and every traced line a statement of
// the file it names (its own source, an include, or after CHAIN the chained program's).
class TracedExample : public ::testing::TestWithParam<std::string> {};

TEST_P(TracedExample, ListsOnlyStatementLinesOfItsFiles) {
  if (!binaries_built()) GTEST_SKIP() << "tola or tcode is not built";
  const std::string name = GetParam();
  const fs::path dir = fresh_directory();
  copy_examples(dir);
  if (name == "SISTEMA") {  // it chains CIAO.BAS
    const auto c = run_in_dir(dir, {tola_binary.string(), "compile", "CIAO.T"}, "/dev/null",
                                                     dir / ".compile", std::chrono::minutes(1));
    ASSERT_EQ(c.status, 0) << c.out;
  }
  const fs::path input = example_fixtures_dir / (name + ".in");
  const Traced t = trace(dir, name, fs::exists(input) ? input : fs::path("/dev/null"));
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.out, read_file(example_fixtures_dir / (name + ".out")));
  ASSERT_FALSE(t.lines.empty());
  std::map<std::string, std::vector<std::string>> sources;
  for (const std::string& l : t.lines) {
    const std::size_t colon = l.rfind(':');
    ASSERT_NE(colon, std::string::npos) << l;
    const std::string file = l.substr(0, colon);
    const int line = std::stoi(l.substr(colon + 1));
    if (!sources.count(file)) {
      ASSERT_TRUE(fs::exists(dir / file)) << l;
      sources[file] = lines_of(read_file(dir / file));
    }
    const std::vector<std::string>& text = sources[file];
    ASSERT_TRUE(line >= 1 && line <= static_cast<int>(text.size())) << l;
    std::string s = text[static_cast<std::size_t>(line - 1)];
    s.erase(0, s.find_first_not_of(' '));
    // a directive that becomes T-Code (!$D, !$R=...) is a statement; a comment and an
    // include are not
    const bool comment = s.starts_with("!") && !s.starts_with("!$");
    EXPECT_FALSE(s.empty() || comment || s.starts_with("!$I=")) << l << ": " << s;
  }
  if (name == "SISTEMA") {
    EXPECT_TRUE(sources.count("CIAO.T")) << "the chained program lines";
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Programs, TracedExample, ::testing::ValuesIn(example_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
