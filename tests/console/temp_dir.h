// A fresh directory for one test, made the current directory; the old current
// directory comes back and the directory goes away at the end.
#pragma once
#include <string>

#include "console/failure.h"
#include "tests/support/workspace.h"

namespace tola::console_test {

// The shared temporary workspace, under the names the console tests use.
class TempDir : public testing_support::Workspace {
 public:
  static void put(const std::string& name, const std::string& bytes) { write(name, bytes); }
  static std::string get(const std::string& name) { return read(name); }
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
