// Stream backend: for tcode when its output is not a terminal. Output written to the
// screen also goes to standard output as plain text (UTF-8, LF line ends); line input
// comes from standard input; keys come from standard input as bytes.
#pragma once
#include <cstdio>

#include "console/console.h"

namespace tola {

class StreamConsole : public Console {
 public:
  explicit StreamConsole(std::FILE* in = stdin, std::FILE* out = stdout);
  std::optional<Key> poll_key() override;
  std::optional<Key> wait_key_for(int timeout_ms) override;
  std::string read_line(int max_length = 0) override;  // end of input: failure 62

 protected:
  void on_write(std::string_view text) override;

 private:
  std::FILE* in_;
  std::FILE* out_;
};

}  // namespace tola
