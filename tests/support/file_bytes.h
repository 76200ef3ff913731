// The bytes of a whole file, for the tests' checks of what was written.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tola::testing_support {

// As they are on disk; "" for a file that cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace tola::testing_support
