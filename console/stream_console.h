// Stream backend: for tcode when its output is not a terminal. Output written to the
// screen also goes to standard output as plain text (UTF-8, LF line ends); line input
// comes from standard input; keys come from standard input as bytes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/console.h"

namespace tola {

// Why writing to descriptor fd failed with errno err: "disco pieno" for a full disk or a
// file-size limit, "è chiusa" for a closed stream, else the system's own reason; with
// the file that fd writes to when the system names it.
std::string output_failure_text(int fd, int err);

// Standard descriptors that are closed at start get /dev/null in their place, opened so
// that using them fails (read-only for output, write-only for input): a file the
// program opens then never takes descriptor 1 and receives the output meant for the
// screen, and a write to a closed stdout still fails, as it should.
void hold_closed_standard_streams();

class StreamConsole : public Console {
 public:
  explicit StreamConsole(std::FILE* in = stdin, std::FILE* out = stdout);
  std::optional<Key> poll_key() override;
  std::optional<Key> wait_key_for(int timeout_ms) override;
  // The next input line (UTF-8 decoded to CP437), shown in the screen model but not
  // copied to the output. max_length > 0 cuts it. End of input: failure 62.
  // Output that cannot be written throws OutputLost, at that write or flush and at every
  // one after it.
  // A line of standard input (no editing: the terminal's or the file's own).
  LineInput input_line(int max_length = 0) override;
  void flush() override;
  // At most bytes of output reach the stream: the write that would pass them gives the
  // bytes up to the limit and throws OutputLimitReached, as does every write after it.
  void limit_output(std::uint64_t bytes) { output_limit_ = bytes; }
  ~StreamConsole() override;

 protected:
  void on_write(std::string_view text) override;

 private:
  // Input is read with read(2) into our own buffer, so that poll(2) on the
  // descriptor tells the truth about what is left.
  bool fill_input(int timeout_ms);  // false: nothing arrived in time (or end of input)
  std::optional<Key> next_buffered_key();
  [[noreturn]] void output_lost(int err);
  [[noreturn]] void lost() const;  // throws what lost_ says

  std::FILE* in_;
  std::FILE* out_;
  std::string input_;
  std::size_t input_pos_ = 0;
  bool input_ended_ = false;
  bool last_was_cr_ = false;  // a CR key was just given: a following LF is its pair
  std::string pending_keys_;  // the rest of a substitute typed for a character CP437 lacks
  void send_output();  // the output gathered so far to out_
  std::string output_;  // converted output not yet given to out_ (at most out_chunk bytes)
  std::string lost_;          // why the output failed; empty while it works
  bool limit_reached_ = false;  // lost_ is the output limit
  std::uint64_t output_limit_ = 0;  // 0: none
  std::uint64_t sent_ = 0;          // bytes given to out_ so far
};

}  // namespace tola
