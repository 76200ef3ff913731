#include "console/key_sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tola;
using Match = KeySequences::Match;

namespace {

// Feeds the bytes one at a time, as the terminal reads them, and says what they make.
KeySequences::Result decode(const KeySequences& k, const std::string& bytes) {
  for (std::size_t n = 1; n <= bytes.size(); ++n) {
    const KeySequences::Result r = k.match(std::string_view(bytes).substr(0, n));
    if (r.match != Match::partial) return r;
  }
  return k.match(bytes, true);
}

struct Case {
  const char* terminal;
  std::string bytes;
  Key key;
};

// What each terminal sends for the keys that the programs use.
const std::vector<Case> cases = {
    {"xterm", "\x1bOP", extended_key(key::fn(1))},        {"xterm", "\x1bOS", extended_key(key::fn(4))},
    {"xterm", "\x1b[15~", extended_key(key::fn(5))},      {"xterm", "\x1b[17~", extended_key(key::fn(6))},
    {"xterm", "\x1b[20~", extended_key(key::fn(9))},      {"xterm", "\x1b[21~", extended_key(key::fn(10))},
    {"xterm", "\x1b[1;2P", extended_key(key::shift_f1)},  {"xterm", "\x1b[1;2Q", extended_key(key::shift_f2)},
    {"xterm", "\x1b[21;2~", extended_key(key::shift_f10)}, {"xterm", "\x1b[5~", extended_key(key::page_up)},
    {"xterm", "\x1b[6~", extended_key(key::page_down)},   {"xterm", "\x1b[2~", extended_key(key::insert)},
    {"xterm", "\x1b[H", extended_key(key::home)},         {"xterm", "\x1b[F", extended_key(key::end)},
    {"xterm", "\x1b[A", extended_key(key::up)},           {"xterm", "\x1b[1;5D", extended_key(key::left)},
    {"xterm app", "\x1bOA", extended_key(key::up)},       {"xterm app", "\x1bOH", extended_key(key::home)},
    {"xterm app", "\x1bOM", plain_key(key::enter)},       {"xterm app", "\x1bOx", plain_key('8')},
    {"vt100", "\x1bOQ", extended_key(key::fn(2))},        {"vt220", "\x1b[1~", extended_key(key::home)},
    {"vt220", "\x1b[4~", extended_key(key::end)},         {"linux", "\x1b[24~", extended_key(key::shift_f2)},
    {"konsole", "\x1bO2P", extended_key(key::shift_f1)},  {"linux", "\x1b[[A", extended_key(key::fn(1))},
    {"linux", "\x1b[[E", extended_key(key::fn(5))},       {"linux", "\x1b[23~", extended_key(key::shift_f1)},
    {"rxvt", "\x1b[11~", extended_key(key::fn(1))},       {"rxvt", "\x1b[14~", extended_key(key::fn(4))},
    {"rxvt", "\x1b[7~", extended_key(key::home)},         {"rxvt", "\x1b[8~", extended_key(key::end)},
    {"rxvt", "\x1b[23~", extended_key(key::shift_f1)},    {"rxvt", "\x1b[34~", extended_key(key::shift_f10)},
    {"rxvt", "\x1b[5$", extended_key(key::page_up)},      {"rxvt", "\x1b[a", extended_key(key::up)},
    {"screen", "\x1b[1~", extended_key(key::home)},       {"tmux", "\x1b[4~", extended_key(key::end)},
};

TEST(KeySequences, EveryTerminalsKeysAreKnownAtOnce) {
  const KeySequences k;
  for (const Case& c : cases) {
    const KeySequences::Result r = decode(k, c.bytes);
    EXPECT_EQ(r.match, Match::key) << c.terminal << " " << c.bytes.substr(1);
    EXPECT_EQ(r.key, c.key) << c.terminal << " " << c.bytes.substr(1);
    EXPECT_EQ(r.length, c.bytes.size()) << c.terminal << " " << c.bytes.substr(1);
  }
}

TEST(KeySequences, UnknownSequencesAreDroppedWhole) {
  const KeySequences k;
  for (const std::string bytes : {"\x1b[15;2~", "\x1b[1;3P", "\x1b[99~", "\x1b[[Z", "\x1bO5Z", "\x1b[200~", "\x1b[Z", "\x1b[25~"}) {
    const KeySequences::Result r = decode(k, bytes);
    EXPECT_EQ(r.match, Match::dropped) << bytes.substr(1);
    EXPECT_EQ(r.length, bytes.size()) << bytes.substr(1);
  }
  // Cut short by another Esc: what came before goes, the Esc begins the next key.
  const KeySequences::Result cut = decode(k, "\x1b[1\x1b");
  EXPECT_EQ(cut.match, Match::dropped);
  EXPECT_EQ(cut.length, 3u);
  // Cut short by the end of what the terminal sent.
  EXPECT_EQ(k.match("\x1b[1", true).match, Match::dropped);
}

TEST(KeySequences, EscAloneOrBeforeACharacterIsTheEscKey) {
  const KeySequences k;
  EXPECT_EQ(k.match("\x1b").match, Match::partial);
  EXPECT_EQ(k.match("\x1b", true).match, Match::none);
  EXPECT_EQ(k.match("\x1bs").match, Match::none);
  EXPECT_EQ(k.match("\x1b\x1b").match, Match::none);  // Esc twice: two Esc keys
  EXPECT_FALSE(k.may_begin('a'));
  EXPECT_TRUE(k.may_begin(27));
}

TEST(KeySequences, TheTerminalDescriptionWinsAndMayAddItsOwn) {
  KeySequences k;
  k.add("\x1b[23~", extended_key(key::fn(5)));  // a description that calls it F5
  EXPECT_EQ(decode(k, "\x1b[23~").key, extended_key(key::fn(5)));
  k.add("\x01@\r", extended_key(key::fn(1)));  // a sequence without ESC
  EXPECT_TRUE(k.may_begin(1));
  EXPECT_EQ(decode(k, std::string("\x01@\r")).key, extended_key(key::fn(1)));
  EXPECT_EQ(k.match("\x01x").match, Match::none);  // Ctrl+A typed on its own
  k.add("\b", extended_key(key::left));  // one byte: not taken
  EXPECT_FALSE(k.may_begin('\b'));
  // A sequence that begins a longer one is taken when nothing more comes.
  k.add("\x1b[9", extended_key(key::fn(9)));
  k.add("\x1b[9x", extended_key(key::fn(10)));
  EXPECT_EQ(k.match("\x1b[9").match, Match::partial);
  EXPECT_EQ(k.match("\x1b[9", true).key, extended_key(key::fn(9)));
}

}  // namespace
