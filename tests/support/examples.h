// The programs of examples/ for the tests that compile and run them with the built tola
// and tcode: where they and their expected outputs are, and their names.
#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tola::testing_support {

inline const std::filesystem::path examples_dir = TOLA_EXAMPLES_DIR;
inline const std::filesystem::path example_fixtures_dir = std::filesystem::path(TOLA_FIXTURES_DIR) / "examples";
inline const std::filesystem::path tola_binary = std::filesystem::path(TOLA_BINARY_DIR) / "tola";
inline const std::filesystem::path tcode_binary = std::filesystem::path(TOLA_BINARY_DIR) / "tcode";

inline bool binaries_built() { return std::filesystem::exists(tola_binary) && std::filesystem::exists(tcode_binary); }

// The names of the programs (NAME of NAME.T), sorted.
inline std::vector<std::string> example_names() {
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(examples_dir))
    if (f.path().extension() == ".T") names.push_back(f.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every file of examples/ copied into dir.
inline void copy_examples(const std::filesystem::path& dir) {
  for (const auto& f : std::filesystem::directory_iterator(examples_dir))
    std::filesystem::copy_file(f.path(), dir / f.path().filename());
}

}  // namespace tola::testing_support
