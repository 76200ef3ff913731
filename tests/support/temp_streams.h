// Temporary files that stand for the standard input and output of code the tests run
// in their own process.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace tola::testing_support {

// A temporary file that holds text, read from its start.
inline std::FILE* temp_input(std::string_view text) {
  std::FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

// All that was written to f (a temporary file), which is closed.
inline std::string drain(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

}  // namespace tola::testing_support
