// tola's command line run in the test's own process, its standard output and error
// caught in temporary files.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/support/temp_streams.h"

namespace tola::testing_support {

struct Outcome {
  int status = -1;
  std::string out, err;
};

inline Outcome run_tola_command(const std::vector<std::string>& args) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome r;
  r.status = run_command_line(args, out, err);
  r.out = drain(out);
  r.err = drain(err);
  return r;
}

}  // namespace tola::testing_support
