// Runs T-Code programs in process for the tests: through the stream backend (input
// and output in temporary files) or on the test console.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "console/stream_console.h"
#include "console/test_console.h"
#include "tcode/interpreter.h"
#include "tcode/loader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/keep_tcode.h"
#include "tests/support/temp_streams.h"
#include "tests/support/workspace.h"

namespace tcode_test {

struct StreamRun {
  std::string out;
  int status = 0;
};

// Program lines are separated by "\n"; input is what standard input holds.
inline StreamRun run_stream(std::string_view program, std::string_view input = "",
                            tola::tcode::Options options = {}) {
  tola::testing_support::keep_tcode(program, input);
  std::FILE* in = tola::testing_support::temp_input(input);
  std::FILE* out = std::tmpfile();
  StreamRun r;
  {
    tola::StreamConsole console(in, out);
    tola::tcode::Interpreter interpreter(console, options);
    r.status = interpreter.run(tola::tcode::load_program_text(program));
  }
  r.out = tola::testing_support::drain(out);
  std::fclose(in);
  return r;
}

inline std::string output_of(std::string_view program, std::string_view input = "") {
  return run_stream(program, input).out;
}

// A test that works in a fresh temporary directory and goes back afterwards.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override { workspace_.emplace(); }
  void TearDown() override { workspace_.reset(); }
  static void write_file(const std::string& name, std::string_view bytes) {
    tola::testing_support::Workspace::write(name, std::string(bytes));
  }
  static std::string read_file(const std::string& name) { return tola::testing_support::read_file(name); }

 private:
  std::optional<tola::testing_support::Workspace> workspace_;
};

}  // namespace tcode_test
