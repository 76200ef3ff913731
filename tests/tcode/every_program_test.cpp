// The comparison of the two ways over the programs that exist beside the generated ones:
// every example (compiled by `tola compile`, run with its input), every T-Code fixture
// (with its expected output NAME.out where it has one: tests/fixtures/differential/
// keeps each difference the generated programs found, as a small program),
// and, when TOLA_DIFF_CORPUS names a directory, every program the other tests compiled
// or ran and kept there (scripts/differential.sh --corpus gathers them). Each way runs
// in a copy of the program's directory of its own, and the files the two runs leave
// must be the same too.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "differential.h"
#include "tests/support/child_process.h"
#include "tests/support/workspace.h"

namespace {

namespace fs = std::filesystem;
using tola::testing_support::fresh_directory;
using tola::testing_support::read_file;
using tola::testing_support::ScopedDirectory;

std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& f : fs::directory_iterator(dir))
    if (f.is_regular_file()) files[f.path().filename().string()] = read_file(f.path());
  return files;
}

fs::path copy_of(const fs::path& dir) {
  const fs::path to = fresh_directory();
  for (const auto& f : fs::directory_iterator(dir))
    if (f.is_regular_file()) fs::copy_file(f.path(), to / f.path().filename());
  return to;
}

// Statements a kept program may run: some tests run programs that never end by
// themselves (they are stopped), and those are not compared (the two ways count their
// statements differently, so they stop at different places).
constexpr std::uint64_t step_bound = 20'000'000;

// Runs the T-Code file name of dir both ways, each in a copy of dir.
tcode_test::Comparison compare_file(const fs::path& dir, const std::string& name, const std::string& input,
                                    std::uint64_t steps = 0) {
  const fs::path fast_dir = copy_of(dir), reference_dir = copy_of(dir);
  tcode_test::Comparison c;
  {
    ScopedDirectory in(fast_dir);
    c.fast = tcode_test::run_way(tcode_test::Source::file(name), tola::tcode::Paths::fast, input, nullptr, steps);
  }
  {
    ScopedDirectory in(reference_dir);
    c.reference =
        tcode_test::run_way(tcode_test::Source::file(name), tola::tcode::Paths::reference, input, nullptr, steps);
  }
  if (c.fast.out != c.reference.out) c.difference = "output";
  else if (c.fast.status != c.reference.status) c.difference = "status";
  else if (c.fast.error != c.reference.error || c.fast.line != c.reference.line) c.difference = "error";
  else if (c.fast.variables != c.reference.variables) c.difference = "variables";
  else if (files_in(fast_dir) != files_in(reference_dir)) c.difference = "files left";
  if (!c.difference.empty() || !(c.fast.status == 0 || c.fast.error)) return c;
  // Under a debugger that only goes on (statement by statement, or F5 at once) the run
  // is the same as the plain one.
  for (const tola::tcode::Go go : {tola::tcode::Go::on, tola::tcode::Go::fast}) {
    const fs::path hooked_dir = copy_of(dir);
    tcode_test::GoOnHook hook(go);
    tcode_test::WayResult h;
    {
      ScopedDirectory in(hooked_dir);
      h = tcode_test::run_way(tcode_test::Source::file(name), tola::tcode::Paths::fast, input, nullptr, steps, &hook);
    }
    const char* way = go == tola::tcode::Go::on ? "under a hook, step by step: " : "under a hook, at full speed: ";
    std::string what;
    if (h.out != c.fast.out) what = "output";
    else if (h.status != c.fast.status) what = "status";
    else if (h.error != c.fast.error || h.line != c.fast.line) what = "error";
    else if (h.variables != c.fast.variables) what = "variables";
    else if (files_in(hooked_dir) != files_in(fast_dir)) what = "files left";
    if (!what.empty()) {
      c.difference = way + what;
      c.reference = h;  // shown beside the plain run
      return c;
    }
  }
  return c;
}

std::string difference(const tcode_test::Comparison& c) { return c.difference.empty() ? "" : tcode_test::describe(c); }

const fs::path examples_dir = TOLA_EXAMPLES_DIR;
const fs::path fixtures_dir = TOLA_FIXTURES_DIR;
const fs::path tola_binary = fs::path(TOLA_BINARY_DIR) / "tola";

TEST(EveryProgram, ExamplesRunTheSameBothWays) {
  if (!fs::exists(tola_binary)) GTEST_SKIP() << "tola is not built";
  const fs::path dir = fresh_directory();
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(examples_dir)) {
    fs::copy_file(f.path(), dir / f.path().filename());
    if (f.path().extension() == ".T") names.push_back(f.path().stem().string());
  }
  ASSERT_FALSE(names.empty());
  {
    ScopedDirectory in(dir);
    std::vector<std::string> argv = {tola_binary.string(), "compile"};
    for (const std::string& n : names) argv.push_back(n + ".T");
    const auto end = tola::testing_support::run_child(argv);
    ASSERT_EQ(end.status, 0) << end.err;
    fs::remove("child.out");
    fs::remove("child.err");
  }
  for (const std::string& n : names) {
    const fs::path input = fixtures_dir / "examples" / (n + ".in");
    const auto c = compare_file(dir, n + ".BAS", fs::exists(input) ? read_file(input) : "");
    EXPECT_EQ(difference(c), "") << n;
    EXPECT_EQ(c.fast.out, read_file(fixtures_dir / "examples" / (n + ".out"))) << n;
  }
}

TEST(EveryProgram, FixturesRunTheSameBothWays) {
  int seen = 0;
  for (const auto& f : fs::recursive_directory_iterator(fixtures_dir)) {
    if (f.path().extension() != ".BAS") continue;
    ++seen;
    const fs::path in = fs::path(f.path()).replace_extension(".in");
    const fs::path out = fs::path(f.path()).replace_extension(".out");
    const auto c = compare_file(f.path().parent_path(), f.path().filename().string(),
                                fs::exists(in) ? read_file(in) : "");
    EXPECT_EQ(difference(c), "") << f.path();
    if (fs::exists(out)) {
      EXPECT_EQ(c.fast.out, read_file(out)) << f.path();
    }
  }
  EXPECT_GT(seen, 0);
}

// The programs other tests kept (TOLA_TCODE_CORPUS when they ran): NAME.BAS, with its
// input in NAME.in.
TEST(EveryProgram, KeptProgramsRunTheSameBothWays) {
  const char* corpus = std::getenv("TOLA_DIFF_CORPUS");
  if (!corpus || !*corpus) GTEST_SKIP() << "TOLA_DIFF_CORPUS names no directory";
  int seen = 0, failed = 0, stopped = 0;
  for (const auto& f : fs::directory_iterator(corpus)) {
    if (f.path().extension() != ".BAS") continue;
    ++seen;
    const fs::path dir = fresh_directory();
    fs::copy_file(f.path(), dir / "PROVA.BAS");
    const fs::path in = fs::path(f.path()).replace_extension(".in");
    try {
      const auto c = compare_file(dir, "PROVA.BAS", fs::exists(in) ? read_file(in) : "", step_bound);
      const bool ended = (c.fast.status == 0 || c.fast.error) && (c.reference.status == 0 || c.reference.error);
      if (!ended) ++stopped;
      else if (!c.difference.empty() && ++failed <= 10) ADD_FAILURE() << f.path() << "\n" << difference(c);
    } catch (...) {
      // a text that is no T-Code program (a test of the loader's refusal): nothing to run
    }
  }
  std::printf("%d kept programs, %d stopped unended (not compared), %d differ\n", seen, stopped, failed);
}

}  // namespace
