// The differential net under the fast paths: generated programs run with the fast paths
// and as parsed must give the same output, the same error in the same line and the same
// variables; and every fast path must be reached by them.
//
// The suite runs a bounded number of programs. scripts/differential.sh runs as many as
// one likes through the same test, with the environment:
//   TOLA_DIFF_SEED     the first seed (1)
//   TOLA_DIFF_COUNT    how many programs (2000)
//   TOLA_DIFF_SECONDS  stop after this many seconds, whatever the count (0: no limit)
//   TOLA_DIFF_SHOW     print the program of this seed and its two runs
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "differential.h"
#include "program_generator.h"

namespace {

using tola::tcode::fast_path_count;
using tola::tcode::fast_path_names;
using tola::tcode::PathCounts;

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// A generated program must end by itself; this bound only keeps a faulty generator from
// hanging the suite (a run it stops is reported as such).
constexpr std::uint64_t step_bound = 20'000'000;

TEST(Differential, GeneratedProgramsRunTheSameBothWays) {
  const std::uint64_t first = env_number("TOLA_DIFF_SEED", 1);
  const std::uint64_t count = env_number("TOLA_DIFF_COUNT", 2000);
  const std::uint64_t seconds = env_number("TOLA_DIFF_SECONDS", 0);
  const auto start = std::chrono::steady_clock::now();
  PathCounts counts;
  std::uint64_t run = 0, failures = 0, errors_ending = 0;
  for (std::uint64_t seed = first; seed < first + count; ++seed) {
    if (seconds && std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) break;
    const std::string program = tcode_test::ProgramGenerator(seed).program();
    auto r = tcode_test::compare_ways(program, "", &counts, step_bound);
    ++run;
    if (r.fast.error) ++errors_ending;
    const bool stopped = r.fast.status != 0 && r.fast.error == 0;
    if (!r.difference.empty() || stopped) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << (stopped ? ": the run did not end by itself\n" : ": ")
                    << tcode_test::describe(r) << "--- program\n" << program;
      if (failures >= 5) break;
    }
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%llu generated programs from seed %llu in %.1f s, %llu ended by an error, %llu differences\n",
              static_cast<unsigned long long>(run), static_cast<unsigned long long>(first), elapsed,
              static_cast<unsigned long long>(errors_ending), static_cast<unsigned long long>(failures));
  for (std::size_t i = 0; i < fast_path_count; ++i)
    std::printf("  %-15s %llu\n", fast_path_names[i], static_cast<unsigned long long>(counts.n[i]));
  // every fast path is reached by the programs of a full run
  if (run == count && count >= 2000) {
    for (std::size_t i = 0; i < fast_path_count; ++i) EXPECT_GT(counts.n[i], 0u) << fast_path_names[i];
  }
}

// Under a debugger that only goes on, statement by statement or at full speed at once,
// a generated program gives what its plain run gives.
TEST(Differential, GeneratedProgramsRunTheSameUnderAHook) {
  const std::uint64_t count = env_number("TOLA_DIFF_COUNT", 2000) / 4;
  int failures = 0;
  for (std::uint64_t seed = 1; seed <= count && failures < 5; ++seed) {
    const std::string program = tcode_test::ProgramGenerator(seed).program();
    const auto plain = tcode_test::run_way(program, tola::tcode::Paths::fast, "", nullptr, step_bound);
    if (plain.status != 0 && plain.error == 0) continue;  // stopped by the bound: not compared
    for (const tola::tcode::Go go : {tola::tcode::Go::on, tola::tcode::Go::fast}) {
      tcode_test::GoOnHook hook(go);
      const auto h = tcode_test::run_way(program, tola::tcode::Paths::fast, "", nullptr, step_bound, &hook);
      if (h.out != plain.out || h.status != plain.status || h.error != plain.error || h.line != plain.line ||
          h.variables != plain.variables) {
        ++failures;
        ADD_FAILURE() << "seed " << seed << (go == tola::tcode::Go::on ? " step by step" : " at full speed")
                      << "\n--- program\n" << program;
      }
    }
  }
}

TEST(Differential, ShowOneSeed) {
  const std::uint64_t seed = env_number("TOLA_DIFF_SHOW", 0);
  if (!seed) GTEST_SKIP() << "TOLA_DIFF_SHOW names no seed";
  const std::string program = tcode_test::ProgramGenerator(seed).program();
  auto r = tcode_test::compare_ways(program, "", nullptr, step_bound);
  std::printf("--- program\n%s%s", program.c_str(), tcode_test::describe(r).c_str());
}

// The same seed gives the same program.
TEST(Differential, GeneratorIsReproducible) {
  EXPECT_EQ(tcode_test::ProgramGenerator(42).program(), tcode_test::ProgramGenerator(42).program());
  EXPECT_NE(tcode_test::ProgramGenerator(42).program(), tcode_test::ProgramGenerator(43).program());
}

}  // namespace
