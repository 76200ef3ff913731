// The byte sequences that terminals send for their keys, decoded into PC key codes.
//
// Terminals disagree, and TERM often names another terminal than the one that really
// sends the keys (TERM=vt100 in an xterm, TERM=screen under a Linux console), so the
// sequences of xterm (normal and application cursor and keypad modes, SS3 forms),
// vt100/vt220, the Linux console, rxvt and screen/tmux are all known at once; the
// terminal description's own sequences are added on top and win where they differ.
//
// A sequence that begins like one (ESC [ ..., ESC O ...) but is none of them is a
// sequence all the same (a key this system has no code for, a modified key): it is
// dropped whole, never typed as characters.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace tola {

class KeySequences {
 public:
  // The built-in table of the terminals named above.
  KeySequences();

  // One more sequence, as a terminal description gives it; it replaces the table's
  // meaning of the same bytes. Sequences of fewer than two bytes are not taken (a
  // description may name ^H as its Left key, which is Backspace here).
  void add(std::string_view sequence, Key key);

  enum class Match {
    none,     // the bytes do not begin a sequence: the first one is a character
    partial,  // a sequence may still be coming: read on (briefly)
    key,      // a whole known sequence: `key`
    dropped,  // a whole sequence with no key of this system: ignore it
  };
  struct Result {
    Match match = Match::none;
    Key key{};
    std::size_t length = 0;  // key, dropped: the bytes it takes (the rest is read afresh)
  };
  // What the bytes read so far (pending, beginning with its first byte) are. With
  // complete, no more bytes will come (the terminal sent nothing more in time): a
  // known sequence that is also the start of a longer one is then taken, and a
  // sequence cut short is dropped.
  Result match(std::string_view pending, bool complete = false) const;

  // Whether a byte may begin a sequence (ESC, or the first byte of a description's own).
  bool may_begin(int byte) const;

 private:
  std::map<std::string, Key, std::less<>> table_;
};

}  // namespace tola
