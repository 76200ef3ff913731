// A fresh directory for one test, made the current directory; the old current
// directory comes back and the directory goes away at the end.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/failure.h"

namespace tola::console_test {

class TempDir {
 public:
  TempDir() : old_(std::filesystem::current_path()) {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "tola_console_XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    std::filesystem::current_path(dir_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }

  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::filesystem::path old_, dir_;
};

// Runs f and returns the failure code it threw, or 0.
template <typename F>
int failure_code_of(F f) {
  try {
    f();
  } catch (const tola::Failure& e) {
    return e.code();
  }
  return 0;
}

}  // namespace tola::console_test
