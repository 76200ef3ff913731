// The numbers of the dialect: conversions with their overflow checks, the text PRINT
// and STR$ show for a number, and reading a number back (literals, INPUT, VAL).
#include <charconv>
#include "tcode/numbers.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tcode/errors.h"

namespace tola::tcode {

// Defined here, so the inline conversions in numbers.h can raise error 6 without that header
// including errors.h.
void int16_overflow() { raise(err::overflow); }

// The range is tested after rounding: -32768.4 becomes -32768 and passes, 32767.5 becomes 32768
// and raises. The negated test also sends a NaN to the error, before the cast.
std::int16_t rounded_int16(double v) {
  const double r = round_half_away(v);
  if (!(r >= -32768.0 && r <= 32767.0)) int16_overflow();
  return static_cast<std::int16_t>(r);
}

void single_overflow() { raise(err::overflow); }

namespace {

// Decimal digits (no trailing zeros) and the exponent e with value = 0.DIGITS * 10^e.
// (std::to_chars with a precision gives what printf's "%.*e" gives, without its cost.)
void decimal_digits(double v, int precision, std::string& digits, int& e) {
  char buf[64];
#ifndef __EMSCRIPTEN__
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
  *r.ptr = '\0';
#else
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);  // no to_chars for double there
#endif
  // buf: d.ddddde+XX
  digits.clear();
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  int exp10 = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // The scientific form has one digit before its point, this one has none, hence the 1: 123.5 is
  // read as 1.235e+02 and gives digits "1235" with e = 3.
  e = exp10 + 1;
}

// Expects a without its sign; format_number puts that in front.
std::string digits_text(double a, Ty t) {
  if (t == Ty::Int) return std::to_string(static_cast<long>(a));
  if (a == 0) return "0";
  const int precision = t == Ty::Sng ? 7 : 16;
  // a whole number of at most `precision` digits is its digits (most numbers printed)
  if (a >= 1 && a < (t == Ty::Sng ? 1e7 : 1e15) && a == static_cast<double>(static_cast<std::int64_t>(a)))
    return std::to_string(static_cast<std::int64_t>(a));
  std::string d;
  int e = 0;
  decimal_digits(a, precision, d, e);
  const int n = static_cast<int>(d.size());
  std::string s;
  if (e > 0 && e <= precision) {
    if (n <= e) {
      // The digits end before the point, so zeros fill the gap: the double 1E15 has d = "1" and e
      // = 16, and gets 15 zeros.
      s = d + std::string(e - n, '0');
    } else {
      s = d.substr(0, e) + "." + d.substr(e);
    }
  } else if (e <= 0 && -e + n <= precision) {
    // Zeros after the point count against the precision: .05 has e = -1 and stays fixed, while the
    // single .01234567 would need 8 places and becomes 1.234567E-02.
    s = "." + std::string(-e, '0') + d;
  } else {
    s = d.substr(0, 1);
    if (n > 1) s += "." + d.substr(1);
    int x = e - 1;
    s += t == Ty::Sng ? 'E' : 'D';
    s += x < 0 ? '-' : '+';
    int ax = std::abs(x);
    if (ax < 10) s += '0';
    s += std::to_string(ax);
  }
  return s;
}

}  // namespace

std::string format_number(Num n) {
  double v = n.v;
  if (v < 0) return "-" + digits_text(-v, n.t);
  return " " + digits_text(v, n.t);
}

std::string_view print_number_into(Num n, char* buf, std::string& slow) {
  const double a = std::fabs(n.v);
  // 32769 lets the magnitude of -32768 through. The limit is tested before the cast to int64, so a
  // huge, infinite or NaN value never reaches that cast.
  const double whole_limit = n.t == Ty::Int ? 32769 : n.t == Ty::Sng ? 1e7 : 1e15;
  if (a < whole_limit && a == static_cast<double>(static_cast<std::int64_t>(a))) {
    buf[0] = n.v < 0 ? '-' : ' ';
    char* end = std::to_chars(buf + 1, buf + 30, static_cast<std::int64_t>(a)).ptr;
    *end++ = ' ';
    return {buf, static_cast<std::size_t>(end - buf)};
  }
  // The view returned points into buf or into slow, so both must outlive its use.
  slow = print_number(n);
  return slow;
}

std::string format_number_plain(Num n) {
  std::string s = format_number(n);
  if (s[0] == ' ') s.erase(0, 1);
  return s;
}

std::optional<ParsedNumber> parse_number(std::string_view text, bool allow_sign) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (allow_sign && i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
    while (i < text.size() && text[i] == ' ') ++i;
  }
  // Gives '\0' past the end, so the lookahead below needs no bounds checks.
  auto up = [&](std::size_t k) { return k < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[k]))) : '\0'; };
  if (up(i) == '&') {
    int base = 8;
    std::size_t k = i + 1;
    if (up(k) == 'H') { base = 16; ++k; }
    else if (up(k) == 'O') { ++k; }
    long value = 0;
    std::size_t start = k;
    for (;; ++k) {
      char c = up(k);
      int dv;
      if (c >= '0' && c <= '9') dv = c - '0';
      else if (base == 16 && c >= 'A' && c <= 'F') dv = c - 'A' + 10;
      else break;
      if (dv >= base) break;
      value = value * base + dv;
      // Checked after each digit, so value stays small however long the literal is.
      if (value > 0xFFFF) raise(err::overflow);
    }
    if (k == start) return std::nullopt;
    // The upper half of the 16-bit range stands for negative numbers: &HFFFF is 65535 and becomes
    // -1.
    if (value > 32767) value -= 65536;
    double v = negative ? -static_cast<double>(value) : static_cast<double>(value);
    return ParsedNumber{make_int(v), k};
  }
  std::size_t start = i;
  std::string mant;
  int digits = 0;
  bool point = false, exponent = false, dexp = false;
  while (i < text.size()) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      mant += c;
      if (digits > 0 || c != '0' || point) ++digits;
      ++i;
    } else if (c == '.' && !point) {
      point = true;
      mant += c;
      ++i;
    } else {
      break;
    }
  }
  if (mant.empty() || mant == ".") return std::nullopt;
  // count significant digits: strip leading zeros
  {
    // Zeros before the first nonzero digit don't count, later ones do: 0.0012300 has 5 significant
    // digits, 1.0000000 has 8 and so becomes a double.
    int sig = 0;
    bool seen = false;
    for (char c : mant) {
      if (c == '.') continue;
      if (c != '0') seen = true;
      if (seen) ++sig;
    }
    digits = sig;
  }
  std::string num = mant;
  char c = up(i);
  if (c == 'E' || c == 'D') {
    std::size_t k = i + 1;
    // Always "e", since strtod does not take D as an exponent letter. A letter without digits is
    // still consumed and still affects the type, but adds nothing to num: "1E" is a single 1 of
    // length 2.
    std::string ex = "e";
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ex += text[k++];
    std::size_t ds = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ex += text[k++];
    exponent = true;
    dexp = c == 'D';
    if (k > ds) num += ex;
    i = k;
  }
  Ty t;
  char suffix = i < text.size() ? text[i] : '\0';
  if (suffix == '#') { t = Ty::Dbl; ++i; }
  else if (suffix == '!') { t = Ty::Sng; ++i; }
  else if (suffix == '%') { t = Ty::Int; ++i; }
  else if (dexp || digits > 7) t = Ty::Dbl;
  else if (!point && !exponent) t = Ty::Int;
  else t = Ty::Sng;
  double v = std::strtod(num.c_str(), nullptr);
  if (negative) v = -v;
  // The sign is already applied, so -32768 stays an integer while 32768 turns single. With a "%"
  // suffix the value is rounded instead, and 40000% raises error 6.
  if (t == Ty::Int) {
    if (suffix == '%') v = to_int16(v);
    else if (v < -32768 || v > 32767) t = Ty::Sng;
  }
  if (t == Ty::Sng) {
    // Must come before the cast, as a double beyond FLT_MAX may not fit a float.
    if (std::fabs(v) > FLT_MAX) raise(err::overflow);
    v = static_cast<float>(v);
  } else if (t == Ty::Dbl && std::isinf(v)) {
    raise(err::overflow);
  }
  (void)start;
  return ParsedNumber{{v, t}, i};
}

Num val(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  auto p = parse_number(text.substr(i));
  if (!p) return make_int(0);
  Num n = p->value;
  // Only the tag changes: every 16-bit integer is exact in single precision.
  if (n.t == Ty::Int) n.t = Ty::Sng;  // VAL gives a floating value
  return n;
}

}  // namespace tola::tcode
