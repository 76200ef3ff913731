/*
 * Checks that a program gets its arguments untouched, and how the editor and tcode are found. The
 * program run is a small shell script that writes its arguments to args.txt and exits with 3, so a
 * test can read back what reached it. PATH and the editor variables are changed for one scope at a
 * time and then restored. The console counts its suspends and resumes, which must agree after a
 * run, even one that did not start.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "console/process.h"
#include "console/test_console.h"
#include "temp_dir.h"

using namespace tola;
using console_test::TempDir;

namespace {

// Sets one environment variable, or removes it when value is null, and brings back the former
// state at the end of the scope. Two objects for the same variable must be nested, so that the
// later one is undone first.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (old) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
    else ::unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

// A program that writes each argument on its own line into args.txt.
void make_arg_printer(const std::string& path) {
  // The tests leave just bin on PATH, so the script keeps to what the shell can do itself.
  TempDir::put(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\nexit 3\n");
  ::chmod(path.c_str(), 0755);
}

}  // namespace

TEST(RunProgram, ArgumentsReachTheProgramAsTheyAre) {
  TempDir dir;
  std::filesystem::create_directory("bin");
  make_arg_printer("bin/printargs");
  ScopedEnv path("PATH", (dir.path() / "bin").c_str());
  TestConsole con;
  // A shell would split this at the semicolon, run the touch commands and redirect the output.
  // Passed as one argument it arrives whole, and none of the four files appears.
  const std::string nasty = "my file; touch pwned $(touch pwned2) `touch pwned3` * > out";
  RunResult r = run_program(con, {"printargs", nasty, "/F:10"});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(TempDir::get("args.txt"), nasty + "\n/F:10\n");
  for (const char* n : {"pwned", "pwned2", "pwned3", "out"}) EXPECT_FALSE(std::filesystem::exists(n)) << n;
  EXPECT_EQ(con.suspends(), 1);
  EXPECT_EQ(con.resumes(), 1);
}

TEST(RunProgram, MissingProgramIsNotStartedAndTheConsoleIsBack) {
  TempDir dir;
  TestConsole con;
  EXPECT_FALSE(run_program(con, {"no-such-program-anywhere"}).started);
  EXPECT_FALSE(run_program(con, {"./not-here"}).started);
  // The mode allows running it, but the content is neither a binary nor a script with a #! line.
  TempDir::put("plain", "not a program");
  ::chmod("plain", 0755);
  EXPECT_FALSE(run_program(con, {"./plain"}).started);  // exec itself fails
  EXPECT_FALSE(run_program(con, {}).started);
  EXPECT_EQ(con.suspends(), con.resumes());
}

TEST(RunProgram, ProgramWithOptionsInOneWord) {
  TempDir dir;
  std::filesystem::create_directory("bin");
  make_arg_printer("bin/ed1");
  ScopedEnv path("PATH", (dir.path() / "bin").c_str());
  TestConsole con;
  // The first word is split at blanks into program and options, while the later ones stay whole,
  // as "a b.t" does in the editor test.
  EXPECT_TRUE(run_program(con, {"ed1 -nw", "PROVA.T"}).started);
  EXPECT_EQ(TempDir::get("args.txt"), "-nw\nPROVA.T\n");
}

TEST(Editor, EnvironmentThenTheUsualEditors) {
  TempDir dir;
  std::filesystem::create_directory("bin");
  make_arg_printer("bin/nano");
  ScopedEnv path("PATH", (dir.path() / "bin").c_str());
  {
    ScopedEnv visual("VISUAL", "code --wait");
    ScopedEnv editor("EDITOR", "vim");
    // Neither code nor vim is in bin: a name from the environment is taken without looking for it.
    EXPECT_EQ(find_editor(), "code --wait");
    EXPECT_EQ(editor_command("a b.t"), (std::vector<std::string>{"code", "--wait", "a b.t"}));
  }
  ScopedEnv visual("VISUAL", nullptr);
  {
    ScopedEnv editor("EDITOR", "vim");
    EXPECT_EQ(find_editor(), "vim");
  }
  // An empty EDITOR counts as unset, so the search goes on to nano and gives its full path.
  ScopedEnv editor("EDITOR", "");
  EXPECT_EQ(find_editor(), (dir.path() / "bin" / "nano").string());
  std::filesystem::remove("bin/nano");
  EXPECT_FALSE(find_editor());
  EXPECT_TRUE(editor_command("x").empty());
}

TEST(Tcode, BesideTheRunningProgramElseOnPath) {
  TempDir dir;
  std::filesystem::create_directory("bin");
  make_arg_printer("bin/tcode");
  ScopedEnv path("PATH", (dir.path() / "bin").c_str());
  // The link leads to the running test program, so whether a tcode lies beside it depends on the
  // build. Both outcomes are accepted below.
  auto beside = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tcode";
  auto found = find_tcode();
  ASSERT_TRUE(found);
  if (std::filesystem::exists(beside)) EXPECT_EQ(*found, beside.string());
  else EXPECT_EQ(*found, (dir.path() / "bin" / "tcode").string());
}
