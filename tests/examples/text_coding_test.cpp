// Every shipped text (data files, examples, fixtures) is made of characters the PC set
// has: nothing in them is read as a substitute, and none is named as an error.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/files.h"

namespace {

namespace fs = std::filesystem;

TEST(ShippedText, EveryLineIsInThePcCharacterSet) {
  int files = 0;
  for (const char* dir : {TOLA_DATA_DIR_FOR_TESTS, TOLA_EXAMPLES_DIR, TOLA_FIXTURES_DIR}) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
      tola::TextReader in(entry.path().string());
      int line = 0;
      while (!in.eof()) {
        in.read_line();
        ++line;
        EXPECT_TRUE(in.missing().empty()) << entry.path() << ":" << line;
      }
      ++files;
    }
  }
  EXPECT_GT(files, 20);
}

}  // namespace
