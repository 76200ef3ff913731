// Numbers of the dialect: 16-bit integers, single precision (IEEE float, rounded after
// every operation) and double precision; how they are printed and read back.
#pragma once
#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tola::tcode {

// Value types, ordered so that the wider numeric type of two operands is the larger.
enum class Ty : std::uint8_t { Int = 0, Sng = 1, Dbl = 2, Str = 3 };

struct Num {
  double v;
  Ty t;
};

inline Num make_int(double v) { return {v, Ty::Int}; }
inline Num make_sng(double v) { return {static_cast<double>(static_cast<float>(v)), Ty::Sng}; }
inline Num make_dbl(double v) { return {v, Ty::Dbl}; }

// std::round (half away from zero) without the library call in the 32-bit range, where
// subscripts, counters and truth values are.
inline double round_half_away(double v) {
  if (v > -2147483648.0 && v < 2147483648.0) {
    const double t = static_cast<double>(static_cast<std::int32_t>(v));  // toward zero, exact
    if (t == v) return v;
    const double f = v - t;  // the fraction, exact, with the sign of v
    return f >= 0.5 ? t + 1 : f <= -0.5 ? t - 1 : t;
  }
  return __builtin_round(v);
}

[[noreturn, gnu::cold]] void int16_overflow();  // error 6
// to_int16 of a number that is not a whole number in range: rounded, or error 6 (out of
// line, for the register code's handlers).
[[gnu::noinline]] std::int16_t rounded_int16(double v);

// Rounds to the 16-bit integer range (half away from zero); overflow is error 6.
inline std::int16_t to_int16(double v) {
  if (v >= -32768.0 && v <= 32767.0) {  // a whole number in range, as most are, at once
    const auto k = static_cast<std::int32_t>(v);
    if (static_cast<double>(k) == v) [[likely]] return static_cast<std::int16_t>(k);
  }
  const double r = round_half_away(v);
  if (!(r >= -32768.0 && r <= 32767.0)) int16_overflow();
  return static_cast<std::int16_t>(r);
}
[[noreturn, gnu::cold]] void single_overflow();  // error 6

// Converts v to type t (Int, Sng or Dbl) with the overflow checks of a store.
inline double convert_to(double v, Ty t) {
  switch (t) {
    case Ty::Int: return to_int16(v);
    case Ty::Sng:
      if (__builtin_fabs(v) > FLT_MAX) single_overflow();
      return static_cast<float>(v);
    default: return v;
  }
}

// The digits of a number as PRINT shows them, without the sign position:
// "25" style text is built by number_digits; format_number adds the leading blank or "-".
std::string format_number(Num n);           // " 12", "-3.5", " 1E+07" (STR$)
inline std::string print_number(Num n) { return format_number(n) + " "; }  // PRINT item
// The same text without allocating for the common whole numbers: in buf (32 bytes),
// else in slow.
std::string_view print_number_into(Num n, char* buf, std::string& slow);

// A number written without leading blank (WRITE, STR$ without the sign blank).
std::string format_number_plain(Num n);

// Reads a numeric literal or input item: optional sign, digits, ".", E/D exponent,
// "#", "!" or "%" suffix, &H / &O forms. Returns the value and how many characters it
// used; nullopt when text holds no number at its start. Blanks before are skipped.
struct ParsedNumber {
  Num value;
  std::size_t length;
};
std::optional<ParsedNumber> parse_number(std::string_view text, bool allow_sign = true);

// VAL: the number at the start of text (0 when there is none).
Num val(std::string_view text);

}  // namespace tola::tcode
