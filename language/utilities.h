// Small shared utilities on character codes and texts. Predicates return the
// system's truth values: true -1, false 0. Positions are 1-based.
#pragma once
#include <string>
#include <string_view>

namespace tola {

inline constexpr int truth(bool b) { return b ? -1 : 0; }

inline constexpr int is_digit(int c) { return truth(c >= 48 && c <= 57); }
inline constexpr int is_capital(int c) { return truth(c >= 65 && c <= 90); }
inline constexpr int is_sign(int c) { return truth(c == '+' || c == '-'); }
inline constexpr int is_type_suffix(int c) { return truth(c == '$' || c == '%'); }
inline constexpr int is_arith_operator(int c) {
  return truth(c == '+' || c == '-' || c == '*' || c == '/' || c == '^');
}
inline constexpr int is_open_bracket(int c) { return truth(c == '(' || c == '['); }
inline constexpr int is_list_closer(int c) { return truth(c == ')' || c == ',' || c == ';' || c == ']'); }
inline constexpr int is_relation_char(int c) { return truth(c >= 60 && c <= 62); }
// code - 31 for 32..95 (1..64), 65 for code 0, 0 otherwise.
inline constexpr int char_class_index(int c) {
  if (c >= 32 && c <= 95) return c - 31;
  if (c == 0) return 65;
  return 0;
}
// Offset of the attribute byte of a cell in the 4000-byte screen image.
inline constexpr int attribute_offset(int row, int col) { return row * 160 + col * 2 - 161; }
inline constexpr int non_negative(int n) { return n > 0 ? n : 0; }

// The code of the character at position i (1-based); 0 outside the text.
inline int char_at(std::string_view s, long i) {
  return (i >= 1 && i <= static_cast<long>(s.size())) ? static_cast<unsigned char>(s[i - 1]) : 0;
}
// Characters a..b inclusive (empty when b < a); positions outside the text are clipped.
std::string substring_between(std::string_view s, long a, long b);
// The n-th character replaced by t; beyond the end, t is appended.
std::string replace_char_at(std::string_view s, long n, std::string_view t);
// A number as the system prints it: a blank (or "-") before the digits.
std::string number_text(long n);
// Cut to `width` characters or padded with blanks to `width`: a field of a screen or
// of a listing.
std::string fit_to_width(std::string_view s, std::size_t width);
// The full-line field: cut or padded to 80.
inline std::string full_line(std::string_view s) { return fit_to_width(s, 80); }
inline const std::string blank_line(80, ' ');

}  // namespace tola
