// The arithmetic of the dialect, shared by the evaluator and the constant folder.
// An operation is done in the wider precision of its operands; single precision is
// rounded to IEEE float after every operation; integer + - * that leave the 16-bit
// range give a single-precision result; logical operators work on 16-bit integers.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "tcode/errors.h"
#include "tcode/numbers.h"

namespace tola::tcode {

inline Ty wider(Ty a, Ty b) { return a > b ? a : b; }

// The finishing of an operation's result in each precision, for every way of running: a
// result that is no number is error 5, one past the range of its precision error 6.
[[noreturn, gnu::cold, gnu::noinline]] inline void number_fault(double r) {
  raise(std::isnan(r) ? err::illegal_function_call : err::overflow);
}
inline double single_result(double r) {
  if (!(std::fabs(r) <= FLT_MAX)) number_fault(r);
  return static_cast<float>(r);
}
inline double double_result(double r) {
  if (!std::isfinite(r)) number_fault(r);
  return r;
}
// An integer operation past 16 bits gives the single-precision value.
inline bool in_integer_range(double r) { return r >= -32768.0 && r <= 32767.0; }
inline double integer_result(double r) { return in_integer_range(r) ? r : single_result(r); }
// The single result of the sum of two values that are each a single value or no number
// (a counter and its step, a subscript J+1, S+A(I)): never infinite, so a sum that is a
// single value already stands as it is, and what uses it waits for the addition only.
inline double counter_result(double r) {
  const double s = static_cast<float>(r);
  if (s == r) [[likely]] return r;
  if (!(std::fabs(r) <= FLT_MAX)) number_fault(r);
  return s;
}

inline Num finish(double r, Ty t) {
  switch (t) {
    case Ty::Int:
      if (in_integer_range(r)) return {r, Ty::Int};
      return {single_result(r), Ty::Sng};
    case Ty::Sng: return {single_result(r), Ty::Sng};
    default: return {double_result(r), Ty::Dbl};
  }
}

inline Num arith_add(Num x, Num y) { return finish(x.v + y.v, wider(x.t, y.t)); }
inline Num arith_sub(Num x, Num y) { return finish(x.v - y.v, wider(x.t, y.t)); }
inline Num arith_mul(Num x, Num y) { return finish(x.v * y.v, wider(x.t, y.t)); }
inline Num arith_neg(Num x) { return finish(-x.v, x.t); }

inline Num arith_div(Num x, Num y) {
  if (y.v == 0) raise(err::division_by_zero);
  Ty t = wider(x.t, y.t);
  return finish(x.v / y.v, t == Ty::Int ? Ty::Sng : t);
}

inline Num arith_idiv(Num x, Num y) {
  int a = to_int16(x.v), b = to_int16(y.v);
  if (b == 0) raise(err::division_by_zero);
  int q = a / b;
  if (q > 32767) raise(err::overflow);
  return make_int(q);
}

inline Num arith_mod(Num x, Num y) {
  int a = to_int16(x.v), b = to_int16(y.v);
  if (b == 0) raise(err::division_by_zero);
  return make_int(a % b);
}

// \ and MOD of a 16-bit dividend by a whole constant c with |c| >= 2, without a division:
// with m = floor(2^32 / |c|) + 1 = (2^32 + e) / |c|, 0 < e <= |c|, the product |x| * m / 2^32
// is |x| / |c| plus less than 1 / |c| for every |x| <= 32768, so its whole part is the
// quotient of |x| by |c|, truncated.
inline std::uint32_t unsigned_abs(std::int32_t c) {
  return c < 0 ? -static_cast<std::uint32_t>(c) : static_cast<std::uint32_t>(c);
}
inline std::int32_t divisor_multiplier(std::int32_t c) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>((std::uint64_t{1} << 32) / unsigned_abs(c) + 1));
}
// The quotient of |x| by |c|, m from divisor_multiplier(c).
inline std::uint32_t divide_by_constant(std::int32_t x, std::int32_t m) {
  return static_cast<std::uint32_t>((std::uint64_t{unsigned_abs(x)} * static_cast<std::uint32_t>(m)) >> 32);
}

inline Num arith_pow(Num x, Num y) {
  Ty t = wider(x.t, y.t);
  if (t == Ty::Int) t = Ty::Sng;
  if (x.v == 0 && y.v < 0) raise(err::division_by_zero);
  if (x.v < 0 && y.v != std::floor(y.v)) raise(err::illegal_function_call);
  return finish(std::pow(x.v, y.v), t);
}

// A count or position argument of a built-in function: rounded, error 5 outside low..high.
inline int count_argument(double v, int low, int high) {
  const double r = round_half_away(v);
  if (!(r >= low && r <= high)) raise(err::illegal_function_call);
  return static_cast<int>(r);
}

inline Num truth_value(bool b) { return {b ? -1.0 : 0.0, Ty::Int}; }

inline Num logic_not(Num x) { return make_int(~static_cast<int>(to_int16(x.v))); }
inline Num logic_and(Num x, Num y) { return make_int(static_cast<std::int16_t>(to_int16(x.v) & to_int16(y.v))); }
inline Num logic_or(Num x, Num y) { return make_int(static_cast<std::int16_t>(to_int16(x.v) | to_int16(y.v))); }
inline Num logic_xor(Num x, Num y) { return make_int(static_cast<std::int16_t>(to_int16(x.v) ^ to_int16(y.v))); }
inline Num logic_eqv(Num x, Num y) { return make_int(static_cast<std::int16_t>(~(to_int16(x.v) ^ to_int16(y.v)))); }
inline Num logic_imp(Num x, Num y) { return make_int(static_cast<std::int16_t>(~to_int16(x.v) | to_int16(y.v))); }

// Comparison in the wider precision: a single-precision operand compared with a
// double is taken at its single value, as stored.
inline int compare(Num x, Num y) { return x.v < y.v ? -1 : (x.v > y.v ? 1 : 0); }

}  // namespace tola::tcode
