// For the comparison of tcode's two ways of running over every program the tests use:
// when TOLA_TCODE_CORPUS names a directory, a T-Code program a test compiles or runs is
// kept there as NAME.BAS (NAME from its bytes, so a program kept twice is one file), with
// the input it was run with as NAME.in. scripts/differential.sh --corpus gathers them.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace tola::testing_support {

inline void keep_tcode(std::string_view program, std::string_view input = {}) {
  const char* dir = std::getenv("TOLA_TCODE_CORPUS");
  if (!dir || !*dir) return;
  char name[40];
  std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(std::string(program) + '\0' + std::string(input)));
  const std::filesystem::path base = std::filesystem::path(dir) / name;
  std::ofstream(base.string() + ".BAS", std::ios::binary) << program;
  if (!input.empty()) std::ofstream(base.string() + ".in", std::ios::binary) << input;
}

}  // namespace tola::testing_support
