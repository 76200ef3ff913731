// Test backend: a scripted queue of keys in, the screen model out.
// When the script runs out, a key request throws ScriptExhausted, so a test never hangs.
#pragma once
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace tola {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("test console: key script exhausted") {}
};

class TestConsole : public Console {
 public:
  // Plain characters, one key each ("\r" is Enter, "\x1b" Esc, "\b" Backspace).
  TestConsole& type(std::string_view text);
  TestConsole& press(int plain_code);
  TestConsole& press_extended(int second_code);
  TestConsole& press(Key k);
  // Makes the next n key polls report "no key" (for code that polls without waiting).
  TestConsole& idle_polls(int n);

  std::optional<Key> poll_key() override;
  std::optional<Key> wait_key_for(int timeout_ms) override;
  ClockReading clock() const override { return clock_; }

  void suspend() override { ++suspends_; }
  void resume() override { ++resumes_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }

  std::size_t keys_left() const { return keys_.size(); }
  // Everything written through Console::write, in order (CP437).
  const std::string& transcript() const { return transcript_; }
  // Row text with trailing blanks removed.
  std::string row(int r) const;

 protected:
  void on_write(std::string_view text) override { transcript_.append(text); }

 private:
  struct Item { Key key; bool none; };
  std::deque<Item> keys_;
  ClockReading clock_{"12-22-2026", "10:11:12"};
  std::string transcript_;
  int suspends_ = 0, resumes_ = 0;
};

}  // namespace tola
