// The run of the register code (register_code.h): one loop over the instructions, each
// ending in the jump to the next one's label (GCC and Clang), or a switch elsewhere.
// The current statement is not kept while the code runs: an error takes it from the
// instruction that raised it. The keyboard is looked at on jumps back, GOSUB and the
// statements run as the statement loop runs them.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tcode/arith.h"
#include "tcode/errors.h"
#include "tcode/interpreter.h"

#if defined(__GNUC__) || defined(__clang__)
#define TCODE_THREADED 1
#else
#define TCODE_THREADED 0
#endif

namespace tola::tcode {

namespace {

inline double truth_number(bool b) { return b ? -1.0 : 0.0; }

[[noreturn, gnu::cold, gnu::noinline]] void out_of_range() { raise(err::subscript_out_of_range); }

// The whole number a subscript is truncated to, INT_MIN for one past the 32-bit range or no
// number (as the processor's own conversion does).
inline std::int32_t truncated(double subscript) {
#if defined(__SSE2__)
  return _mm_cvttsd_si32(_mm_set_sd(subscript));
#else
  return subscript > -2147483649.0 && subscript < 2147483648.0 ? static_cast<std::int32_t>(subscript) : INT_MIN;
#endif
}

// to_int16 for the handlers: a whole number in range at once, by one truncation and one
// comparison (INT_MIN, what cannot be converted, is out of range), the rest out of line.
inline std::int32_t int16_of(double v) {
  const std::int32_t k = truncated(v);
  if (static_cast<double>(k) == v && static_cast<std::uint32_t>(k) + 32768u < 65536u) [[likely]] return k;
  return rounded_int16(v);
}

// Whether a single operation's result is well within the single range: one at its edge or
// past it, or no number, is made again by the double form, for the error that one gives.
inline bool within_single(float s) { return std::fabs(s) < FLT_MAX; }

// The choice of an ON of any value v: rounded, error 5 outside 0..255.
[[gnu::noinline]] std::int32_t on_choice(double v) {
  const double r = round_half_away(v);
  if (!(r >= 0 && r <= 255)) raise(err::illegal_function_call);
  return static_cast<std::int32_t>(r);
}

// Whether subscript is a whole number below extent, k the number.
inline bool whole_below(double subscript, std::uint32_t extent, std::int32_t& k) {
  k = truncated(subscript);
  return static_cast<double>(k) == subscript && static_cast<std::uint32_t>(k) < extent;
}

// The index of a subscript in 0..bound: a whole number in range at once, any other
// rounded half away from zero first.
inline std::size_t index_of(double subscript, std::int32_t bound) {
  if (subscript >= 0 && subscript <= bound) {  // a number that is no number fails here too
    const auto k = static_cast<std::int32_t>(subscript);
    if (static_cast<double>(k) == subscript) [[likely]] return static_cast<std::size_t>(k);
  }
  const double v = round_half_away(subscript);
  if (!(v >= 0 && v <= bound)) out_of_range();
  return static_cast<std::size_t>(static_cast<std::int32_t>(v));
}

// The element of array a at the subscripts f[s[0..n)], each rounded and checked in turn as
// the tree evaluator does; null when the array is not of rank n (or has no dimensions yet).
template <typename A>
inline double* element_n(A& a, const std::int32_t* s, std::int32_t n, const double* f) {
  if (a.rank != n) return nullptr;
  std::size_t index = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t bound = a.bounds[static_cast<std::size_t>(i)];
    index = index * (static_cast<std::size_t>(bound) + 1) + index_of(f[s[i]], bound);
  }
  return &a.data[index];
}

}  // namespace

bool register_code_can_pause() { return TCODE_THREADED; }

// The floats of the numeric variables a statement of the statement loop may have stored:
// those INPUT, READ and SWAP name, every variable's after any other.
void Interpreter::take_singles_after(const Stmt& s) {
  auto take = [&](const LValue& lv) {
    if (!lv.is_string && !lv.is_array) singles_[static_cast<std::size_t>(lv.slot)] = static_cast<float>(nums_[static_cast<std::size_t>(lv.slot)]);
  };
  switch (s.op) {
    case SOp::Input: case SOp::Read:
      for (std::int32_t i = s.c; i < s.c + s.d; ++i) take(prog_->lvalues[static_cast<std::size_t>(i)]);
      return;
    case SOp::Swap:
      take(prog_->lvalues[static_cast<std::size_t>(s.a)]);
      take(prog_->lvalues[static_cast<std::size_t>(s.b)]);
      return;
    default:
      take_singles(prog_->num_names.size());
  }
}

Interpreter::Exit Interpreter::run_register_code(std::int32_t pc) {
  RegisterCode& rc = register_code_;
  Instruction* const code = rc.code.data();
  const Instruction* ip = code + rc.entry[pc];
  double* f = nums_.data();
  // the floats of the frame (singles_), taken again here: the statement loop, which ran
  // before, keeps the doubles alone
  take_singles(nums_.size());
  float* g = singles_.data();
  // the count to the next look at the keyboard, kept here while the code runs: budget_
  // holds it while a statement of the statement loop runs and once the run is left
  std::uint32_t budget = budget_;

  if (!rc.ready) {
    for (Instruction& i : rc.code)
      if (i.target >= 0) i.to = code + i.target;
  }
#if TCODE_THREADED
  // one label per code, from the table
  static const void* const labels[] = {
#define CODE_yes(name) &&name, &&name##Back,
#define CODE_fl(name) &&name, &&name##Float,
#define CODE_both(name) &&name, &&name##Back, &&name##Float, &&name##FloatBack,
#define CODE_kf(name) &&name, &&name##Float,
#define CODE_no(name) &&name,
#define CODE(name, twin, target, store, c1, c2, c3) CODE_##twin(name)
#include "tcode/register_code.def"
#undef CODE
#undef CODE_yes
#undef CODE_fl
#undef CODE_both
#undef CODE_kf
#undef CODE_no
  };
  static_assert(sizeof labels / sizeof labels[0] == code_count, "a label for every Code");
  if (!rc.ready) {
    // with counts every instruction goes through Counted first
    for (Instruction& i : rc.code) i.handler = counts_ ? &&Counted : labels[static_cast<int>(i.code)];
    rc.pause_handler = &&Paused;
  }
#define CASE(name) name:
#define NEXT goto* ip->handler
#define DISPATCH \
  NEXT;          \
  Counted:       \
  count_instruction(ip - code); \
  goto* labels[static_cast<int>(ip->code)]; \
  Paused:        \
  budget_ = budget; \
  paused_at_ = ip - code; \
  return Exit::paused;
#define END_DISPATCH
#else
#define CASE(name) case Code::name:
#define NEXT goto dispatch
#define DISPATCH \
  dispatch:      \
  if (counts_) [[unlikely]] count_instruction(ip - code); \
  switch (ip->code) {
#define END_DISPATCH }
#endif
  rc.ready = true;

  // A jump back (and GOSUB) counts towards the look at the keyboard.
#define TICK                                                      \
  do {                                                            \
    if (--budget == 0) {                                          \
      cur_ = rc.statement_of[static_cast<std::size_t>(ip - code)]; \
      periodic();                                                 \
      budget = budget_;                                           \
    }                                                             \
  } while (0)
#define JUMP_TO ip = ip->to
#define JUMP_BACK_TO \
  do {               \
    TICK;            \
    ip = ip->to;     \
  } while (0)
  // f[a] := v with its float in g[a] (singles_), for the instructions whose row in the table
  // says they keep it (store af, cf)
#define SET(a, v)                      \
  do {                                 \
    const double v_ = (v);             \
    f[a] = v_;                         \
    g[a] = static_cast<float>(v_);     \
  } while (0)
#define BINARY(name, expression)      \
  CASE(name) {                        \
    const double x = f[ip->b];        \
    [[maybe_unused]] const double y = f[ip->c]; \
    f[ip->a] = (expression);          \
    ++ip;                             \
    NEXT;                             \
  }
#define UNARY(name, expression)       \
  CASE(name) {                        \
    const double x = f[ip->b];        \
    f[ip->a] = (expression);          \
    ++ip;                             \
    NEXT;                             \
  }
  // the same for the instructions that keep the float of their result (store af)
#define BINARY_KEPT(name, expression) \
  CASE(name) {                        \
    const double x = f[ip->b];        \
    const double y = f[ip->c];        \
    SET(ip->a, expression);           \
    ++ip;                             \
    NEXT;                             \
  }
#define UNARY_KEPT(name, expression)  \
  CASE(name) {                        \
    const double x = f[ip->b];        \
    SET(ip->a, expression);           \
    ++ip;                             \
    NEXT;                             \
  }
  // A single operation, on the doubles of its operands, and its ...Float twin on their
  // floats (g), where the compiler knows them kept: a float operation on floats is the
  // double operation rounded to single, bit for bit, as a double has more than twice a
  // float's digits. A result at the edge of the single range or past it, or no number, is
  // made again on the doubles, for the error that gives. Both keep the result's float.
#define SINGLE_BINARY(name, float_expression, expression) \
  CASE(name) {                                            \
    const double x = f[ip->b];                            \
    [[maybe_unused]] const double y = f[ip->c];           \
    SET(ip->a, expression);                               \
    ++ip;                                                 \
    NEXT;                                                 \
  }                                                       \
  CASE(name##Float) {                                     \
    const float fx = g[ip->b], fy = g[ip->c];             \
    const float s = (float_expression);                   \
    if (within_single(s)) [[likely]] {                    \
      g[ip->a] = s;                                       \
      f[ip->a] = s;                                       \
    } else {                                              \
      const double x = f[ip->b];                          \
      [[maybe_unused]] const double y = f[ip->c];         \
      SET(ip->a, expression);                             \
    }                                                     \
    ++ip;                                                 \
    NEXT;                                                 \
  }
  // a conditional jump on x = f[b] and y = f[c], and its ...Back twin
#define BRANCH(name, condition)       \
  CASE(name) {                        \
    const double x = f[ip->b];        \
    [[maybe_unused]] const double y = f[ip->c]; \
    if (condition) JUMP_TO;           \
    else ++ip;                        \
    NEXT;                             \
  }                                   \
  CASE(name##Back) {                  \
    const double x = f[ip->b];        \
    [[maybe_unused]] const double y = f[ip->c]; \
    if (condition) JUMP_BACK_TO;      \
    else ++ip;                        \
    NEXT;                             \
  }

  try {
    DISPATCH
    CASE(Move) {
      f[ip->a] = f[ip->b];
      g[ip->a] = g[ip->b];
      ++ip;
      NEXT;
    }
    // the ...Float twins (kf) keep the float of what they store too
#define TO_SINGLE(label, keep)                             \
  CASE(label) {                                            \
    const double v = convert_to(f[ip->b], Ty::Sng);        \
    f[ip->a] = v;                                          \
    if constexpr (keep) g[ip->a] = static_cast<float>(v);  \
    ++ip;                                                  \
    NEXT;                                                  \
  }
    TO_SINGLE(ToSingle, false)
    TO_SINGLE(ToSingleFloat, true)
#define TO_SINGLE_CHECKED(label, keep)                     \
  CASE(label) {                                            \
    const double x = f[ip->b];                             \
    if (!(std::fabs(x) <= FLT_MAX)) raise(err::overflow);  \
    const float v = static_cast<float>(x);                 \
    f[ip->a] = v;                                          \
    if constexpr (keep) g[ip->a] = v;                      \
    ++ip;                                                  \
    NEXT;                                                  \
  }
    TO_SINGLE_CHECKED(ToSingleChecked, false)
    TO_SINGLE_CHECKED(ToSingleCheckedFloat, true)
    UNARY(ToInteger, to_int16(x))
    CASE(CheckSingle) {
      if (!(std::fabs(f[ip->a]) <= FLT_MAX)) raise(err::overflow);
      ++ip;
      NEXT;
    }
    CASE(MoveChecked) {
      const double x = f[ip->b];
      if (!(std::fabs(x) <= FLT_MAX)) raise(err::overflow);
      f[ip->a] = x;
      g[ip->a] = g[ip->b];
      ++ip;
      NEXT;
    }
    BINARY(AddInteger, integer_result(x + y))
    SINGLE_BINARY(AddSingle, fx + fy, single_result(x + y))
    BINARY(AddDouble, double_result(x + y))
    BINARY(SubtractInteger, integer_result(x - y))
    SINGLE_BINARY(SubtractSingle, fx - fy, single_result(x - y))
    BINARY(SubtractDouble, double_result(x - y))
    BINARY(MultiplyInteger, integer_result(x * y))
    SINGLE_BINARY(MultiplySingle, fx * fy, single_result(x * y))
    BINARY(MultiplyDouble, double_result(x * y))
    SINGLE_BINARY(DivideSingle, fx / fy, y == 0 ? (raise(err::division_by_zero), 0.0) : single_result(x / y))
    BINARY(DivideDouble, y == 0 ? (raise(err::division_by_zero), 0.0) : double_result(x / y))
    UNARY(NegateInteger, integer_result(-x))
    UNARY_KEPT(NegateSingle, single_result(-x))
    UNARY(NegateDouble, double_result(-x))
    BINARY(IntegerDivide, arith_idiv({x, Ty::Int}, {y, Ty::Int}).v)
    BINARY(Modulo, arith_mod({x, Ty::Int}, {y, Ty::Int}).v)
    CASE(IntegerDivideConstant) {
      const int x = int16_of(f[ip->b]);
      const int q = static_cast<int>(divide_by_constant(x, ip->d));
      SET(ip->a, (x < 0) != (ip->c < 0) ? -q : q);
      ++ip;
      NEXT;
    }
    CASE(ModuloConstant) {
      const int x = int16_of(f[ip->b]);
      const int r = static_cast<int>(unsigned_abs(x) - divide_by_constant(x, ip->d) * unsigned_abs(ip->c));
      SET(ip->a, x < 0 ? -r : r);
      ++ip;
      NEXT;
    }
    BINARY_KEPT(PowerSingle, arith_pow({x, Ty::Sng}, {y, Ty::Sng}).v)
    BINARY(PowerDouble, arith_pow({x, Ty::Dbl}, {y, Ty::Dbl}).v)
    CASE(AddConstantInteger) {
      const double r = f[ip->a] + f[ip->b];
      if (!(r >= -32768.0 && r <= 32767.0)) raise(err::overflow);
      f[ip->a] = r;
      ++ip;
      NEXT;
    }
    CASE(MultiplyAddSingle) {
      const double p = single_result(f[ip->c] * f[ip->d]);
      SET(ip->a, single_result(f[ip->b] + p));
      ++ip;
      NEXT;
    }
    CASE(MultiplyAddSingleFloat) {
      const float p = g[ip->c] * g[ip->d];
      const float s = g[ip->b] + p;
      if (within_single(p) && within_single(s)) [[likely]] {
        g[ip->a] = s;
        f[ip->a] = s;
      } else {
        const double q = single_result(f[ip->c] * f[ip->d]);
        SET(ip->a, single_result(f[ip->b] + q));
      }
      ++ip;
      NEXT;
    }
    BINARY_KEPT(FloorQuotient, y == 0 ? (raise(err::division_by_zero), 0.0) : std::floor(single_result(x / y)))
    BINARY_KEPT(RemainderSingle, y == 0 ? (raise(err::division_by_zero), 0.0)
                                   : single_result(x - single_result(std::floor(single_result(x / y)) * y)))
    CASE(AddConstantSingle) {
      f[ip->a] = counter_result(f[ip->a] + f[ip->b]);
      ++ip;
      NEXT;
    }
    CASE(AddConstantSingleFloat) {
      const double v = counter_result(f[ip->a] + f[ip->b]);
      f[ip->a] = v;
      g[ip->a] = static_cast<float>(v);
      ++ip;
      NEXT;
    }
    BINARY(Equal, truth_number(x == y))
    BINARY(NotEqual, truth_number(x != y))
    BINARY(Less, truth_number(x < y))
    BINARY(LessEqual, truth_number(x <= y))
    BINARY(Greater, truth_number(x > y))
    BINARY(GreaterEqual, truth_number(x >= y))
    CASE(StepTest) {
      const double i = f[ip->b], limit = f[ip->c], step = f[ip->d];
      f[ip->a] = truth_number(step >= 0 ? i <= limit : i >= limit);
      ++ip;
      NEXT;
    }
    UNARY(Not, logic_not({x, Ty::Int}).v)
    BINARY(And, static_cast<double>(int16_of(x) & int16_of(y)))
    BINARY(Or, static_cast<double>(int16_of(x) | int16_of(y)))
    BINARY(Xor, logic_xor({x, Ty::Int}, {y, Ty::Int}).v)
    BINARY(Eqv, logic_eqv({x, Ty::Int}, {y, Ty::Int}).v)
    BINARY(Imp, logic_imp({x, Ty::Int}, {y, Ty::Int}).v)
    UNARY(Floor, std::floor(x))
    UNARY(AbsoluteInteger, integer_result(std::fabs(x)))
    UNARY(Absolute, double_result(std::fabs(x)))
    CASE(Length) {
      f[ip->a] = static_cast<double>(strs_[ip->b].size());
      ++ip;
      NEXT;
    }
    CASE(Evaluate) {
      SET(ip->a, eval(ip->b).v);
      ++ip;
      NEXT;
    }
    // An element: a whole subscript in range at once; a fraction is rounded, and an
    // array not of the rank written (or not dimensioned yet) goes to the tree evaluator.
    CASE(LoadElement) {
      const NumArray& a = num_arrays_[ip->b];
      double s;
      std::int32_t k;
      if (whole_below(s = f[ip->c], a.extent1, k)) [[likely]]
        f[ip->a] = a.data[static_cast<std::size_t>(k)];
      else
        f[ip->a] = a.rank == 1 ? a.data[index_of(s, a.first)] : eval(rc.node_of[static_cast<std::size_t>(ip - code)]).v;
      ++ip;
      NEXT;
    }
    CASE(AddElementSingle) {
      const NumArray& a = num_arrays_[ip->b];
      double s, x;
      std::int32_t k;
      if (whole_below(s = f[ip->c], a.extent1, k)) [[likely]]
        x = a.data[static_cast<std::size_t>(k)];
      else
        x = a.rank == 1 ? a.data[index_of(s, a.first)] : eval(rc.node_of[static_cast<std::size_t>(ip - code)]).v;
      // an element of a single or integer array is finite too (or no number)
      SET(ip->a, counter_result(f[ip->a] + x));
      ++ip;
      NEXT;
    }
    // A subscript I+c: a whole sum in range is a single value as it stands; any other is
    // finished as the addition does it once the array is known to be of the rank written
    // (the tree evaluator's order: the array first, then each subscript in turn).
    CASE(LoadElementPlus) {
      const NumArray& a = num_arrays_[ip->b];
      const double s = f[ip->c] + f[ip->d];
      std::int32_t k;
      if (whole_below(s, a.extent1, k)) [[likely]]
        f[ip->a] = a.data[static_cast<std::size_t>(k)];
      else
        f[ip->a] = a.rank == 1 ? a.data[index_of(counter_result(s), a.first)]
                               : eval(rc.node_of[static_cast<std::size_t>(ip - code)]).v;
      ++ip;
      NEXT;
    }
#define SUBSCRIPT_SUM(slot, offset) ((offset) < 0 ? f[slot] : f[slot] + f[offset])
#define FINISHED(s, offset) ((offset) < 0 ? (s) : counter_result(s))
    CASE(LoadElement2Plus) {
      const NumArray& a = num_arrays_[ip->b];
      const double s = SUBSCRIPT_SUM(ip->c, ip->e), t = SUBSCRIPT_SUM(ip->d, ip->g);
      std::int32_t i, j;
      if (whole_below(s, a.rows2, i) && whole_below(t, a.cols2, j)) [[likely]] {
        f[ip->a] = a.data[static_cast<std::size_t>(i) * a.cols2 + static_cast<std::size_t>(j)];
      } else if (a.rank == 2) {
        const std::size_t r = index_of(FINISHED(s, ip->e), a.first);
        const std::size_t c = index_of(FINISHED(t, ip->g), a.second);
        f[ip->a] = a.data[r * a.cols2 + c];
      } else {
        f[ip->a] = eval(rc.node_of[static_cast<std::size_t>(ip - code)]).v;
      }
      ++ip;
      NEXT;
    }
    CASE(StoreElement2Plus) {
      NumArray& a = num_arrays_[ip->a];
      const double v = f[ip->d];
      const double s = SUBSCRIPT_SUM(ip->b, ip->e), t = SUBSCRIPT_SUM(ip->c, ip->g);
      std::int32_t i, j;
      if (whole_below(s, a.rows2, i) && whole_below(t, a.cols2, j)) [[likely]] {
        a.data[static_cast<std::size_t>(i) * a.cols2 + static_cast<std::size_t>(j)] = v;
      } else if (a.rank == 2) {
        const std::size_t r = index_of(FINISHED(s, ip->e), a.first);
        const std::size_t c = index_of(FINISHED(t, ip->g), a.second);
        a.data[r * a.cols2 + c] = v;
      } else {
        const LValue& lv = prog_->lvalues[rc.node_of[static_cast<std::size_t>(ip - code)]];
        num_element(lv.slot, lv.subs, lv.nsubs) = v;
      }
      ++ip;
      NEXT;
    }
    CASE(LoadElement2) {
      const NumArray& a = num_arrays_[ip->b];
      std::int32_t i, j;
      if (whole_below(f[ip->c], a.rows2, i) && whole_below(f[ip->d], a.cols2, j)) [[likely]] {
        f[ip->a] = a.data[static_cast<std::size_t>(i) * a.cols2 + static_cast<std::size_t>(j)];
      } else if (a.rank == 2) {
        const std::size_t r = index_of(f[ip->c], a.first);
        const std::size_t c = index_of(f[ip->d], a.second);
        f[ip->a] = a.data[r * a.cols2 + c];
      } else {
        f[ip->a] = eval(rc.node_of[static_cast<std::size_t>(ip - code)]).v;
      }
      ++ip;
      NEXT;
    }
    CASE(StoreElement) {
      NumArray& a = num_arrays_[ip->a];
      const double v = f[ip->c];
      double s;
      std::int32_t k;
      if (whole_below(s = f[ip->b], a.extent1, k)) [[likely]] {
        a.data[static_cast<std::size_t>(k)] = v;
      } else if (a.rank == 1) {
        a.data[index_of(s, a.first)] = v;
      } else {
        const LValue& lv = prog_->lvalues[rc.node_of[static_cast<std::size_t>(ip - code)]];
        num_element(lv.slot, lv.subs, lv.nsubs) = v;
      }
      ++ip;
      NEXT;
    }
    CASE(StoreElementPlus) {
      NumArray& a = num_arrays_[ip->a];
      const double v = f[ip->d];
      const double s = f[ip->b] + f[ip->c];
      std::int32_t k;
      if (whole_below(s, a.extent1, k)) [[likely]] {
        a.data[static_cast<std::size_t>(k)] = v;
      } else if (a.rank == 1) {
        a.data[index_of(counter_result(s), a.first)] = v;
      } else {
        const LValue& lv = prog_->lvalues[rc.node_of[static_cast<std::size_t>(ip - code)]];
        num_element(lv.slot, lv.subs, lv.nsubs) = v;
      }
      ++ip;
      NEXT;
    }
    CASE(StoreElement2) {
      NumArray& a = num_arrays_[ip->a];
      const double v = f[ip->d];
      std::int32_t i, j;
      if (whole_below(f[ip->b], a.rows2, i) && whole_below(f[ip->c], a.cols2, j)) [[likely]] {
        a.data[static_cast<std::size_t>(i) * a.cols2 + static_cast<std::size_t>(j)] = v;
      } else if (a.rank == 2) {
        const std::size_t r = index_of(f[ip->b], a.first);
        const std::size_t c = index_of(f[ip->c], a.second);
        a.data[r * a.cols2 + c] = v;
      } else {
        const LValue& lv = prog_->lvalues[rc.node_of[static_cast<std::size_t>(ip - code)]];
        num_element(lv.slot, lv.subs, lv.nsubs) = v;
      }
      ++ip;
      NEXT;
    }
    // An element of any rank, its subscripts variables or constants: each rounded and
    // checked in turn, as the tree evaluator does; an array not of the rank written (or
    // with no dimensions yet) goes to the tree evaluator.
    CASE(LoadElementN) {
      if (const double* e = element_n(num_arrays_[ip->b], rc.subscripts.data() + ip->c, ip->d, f)) f[ip->a] = *e;
      else f[ip->a] = eval(rc.node_of[static_cast<std::size_t>(ip - code)]).v;
      ++ip;
      NEXT;
    }
    CASE(StoreElementN) {
      const double v = f[ip->d];
      if (double* e = element_n(num_arrays_[ip->a], rc.subscripts.data() + ip->b, ip->c, f)) {
        *e = v;
      } else {
        const LValue& lv = prog_->lvalues[rc.node_of[static_cast<std::size_t>(ip - code)]];
        num_element(lv.slot, lv.subs, lv.nsubs) = v;
      }
      ++ip;
      NEXT;
    }
    CASE(Jump) {
      JUMP_TO;
      NEXT;
    }
    CASE(JumpBack) {
      JUMP_BACK_TO;
      NEXT;
    }
    BRANCH(IfZero, x == 0)
    BRANCH(IfNotZero, x != 0)
    BRANCH(IfEqual, x == y)
    BRANCH(IfNotEqual, x != y)
    BRANCH(IfLess, x < y)
    BRANCH(IfLessEqual, x <= y)
    BRANCH(IfGreater, x > y)
    BRANCH(IfGreaterEqual, x >= y)
    BRANCH(UnlessLess, !(x < y))
    BRANCH(UnlessLessEqual, !(x <= y))
    BRANCH(UnlessGreater, !(x > y))
    BRANCH(UnlessGreaterEqual, !(x >= y))
  // x := the element of numeric array slot at subscript, side the node of the comparison
  // that reads it (for an array not of one dimension)
#define READ_ELEMENT(x, slot, subscript, side)                                       \
  do {                                                                               \
    const NumArray& a_ = num_arrays_[slot];                                          \
    const double s_ = (subscript);                                                   \
    std::int32_t k_;                                                                 \
    if (whole_below(s_, a_.extent1, k_)) [[likely]]                                  \
      x = a_.data[static_cast<std::size_t>(k_)];                                     \
    else                                                                             \
      x = a_.rank == 1 ? a_.data[index_of(s_, a_.first)]                             \
                       : eval(nodes_[rc.node_of[static_cast<std::size_t>(ip - code)]].side).v; \
  } while (0)
#define ELEMENT_BRANCH(name, condition, second_slot, second_subscript) \
  CASE(name) {                                                        \
    double x, y;                                                      \
    READ_ELEMENT(x, ip->a, f[ip->b], a);                              \
    READ_ELEMENT(y, second_slot, second_subscript, b);                \
    if (condition) JUMP_TO;                                           \
    else ++ip;                                                        \
    NEXT;                                                             \
  }                                                                   \
  CASE(name##Back) {                                                  \
    double x, y;                                                      \
    READ_ELEMENT(x, ip->a, f[ip->b], a);                              \
    READ_ELEMENT(y, second_slot, second_subscript, b);                \
    if (condition) JUMP_BACK_TO;                                      \
    else ++ip;                                                        \
    NEXT;                                                             \
  }
    ELEMENT_BRANCH(IfLessElements, x < y, ip->c, f[ip->d])
    ELEMENT_BRANCH(IfGreaterElements, x > y, ip->c, f[ip->d])
    ELEMENT_BRANCH(UnlessLessElements, !(x < y), ip->c, f[ip->d])
    ELEMENT_BRANCH(UnlessGreaterElements, !(x > y), ip->c, f[ip->d])
    ELEMENT_BRANCH(IfLessElementsPlus, x < y, ip->a, counter_result(f[ip->c] + f[ip->d]))
    ELEMENT_BRANCH(IfGreaterElementsPlus, x > y, ip->a, counter_result(f[ip->c] + f[ip->d]))
    ELEMENT_BRANCH(UnlessLessElementsPlus, !(x < y), ip->a, counter_result(f[ip->c] + f[ip->d]))
    ELEMENT_BRANCH(UnlessGreaterElementsPlus, !(x > y), ip->a, counter_result(f[ip->c] + f[ip->d]))
  // A counter's step and test in four forms: whether the jump may go back (...Back), and
  // whether the counter's float is kept (...Float, where a single operation reads it).
#define STEP_FORM(label, keep, back, condition)                \
  CASE(label) {                                                \
    const double v = counter_result(f[ip->a] + f[ip->b]);     \
    f[ip->a] = v;                                              \
    if constexpr (keep) g[ip->a] = static_cast<float>(v);     \
    if (condition) {                                           \
      if constexpr (back) JUMP_BACK_TO;                        \
      else JUMP_TO;                                            \
    } else {                                                   \
      ip += 2;                                                 \
    }                                                          \
    NEXT;                                                      \
  }
#define STEP(name, condition)                    \
  STEP_FORM(name, false, false, condition)       \
  STEP_FORM(name##Back, false, true, condition)  \
  STEP_FORM(name##Float, true, false, condition) \
  STEP_FORM(name##FloatBack, true, true, condition)
    STEP(StepLessEqual, v <= f[ip->c])
    STEP(StepGreaterEqual, v >= f[ip->c])
    // the step, then the limit as the IF's first instruction: ip is that instruction while
    // the limit is computed, so that its error is the IF's
#define STEP_DIFFERENCE_FORM(label, keep, back, condition)      \
  CASE(label) {                                                 \
    const Instruction* const in = ip;                           \
    const double v = counter_result(f[in->a] + f[in->b]);      \
    f[in->a] = v;                                               \
    if constexpr (keep) g[in->a] = static_cast<float>(v);      \
    ++ip;                                                       \
    const double limit = single_result(f[in->c] - f[in->d]);   \
    if (condition) {                                            \
      if constexpr (back) TICK;                                 \
      ip = in->to;                                              \
    } else {                                                    \
      ip += 2;                                                  \
    }                                                           \
    NEXT;                                                       \
  }
#define STEP_DIFFERENCE(name, condition)                    \
  STEP_DIFFERENCE_FORM(name, false, false, condition)       \
  STEP_DIFFERENCE_FORM(name##Back, false, true, condition)  \
  STEP_DIFFERENCE_FORM(name##Float, true, false, condition) \
  STEP_DIFFERENCE_FORM(name##FloatBack, true, true, condition)
    STEP_DIFFERENCE(StepLessEqualDifference, v <= limit)
    STEP_DIFFERENCE(StepGreaterEqualDifference, v >= limit)
    CASE(Gosub) {
      // the return is the statement after the GOSUB, which is its statement's one instruction
      push_return(ip->b, ip + 1);
      JUMP_BACK_TO;
      NEXT;
    }
    CASE(Return) {
      ip = innermost_return().resume;
      pop_return();
      NEXT;
    }
    CASE(ForOpen) {
      const double v = f[ip->a], limit = f[ip->b], step = f[ip->c];
      close_loop_of(ip->a);
      if (step >= 0 ? v <= limit : v >= limit) {
        if (fors_.size() >= max_for_depth) raise(err::out_of_memory);
        const std::int32_t body = rc.statement_of[static_cast<std::size_t>(ip - code)] + 1;
        fors_.push_back({ip->a, static_cast<Ty>(ip->d), limit, step, body, code + rc.entry[static_cast<std::size_t>(body)],
                         gosubs_.top()});
        ++ip;
      } else {
        if (!ip->to) raise(err::for_without_next);
        JUMP_BACK_TO;  // past its NEXT: ahead, but a loop that never runs is a turn too
      }
      NEXT;
    }
    CASE(Next) {
      ForFrame& loop = loop_of_next(ip->a);
      const bool more = step_loop(loop);
      g[loop.slot] = static_cast<float>(f[loop.slot]);
      if (more) [[likely]] {
        TICK;
        ip = loop.resume;
      } else {
        fors_.pop_back();
        ++ip;
      }
      NEXT;
    }
    // NEXT of a variable, its type known: stepped as its type makes it
  // the innermost loop at once when it is the variable's, opened in this subroutine; any
  // other found as loop_of_next finds it
#define TYPED_NEXT(name, type, keep)                 \
  CASE(name) {                                       \
    ForFrame* top = fors_.empty() ? nullptr : &fors_.back(); \
    ForFrame& loop = top && top->slot == ip->a && top->owner == gosubs_.top() ? *top : loop_of_next(ip->a); \
    const double v = stepped<type>(f[ip->a] + loop.step); \
    f[ip->a] = v;                                    \
    if constexpr (keep) g[ip->a] = static_cast<float>(v); \
    if (within(loop, v)) [[likely]] {                \
      TICK;                                          \
      ip = loop.resume;                              \
    } else {                                         \
      fors_.pop_back();                              \
      ++ip;                                          \
    }                                                \
    NEXT;                                            \
  }
    TYPED_NEXT(NextInteger, Ty::Int, false)
    TYPED_NEXT(NextSingle, Ty::Sng, false)
    TYPED_NEXT(NextSingleFloat, Ty::Sng, true)
    TYPED_NEXT(NextDouble, Ty::Dbl, false)
    // ON k: a whole k in 1..c at once, by one truncation and one comparison; any other k
    // rounded and checked as the statement loop does (error 5 outside 0..255)
#define ON_JUMP(name, gosub)                                                              \
  CASE(name) {                                                                            \
    const double v = f[ip->a];                                                            \
    std::int32_t k = truncated(v);                                                        \
    if (!(static_cast<double>(k) == v && static_cast<std::uint32_t>(k) - 1u < static_cast<std::uint32_t>(ip->c) && \
          k <= 255)) [[unlikely]] {                                                       \
      k = on_choice(v);                                                                   \
      if (k < 1 || k > ip->c) {                                                           \
        ++ip;                                                                             \
        NEXT;                                                                             \
      }                                                                                   \
    }                                                                                     \
    const std::int32_t to = rc.on_entries[static_cast<std::size_t>(ip->b + k - 1)];      \
    if (to < 0) raise(err::undefined_line);                                               \
    if constexpr (gosub) push_return(rc.statement_of[static_cast<std::size_t>(ip - code)] + 1, ip + 1); \
    TICK;                                                                                 \
    ip = code + to;                                                                       \
    NEXT;                                                                                 \
  }
    ON_JUMP(OnGoto, false)
    ON_JUMP(OnGosub, true)
    CASE(CopyLoop) {
      const RegisterCode::CopyLoop& loop = rc.copy_loops[static_cast<std::size_t>(rc.node_of[static_cast<std::size_t>(ip - code)])];
      NumArray& to = num_arrays_[ip->a];
      const NumArray& from = num_arrays_[ip->b];
      if (to.bounds.size() == 1 && from.bounds.size() == 1 && loop.limit <= to.bounds[0] &&
          loop.limit <= from.bounds[0]) {
        // as the FOR does: a loop of the same variable open in this subroutine is closed,
        // with the loops inside it
        close_loop_of(ip->c);
        if (fors_.size() < max_for_depth) {  // else the FOR as written raises the error
          const auto first = static_cast<std::size_t>(loop.start);
          const auto count = static_cast<std::size_t>(loop.limit) - first + 1;
          std::memmove(to.data.data() + first, from.data.data() + first, count * sizeof(double));
          SET(ip->c, loop.limit + 1);  // where the loop leaves its variable
          if (counts_) [[unlikely]] counts_->met(FastPath::block_copy);
          JUMP_TO;
          NEXT;
        }
      }
      ++ip;
      NEXT;
    }
    CASE(RunStatement) {
      std::int32_t next = ip->a;
      budget_ = budget;
      const Exit e = step_statement(next);
      budget = budget_;
      if (e != Exit::stepped) return e;
      f = nums_.data();  // CLEAR may have made the variables again
      g = singles_.data();
      if (ip->b) take_singles_after(prog_->stmts[static_cast<std::size_t>(ip->a)]);
      ip = code + rc.entry[next];
      NEXT;
    }
    END_DISPATCH
  } catch (...) {
    // a statement of the statement loop has set the current one itself (READ sets the
    // line of its DATA), and counted in budget_
    if (ip->code != Code::RunStatement) {
      cur_ = rc.statement_of[static_cast<std::size_t>(ip - code)];
      budget_ = budget;
    }
    throw;
  }
#undef CASE
#undef NEXT
#undef DISPATCH
#undef END_DISPATCH
#undef TICK
#undef JUMP_TO
#undef JUMP_BACK_TO
#undef STEP
#undef STEP_DIFFERENCE
#undef READ_ELEMENT
#undef TYPED_NEXT
#undef SUBSCRIPT_SUM
#undef FINISHED
#undef ELEMENT_BRANCH
#undef BINARY
#undef UNARY
#undef BRANCH
  return Exit::ended;  // not reached
}

}  // namespace tola::tcode
