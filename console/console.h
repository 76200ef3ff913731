// The console a tool works on: the screen model, the keyboard, the bell, the clock,
// and releasing the terminal for an external program. Backends: terminal (ncursesw),
// test (scripted keys), stream (plain stdin/stdout, for tcode when piped).
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/screen.h"

namespace tola {

struct ClockReading {
  std::string date;  // mm-dd-yyyy
  std::string time;  // hh:mm:ss
};

// The console's output could not be written (a full disk behind a redirection, a closed
// stream): what the program shows is lost, so it cannot go on, and no program may trap
// it. what() is the reason in the user's words.
class OutputLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The console's output reached the limit set for it: what came before it has been
// written, the rest is not, and the program cannot go on (as for a lost output).
class OutputLimitReached : public OutputLost {
 public:
  using OutputLost::OutputLost;
};

class Console {
 public:
  virtual ~Console() = default;
  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // Teletype output at the cursor in the current colour (see Screen::write).
  // Backends that mirror output elsewhere (the stream backend) see it through on_write.
  void write(std::string_view text) { screen_.write(text); on_write(text); }
  void write_line(std::string_view text) { write(text); write("\r"); }
  void bell() { write("\a"); }

  // Shows the screen model on the device (only what changed).
  virtual void flush() {}

  // A key if one is available, without waiting (flushes first).
  virtual std::optional<Key> poll_key() = 0;
  // Waits at most timeout_ms for a key; never spins (flushes first).
  virtual std::optional<Key> wait_key_for(int timeout_ms) = 0;
  // Waits for one key, without echo.
  Key wait_key();

  // Line input with echo at the cursor in the current colour: printable characters
  // go in at the cursor (over the one there after Ins, until Ins again), Left, Right,
  // Home and End move, Backspace and Del delete, Esc empties the line, Enter ends it;
  // Ctrl+C (code 3) ends it as well, with interrupted set. A line longer than the row
  // scrolls within it. max_length 0 = up to the end of the screen row.
  struct LineInput {
    std::string text;
    bool interrupted = false;
  };
  virtual LineInput input_line(int max_length = 0);
  std::string read_line(int max_length = 0) { return input_line(max_length).text; }

  virtual ClockReading clock() const;

  // Releases the terminal before an external program runs and takes it back after
  // (the screen is redrawn in full).
  virtual void suspend() {}
  virtual void resume() {}

  // True for a console that shows a real screen (the terminal backend).
  virtual bool interactive() const { return false; }

 protected:
  virtual void on_write(std::string_view) {}

 private:
  Screen screen_;
};

}  // namespace tola
