// The worked examples of the control structures, procedures and functions, and the
// exception block, and a program that uses every statement form, compiled from
// fixture sources and compared line by line with golden T-Code.
#include <gtest/gtest.h>

#include "stmt_helper.h"

namespace tola::test {
namespace {

class StmtGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(StmtGolden, CompilesToTheGoldenTCode) {
  const std::string name = GetParam();
  const Compiled r = compile_text(read_file(statements_fixture(name + ".T")));
  EXPECT_EQ(r.listing, summary(0));
  const auto lines = tcode_by_line(r.tcode);
  const auto expected = tcode_by_line(fixture_crlf(name + ".BAS"));
  for (const auto& [number, text] : expected) {
    const auto it = lines.find(number);
    ASSERT_NE(it, lines.end()) << "line " << number;
    EXPECT_EQ(it->second, text) << "line " << number;
  }
  EXPECT_EQ(r.tcode, fixture_crlf(name + ".BAS"));
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, StmtGolden,
                         ::testing::Values("control", "procedures", "exception", "stampa", "all_forms"));

}  // namespace
}  // namespace tola::test
