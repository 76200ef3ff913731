// The sample programs of examples/ compile without errors.
#include <gtest/gtest.h>

#include "stmt_helper.h"

namespace tola::test {
namespace {

// Turns each listed sample name into one test that compiles its source and checks the listing and
// T-Code, without running the program.
class StmtExamples : public ::testing::TestWithParam<const char*> {};

TEST_P(StmtExamples, CompilesWithoutErrors) {
  const std::string name = GetParam();
  const auto path = std::filesystem::path(TOLA_EXAMPLES_DIR) / (name + ".T");
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  const Compiled r = compile_text(read_file(path));
  // Compares the whole listing, so one extra report fails even if T-Code was written.
  EXPECT_EQ(r.listing, summary(0));
  EXPECT_NE(r.tcode, no_file);
}

// The directory is not scanned: a new sample must be added here. Names double as test suffixes, so
// only letters, digits and underscores work.
INSTANTIATE_TEST_SUITE_P(Examples, StmtExamples,
                         ::testing::Values("CIAO", "CICLI", "PROCED", "VETTORI", "SCELTE", "ARCHIVIO", "ERRORI",
                                           "SISTEMA", "PRIMI", "STRINGHE", "MATRICI"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tola::test
