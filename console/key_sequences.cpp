#include "console/key_sequences.h"

#include <initializer_list>

namespace tola {

namespace {

constexpr char esc = '\x1b';

struct Entry {
  std::string_view sequence;  // after ESC
  Key key;
};

Key ext(int code) { return extended_key(code); }

// The sequences after ESC, by terminal family; where two families give the same bytes
// different meanings, the one kept is said beside it.
std::initializer_list<Entry> fixed_entries() {
  static const std::initializer_list<Entry> entries = {
      // Cursor keys: normal mode (ESC [), application mode and vt100 (ESC O).
      {"[A", ext(key::up)}, {"[B", ext(key::down)}, {"[C", ext(key::right)}, {"[D", ext(key::left)},
      {"OA", ext(key::up)}, {"OB", ext(key::down)}, {"OC", ext(key::right)}, {"OD", ext(key::left)},
      // rxvt's shifted (ESC [ a) and controlled (ESC O a) arrows.
      {"[a", ext(key::up)}, {"[b", ext(key::down)}, {"[c", ext(key::right)}, {"[d", ext(key::left)},
      {"Oa", ext(key::up)}, {"Ob", ext(key::down)}, {"Oc", ext(key::right)}, {"Od", ext(key::left)},
      // Home and End: xterm (ESC [ H, ESC O H), vt220, screen, tmux and the Linux console
      // (ESC [ 1 ~ Find, ESC [ 4 ~ Select), rxvt (ESC [ 7 ~, ESC [ 8 ~).
      {"[H", ext(key::home)}, {"OH", ext(key::home)}, {"[1~", ext(key::home)}, {"[7~", ext(key::home)},
      {"[F", ext(key::end)}, {"OF", ext(key::end)}, {"[4~", ext(key::end)}, {"[8~", ext(key::end)},
      {"[2~", ext(key::insert)}, {"[3~", ext(key::del)}, {"[5~", ext(key::page_up)}, {"[6~", ext(key::page_down)},
      // rxvt's shifted (^ ... $) and controlled (^) editing keys.
      {"[2$", ext(key::insert)}, {"[3$", ext(key::del)}, {"[5$", ext(key::page_up)}, {"[6$", ext(key::page_down)},
      {"[7$", ext(key::home)}, {"[8$", ext(key::end)},
      {"[2^", ext(key::insert)}, {"[3^", ext(key::del)}, {"[5^", ext(key::page_up)}, {"[6^", ext(key::page_down)},
      {"[7^", ext(key::home)}, {"[8^", ext(key::end)},
      // F1-F4: vt100, xterm, screen, tmux (ESC O P); rxvt and old xterm (ESC [ 11 ~);
      // the Linux console (ESC [ [ A).
      {"OP", ext(key::fn(1))}, {"OQ", ext(key::fn(2))}, {"OR", ext(key::fn(3))}, {"OS", ext(key::fn(4))},
      {"[11~", ext(key::fn(1))}, {"[12~", ext(key::fn(2))}, {"[13~", ext(key::fn(3))}, {"[14~", ext(key::fn(4))},
      {"[[A", ext(key::fn(1))}, {"[[B", ext(key::fn(2))}, {"[[C", ext(key::fn(3))}, {"[[D", ext(key::fn(4))},
      {"[[E", ext(key::fn(5))},
      // F5-F10: vt220 and all that follow it.
      {"[15~", ext(key::fn(5))}, {"[17~", ext(key::fn(6))}, {"[18~", ext(key::fn(7))}, {"[19~", ext(key::fn(8))},
      {"[20~", ext(key::fn(9))}, {"[21~", ext(key::fn(10))},
      // Shift+F1, F2, F10: xterm and tmux (ESC [ 1 ; 2 P, ESC [ 21 ; 2 ~), old xterm and
      // konsole (ESC O 2 P); the Linux console, rxvt and PuTTY send Shift+Fn as F(n+10):
      // ESC [ 23 ~, 24 ~ and 34 ~ (xterm's F11 and F12, which this system does not use).
      {"[1;2P", ext(key::shift_f1)}, {"[1;2Q", ext(key::shift_f2)}, {"[21;2~", ext(key::shift_f10)},
      {"O2P", ext(key::shift_f1)}, {"O2Q", ext(key::shift_f2)}, {"[11;2~", ext(key::shift_f1)},
      {"[12;2~", ext(key::shift_f2)},
      {"[23~", ext(key::shift_f1)}, {"[24~", ext(key::shift_f2)}, {"[34~", ext(key::shift_f10)},
      // The numeric keypad in application mode (vt100, xterm): its keys are what they show.
      {"OM", plain_key(key::enter)}, {"Op", plain_key('0')}, {"Oq", plain_key('1')}, {"Or", plain_key('2')},
      {"Os", plain_key('3')}, {"Ot", plain_key('4')}, {"Ou", plain_key('5')}, {"Ov", plain_key('6')},
      {"Ow", plain_key('7')}, {"Ox", plain_key('8')}, {"Oy", plain_key('9')}, {"On", plain_key('.')},
      {"Ol", plain_key(',')}, {"Om", plain_key('-')}, {"Ok", plain_key('+')}, {"Oj", plain_key('*')},
      {"Oo", plain_key('/')}, {"OX", plain_key('=')},
  };
  return entries;
}

bool is_parameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
// '$' ends rxvt's shifted keys, as a final byte would.
bool is_final(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || c == '$'; }

// The grammar of a control sequence after ESC [ or ESC O: parameter bytes, then one
// final byte. The Linux console's ESC [ [ x takes one byte more.
KeySequences::Result by_grammar(std::string_view p, bool complete) {
  using Match = KeySequences::Match;
  if (p.size() == 1) return complete ? KeySequences::Result{} : KeySequences::Result{Match::partial, {}, 0};
  if (p[1] != '[' && p[1] != 'O') return {};  // ESC and a character: the Esc key, then it
  std::size_t i = 2;
  if (p[1] == '[' && p.size() > 2 && p[2] == '[') {
    if (p.size() > 3) return {Match::dropped, {}, 4};
    return complete ? KeySequences::Result{Match::dropped, {}, p.size()} : KeySequences::Result{Match::partial, {}, 0};
  }
  while (i < p.size() && is_parameter(static_cast<unsigned char>(p[i]))) ++i;
  if (i < p.size()) {
    // A final byte ends it; anything else (a control character, another ESC) cuts the
    // sequence short: what came before is dropped and the rest read afresh.
    return {Match::dropped, {}, is_final(static_cast<unsigned char>(p[i])) ? i + 1 : i};
  }
  return complete ? KeySequences::Result{Match::dropped, {}, p.size()} : KeySequences::Result{Match::partial, {}, 0};
}

}  // namespace

KeySequences::KeySequences() {
  for (const Entry& e : fixed_entries()) {
    std::string s(1, esc);
    s += e.sequence;
    table_[s] = e.key;
  }
  // Cursor and editing keys with a modifier (xterm: ESC [ 1 ; m A, ESC [ 5 ; m ~) act
  // as the plain key: the PC codes have no Shift+Up.
  for (char m = '2'; m <= '8'; ++m) {
    for (auto [final, code] : {std::pair{'A', key::up}, {'B', key::down}, {'C', key::right}, {'D', key::left},
                               {'H', key::home}, {'F', key::end}})
      table_[std::string{esc, '[', '1', ';', m, final}] = ext(code);
    for (auto [n, code] : {std::pair{'2', key::insert}, {'3', key::del}, {'5', key::page_up},
                           {'6', key::page_down}})
      table_[std::string{esc, '[', n, ';', m, '~'}] = ext(code);
  }
}

void KeySequences::add(std::string_view sequence, Key key) {
  if (sequence.size() < 2) return;
  table_[std::string(sequence)] = key;
}

bool KeySequences::may_begin(int byte) const {
  if (byte == esc) return true;
  if (byte < 0 || byte >= 0x80) return false;
  const std::string first(1, static_cast<char>(byte));
  auto it = table_.lower_bound(first);
  return it != table_.end() && it->first.starts_with(first);
}

KeySequences::Result KeySequences::match(std::string_view pending, bool complete) const {
  if (pending.empty()) return {};
  auto it = table_.lower_bound(pending);
  const bool exact = it != table_.end() && it->first == pending;
  auto longer = exact ? std::next(it) : it;
  const bool prefix = longer != table_.end() && longer->first.starts_with(pending);
  if (exact && (!prefix || complete)) return {Match::key, it->second, pending.size()};
  if (prefix && !complete) return {Match::partial, {}, 0};
  if (pending[0] == esc) return by_grammar(pending, complete);
  return {};
}

}  // namespace tola
