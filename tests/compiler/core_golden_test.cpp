// The worked example as a golden T-Code file, and every example program compiled with
// the shipped tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "compile_helper.h"

namespace tola {
namespace {

TEST(CoreGolden, WorkedExample) {
  const std::string dir = std::string(TOLA_FIXTURES_DIR) + "/compiler/";
  const auto r = test::compile_text(read_whole_file(dir + "esempio.T"));
  EXPECT_EQ(r.listing, test::summary(0));
  EXPECT_EQ(r.tcode, read_whole_file(dir + "esempio.BAS"));
}

// The pair table forbids nothing that a valid program needs: every example compiles
// without an error (includes are read from the examples directory).
TEST(CoreGolden, EveryExampleCompilesWithTheShippedTables) {
  namespace fs = std::filesystem;
  const fs::path examples = TOLA_EXAMPLES_DIR;
  if (!fs::exists(examples)) GTEST_SKIP() << "no examples directory";
  int compiled = 0;
  for (const auto& item : fs::directory_iterator(examples)) {
    const std::string ext = item.path().extension().string();
    if (ext != ".T" && ext != ".t") continue;
    test::CompileOptions o;
    for (const auto& other : fs::directory_iterator(examples))
      if (other.is_regular_file()) o.files[other.path().filename().string()] = read_whole_file(other.path().string());
    o.source_name = item.path().filename().string();
    const auto r = test::compile_text(read_whole_file(item.path().string()), o);
    // A library meant only for inclusion has no PROGRAM heading: skip it.
    if (r.result.fatal && r.listing.find(" 1 PROGRAM") == std::string::npos && r.errors == 1) continue;
    EXPECT_EQ(r.listing, test::summary(0)) << item.path();
    EXPECT_TRUE(r.result.output_written) << item.path();
    ++compiled;
  }
  RecordProperty("examples", compiled);
}

}  // namespace
}  // namespace tola
