/*
 * Checks the order in which a data file is looked for: a copy in the current directory wins in any
 * letter case, then one kept elsewhere, and an unknown name comes back unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "console/data_files.h"
#include "temp_dir.h"

using namespace tola;
using console_test::TempDir;

TEST(DataFiles, CurrentDirectoryFirstThenTheInstalledOrSourceCopy) {
  TempDir dir;
  std::string elsewhere = data_file_path("tola.msg");
  EXPECT_NE(elsewhere, "tola.msg");
  EXPECT_TRUE(std::filesystem::is_regular_file(elsewhere)) << elsewhere;
  TempDir::put("TOLA.MSG", "mine\r\n");
  EXPECT_EQ(data_file_path("tola.msg"), "TOLA.MSG");
  EXPECT_EQ(data_file_path("no-such-data.dat"), "no-such-data.dat");
}
