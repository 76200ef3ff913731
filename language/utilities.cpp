/*
 * Text helpers over 1-based positions, which are clipped to the text instead of failing, so a
 * position outside it gives a defined result.
 */
#include "language/utilities.h"

namespace tola {

std::string substring_between(std::string_view s, long a, long b) {
  if (a < 1) a = 1;
  if (b > static_cast<long>(s.size())) b = static_cast<long>(s.size());
  if (b < a) return {};
  // Both ends count: a = 2 and b = 4 take three characters from index 1.
  return std::string(s.substr(a - 1, b - a + 1));
}

std::string replace_char_at(std::string_view s, long n, std::string_view t) {
  if (n < 1) n = 1;
  if (n > static_cast<long>(s.size())) return std::string(s) + std::string(t);
  std::string r(s.substr(0, n - 1));
  r += t;
  r += s.substr(n);
  return r;
}

std::string number_text(long n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::string fit_to_width(std::string_view s, std::size_t width) {
  std::string r(s.substr(0, width));
  r.resize(width, ' ');
  return r;
}

}  // namespace tola
