// Every program of examples/ compiled with `tola compile` (the include file beside
// them) and run under tcode with its input (tests/fixtures/examples/NAME.in, when there
// is one) on standard input; its standard output must be NAME.out.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/examples.h"
#include "tests/support/file_bytes.h"
#include "tests/support/run_in_dir.h"
#include "tests/support/workspace.h"

namespace {

namespace fs = std::filesystem;

using namespace tola::testing_support;

using Exit = DirRun;  // status -1: killed after the hang guard

// Runs argv in dir with standard input from `input` (a file, or /dev/null) and standard
// output and error into one file. A program that does not end within a minute is a hang.
Exit run_in(const fs::path& dir, const std::vector<std::string>& argv, const fs::path& input) {
  const fs::path out_path = dir / ".stdout";
  Exit e = run_in_dir(dir, argv, input, out_path, std::chrono::minutes(1));
  if (!e.timed_out) fs::remove(out_path);
  return e;
}

// A fresh copy of examples/ with every program compiled by one `tola compile` call
// (SISTEMA chains CIAO.BAS, so all of them are there).
fs::path compiled_examples() {
  const fs::path dir = fresh_directory();
  copy_examples(dir);
  std::vector<std::string> argv = {tola_binary.string(), "compile"};
  for (const std::string& n : example_names()) argv.push_back(n + ".T");
  const Exit e = run_in(dir, argv, "/dev/null");
  EXPECT_EQ(e.status, 0) << e.out;
  return dir;
}

TEST(Examples, AllCompileInOneCallAndEveryOneHasItsExpectedOutput) {
  if (!binaries_built()) GTEST_SKIP() << "tola or tcode is not built";
  const fs::path dir = compiled_examples();
  for (const std::string& n : example_names()) {
    EXPECT_TRUE(fs::exists(dir / (n + ".BAS"))) << n;
    EXPECT_TRUE(fs::exists(example_fixtures_dir / (n + ".out"))) << n << " has no expected output";
  }
  // And no fixture is left over from an example that is gone.
  for (const auto& f : fs::directory_iterator(example_fixtures_dir))
    EXPECT_TRUE(fs::exists(examples_dir / (f.path().stem().string() + ".T"))) << f.path();
}

class ExampleRun : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleRun, PrintsTheExpectedOutputForItsInput) {
  if (!binaries_built()) GTEST_SKIP() << "tola or tcode is not built";
  const std::string name = GetParam();
  const fs::path expected = example_fixtures_dir / (name + ".out");
  ASSERT_TRUE(fs::exists(expected)) << expected;
  const fs::path input = example_fixtures_dir / (name + ".in");
  const fs::path dir = compiled_examples();
  const Exit e = run_in(dir, {tcode_binary.string(), name + ".BAS"}, fs::exists(input) ? input : "/dev/null");
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.out, read_file(expected));
}

// Confined to their directory the examples run the same: each keeps to its own files.
TEST_P(ExampleRun, RunsTheSameConfinedToItsDirectory) {
  if (!binaries_built()) GTEST_SKIP() << "tola or tcode is not built";
  const std::string name = GetParam();
  const fs::path input = example_fixtures_dir / (name + ".in");
  const fs::path dir = compiled_examples();
  const Exit e = run_in(dir, {tcode_binary.string(), "--confine", name + ".BAS"}, fs::exists(input) ? input : "/dev/null");
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.out, read_file(example_fixtures_dir / (name + ".out")));
}

INSTANTIATE_TEST_SUITE_P(Programs, ExampleRun, ::testing::ValuesIn(example_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
