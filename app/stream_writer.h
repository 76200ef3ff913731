// A listing sink over a C stream: CP437 text becomes UTF-8, and every line end written
// ("\r", "\n" or the pair "\r\n") becomes one LF, as text on a Linux terminal or pipe.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/files.h"

namespace tola {

class StreamWriter : public TextWriter {
 public:
  explicit StreamWriter(std::FILE* stream) : stream_(stream) {}
  // A stream that cannot be written (a full disk behind a redirection) is failure 57.
  void write(std::string_view text) override;
  void close() override;

 private:
  std::FILE* stream_;
  bool last_cr_ = false;
};

// CP437 text as UTF-8 with LF line ends (the conversion StreamWriter does).
std::string to_terminal_text(std::string_view cp437);

// A console for a tool run from the command line: no keys ever arrive (so nothing is
// abandoned by a stray Esc on standard input) and the screen model is not shown.
class SilentConsole : public Console {
 public:
  std::optional<Key> poll_key() override { return std::nullopt; }
  std::optional<Key> wait_key_for(int) override { return std::nullopt; }
};

}  // namespace tola
