/*
 * Plays a prepared script of keys to the code that uses the console: type, press and idle_polls
 * add to the back of one queue, poll_key and wait_key_for take from its front.
 */
#include "console/test_console.h"

namespace tola {

TestConsole& TestConsole::type(std::string_view text) {
  for (unsigned char c : text) keys_.push_back({plain_key(c), false});
  return *this;
}
TestConsole& TestConsole::press(int plain_code) { keys_.push_back({plain_key(plain_code), false}); return *this; }
TestConsole& TestConsole::press_extended(int code) { keys_.push_back({extended_key(code), false}); return *this; }
TestConsole& TestConsole::press(Key k) { keys_.push_back({k, false}); return *this; }
// After idle_polls(2).type("x"), two polls find nothing and the third gives x; a wait gives x at
// once.
TestConsole& TestConsole::idle_polls(int n) {
  for (int i = 0; i < n; ++i) keys_.push_back({Key{}, true});
  return *this;
}

std::optional<Key> TestConsole::poll_key() {
  if (keys_.empty()) return std::nullopt;  // nothing typed: a poll simply finds no key
  Item it = keys_.front();
  keys_.pop_front();
  if (it.none) return std::nullopt;
  return it.key;
}

// The timeout is ignored and idle items are dropped, so no real time passes.
std::optional<Key> TestConsole::wait_key_for(int) {
  while (!keys_.empty() && keys_.front().none) keys_.pop_front();
  if (keys_.empty()) throw ScriptExhausted();
  Item it = keys_.front();
  keys_.pop_front();
  return it.key;
}

std::string TestConsole::row(int r) const {
  std::string s = screen().row_text(r);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace tola
