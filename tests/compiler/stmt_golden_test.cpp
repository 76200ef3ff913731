// The worked examples of the control structures, procedures and functions, and the
// exception block, compiled from fixture sources and compared with golden T-Code.
#include <gtest/gtest.h>

#include "stmt_helper.h"

namespace tola::test {
namespace {

class StmtGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(StmtGolden, CompilesToTheGoldenTCode) {
  const std::string name = GetParam();
  const Compiled r = compile_text(read_file_text(statements_fixture(name + ".T")));
  EXPECT_EQ(r.listing, summary(0));
  EXPECT_EQ(r.tcode, fixture_crlf(name + ".BAS"));
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, StmtGolden,
                         ::testing::Values("control", "procedures", "exception", "stampa"));

}  // namespace
}  // namespace tola::test
