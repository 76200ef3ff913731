// PC key codes: a plain character, or an extended key (first code 0) named by its second code.
#pragma once

namespace tola {

struct Key {
  int code = 0;          // the character code (CP437), or the second code of an extended key
  bool extended = false;

  bool is(int c) const { return !extended && code == c; }
  bool is_extended(int c) const { return extended && code == c; }
  friend bool operator==(const Key&, const Key&) = default;
};

namespace key {
inline constexpr int enter = 13;
inline constexpr int esc = 27;
inline constexpr int backspace = 8;
inline constexpr int tab = 9;
inline constexpr int ctrl_c = 3;  // Ctrl+C as a terminal in raw mode and the page send it
// second codes of extended keys
inline constexpr int up = 72;
inline constexpr int down = 80;
inline constexpr int left = 75;
inline constexpr int right = 77;
inline constexpr int home = 71;
inline constexpr int end = 79;
inline constexpr int page_up = 73;
inline constexpr int page_down = 81;
inline constexpr int insert = 82;
inline constexpr int del = 83;
inline constexpr int f1 = 59;  // F1..F10 are 59..68
inline constexpr int f10 = 68;
inline constexpr int shift_f1 = 84;
inline constexpr int shift_f2 = 85;
inline constexpr int shift_f10 = 93;
inline constexpr int fn(int n) { return f1 + n - 1; }
}  // namespace key

inline Key plain_key(int c) { return Key{c, false}; }
inline Key extended_key(int c) { return Key{c, true}; }

}  // namespace tola
