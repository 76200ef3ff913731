// The built-in functions at run time (their table is builtins.cpp), and RANDOMIZE, the
// statement that seeds RND.
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "tcode/arith.h"
#include "tcode/errors.h"
#include "tcode/interpreter.h"

namespace tola::tcode {

namespace {

[[noreturn]] void bad() { raise(err::illegal_function_call); }

// A result in the precision of the argument (single for integers).
Num same_precision(double r, Ty t) { return finish(r, t == Ty::Dbl ? Ty::Dbl : Ty::Sng); }


// The digits come from the value taken as 16 unsigned bits, so negative numbers appear in two's
// complement: -1 becomes 65535, which is FFFF in base 16 and 177777 in base 8.
std::string base_text(int v, int base) {
  unsigned u = static_cast<std::uint16_t>(v);
  // The loop below makes no digit for zero, so zero needs its own text.
  if (u == 0) return "0";
  std::string s;
  const char* digits = "0123456789ABCDEF";
  while (u) {
    s.insert(s.begin(), digits[u % static_cast<unsigned>(base)]);
    u /= static_cast<unsigned>(base);
  }
  return s;
}

// The string holds the value's bytes in the machine's own order, zero bytes included; value_of
// reads them back the same way.
template <typename T>
std::string bytes_of(T v) {
  std::string s(sizeof v, '\0');
  std::memcpy(s.data(), &v, sizeof v);
  return s;
}

// Uses the first sizeof(T) bytes and ignores any beyond them; a shorter string is an illegal
// function call. The copy through memcpy avoids reading the string's buffer as a misaligned T.
template <typename T>
T value_of(const std::string& s) {
  if (s.size() < sizeof(T)) bad();
  T v;
  std::memcpy(&v, s.data(), sizeof v);
  return v;
}

}  // namespace

// One key as text: one character for a plain key, two for an extended one. Keys queued in keys_ go
// before the console's. An empty result is possible only with wait false, so a caller that waits
// gets at least one character each time.
std::string Interpreter::read_key_text(bool wait) {
  Key k;
  if (!keys_.empty()) {
    k = keys_.front();
    keys_.pop_front();
  } else if (!wait) {
    auto p = console_.poll_key();
    if (!p) return "";
    k = *p;
  } else {
    console_.flush();
    for (;;) {
      auto p = console_key(500);  // the end of a stream is failure 62
      if (p) { k = *p; break; }
    }
  }
  // Code 3 breaks the program only at an interactive console, and also when it was queued or is
  // read without waiting; from other input it is returned as an ordinary character.
  if (!k.extended && k.code == 3 && console_.interactive()) throw Break{};
  // The leading zero byte marks an extended key. It is built with a count because the literal "\0"
  // would convert to an empty string.
  if (k.extended) return std::string(1, '\0') + static_cast<char>(k.code);
  return std::string(1, static_cast<char>(k.code));
}

Num Interpreter::builtin(const Node& nd) {
  const std::int32_t* a = args_ + nd.a;
  switch (nd.fn) {
    case Fn::Abs: { Num x = eval(a[0]); return finish(std::fabs(x.v), x.t); }
    case Fn::Atn: { Num x = eval(a[0]); return same_precision(std::atan(x.v), x.t); }
    case Fn::Cos: { Num x = eval(a[0]); return same_precision(std::cos(x.v), x.t); }
    case Fn::Sin: { Num x = eval(a[0]); return same_precision(std::sin(x.v), x.t); }
    case Fn::Tan: { Num x = eval(a[0]); return same_precision(std::tan(x.v), x.t); }
    case Fn::Exp: { Num x = eval(a[0]); return same_precision(std::exp(x.v), x.t); }
    case Fn::Log: {
      Num x = eval(a[0]);
      if (x.v <= 0) bad();
      return same_precision(std::log(x.v), x.t);
    }
    case Fn::Sqr: {
      Num x = eval(a[0]);
      if (x.v < 0) bad();
      return same_precision(std::sqrt(x.v), x.t);
    }
    // INT and FIX differ below zero: -2.5 gives -3 here and -2 with FIX. Both keep the argument's
    // type.
    case Fn::Int: { Num x = eval(a[0]); return {std::floor(x.v), x.t}; }
    case Fn::Fix: { Num x = eval(a[0]); return {std::trunc(x.v), x.t}; }
    case Fn::Sgn: { Num x = eval(a[0]); return make_int(x.v > 0 ? 1 : x.v < 0 ? -1 : 0); }
    // Without an argument, or with a positive one whose size is ignored, the sequence advances.
    // Zero repeats the last number. A negative argument reseeds first, so the same one gives the
    // same number each time.
    case Fn::Rnd: {
      if (nd.b == 0) return make_sng(next_random());
      double x = eval(a[0]).v;
      if (x == 0) return make_sng(rnd_last_);
      if (x < 0) {
        std::uint64_t bits;
        float f = static_cast<float>(x);
        std::uint32_t fb;
        std::memcpy(&fb, &f, sizeof fb);
        bits = fb;
        // The shift brings the float's top byte, sign and high exponent bits, into the 24 bits
        // kept. For -1 the bits are BF800000 and the seed is 3F8000 (hex).
        rnd_seed_ = static_cast<std::uint32_t>((bits ^ (bits >> 8)) & 0xFFFFFFu);
      }
      return make_sng(next_random());
    }
    case Fn::Cint: return make_int(to_int16(eval(a[0]).v));
    case Fn::Csng: return finish(eval(a[0]).v, Ty::Sng);
    case Fn::Cdbl: return make_dbl(eval(a[0]).v);
    case Fn::Len: {
      std::string tmp;
      return make_int(static_cast<double>(view_s(a[0], tmp).size()));
    }
    case Fn::Asc: {
      std::string tmp;
      std::string_view s = view_s(a[0], tmp);
      if (s.empty()) bad();
      // Through unsigned char, so that bytes above 127 give 128 to 255 and not negative numbers.
      return make_int(static_cast<unsigned char>(s[0]));
    }
    case Fn::Val: {
      std::string tmp;
      return val(view_s(a[0], tmp));
    }
    case Fn::Instr: {
      int start = 1;
      int k = 0;
      if (nd.b == 3) {
        start = count_argument(eval(a[0]).v, 1, 32767);
        k = 1;
      }
      // Two temporaries, because both views must stay valid together through the search.
      std::string ts, tt;
      std::string_view s = view_s(a[k], ts);
      std::string_view t = view_s(a[k + 1], tt);
      // Tested before the empty pattern, so searching an empty string gives 0 even for an empty
      // pattern. Otherwise positions count from 1: from start 3, "A" in "ABCABC" is found at index
      // 3 and returned as 4.
      if (start > static_cast<int>(s.size())) return make_int(0);
      if (t.empty()) return make_int(start);
      std::size_t p = s.find(t, static_cast<std::size_t>(start - 1));
      return make_int(p == std::string_view::npos ? 0 : static_cast<double>(p + 1));
    }
    case Fn::Peek: {
      double v = std::round(eval(a[0]).v);
      if (v < -32768 || v > 65535) bad();
      // Addresses may be written signed or unsigned: -1 and 65535 name the same one.
      return make_int(peek(static_cast<long>(v < 0 ? v + 65536 : v)));
    }
    case Fn::Eof: {
      Channel& ch = channel(channel_number(a[0]));
      return truth_value(ch.eof());
    }
    case Fn::Lof: return make_sng(static_cast<double>(channel(channel_number(a[0])).length()));
    case Fn::Loc: return make_sng(static_cast<double>(channel(channel_number(a[0])).location()));
    case Fn::Timer: {
      auto now = std::chrono::system_clock::now();
      std::time_t t = std::chrono::system_clock::to_time_t(now);
      std::tm tm{};
      localtime_r(&t, &tm);
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
      return make_sng(tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + ms / 1000.0);
    }
    case Fn::Err: return make_int(err_);
    case Fn::Erl: return make_sng(erl_);
    case Fn::Fre: {
      if (nodes_[a[0]].ty == Ty::Str) eval_s(a[0]);
      else eval(a[0]);
      // what is left of the budget that arrays and strings share
      return make_sng(static_cast<double>(data_memory.left()));
    }
    case Fn::Pos: eval(a[0]); return make_int(console_.screen().col());
    case Fn::Csrlin: return make_int(console_.screen().row());
    case Fn::Cvi: return make_int(value_of<std::int16_t>(eval_s(a[0])));
    case Fn::Cvs: {
      float f = value_of<float>(eval_s(a[0]));
      // Any four bytes can arrive here, including patterns for infinity or NaN, which are refused
      // before they become a number of the program.
      if (!std::isfinite(f)) raise(err::overflow);
      return make_sng(f);
    }
    case Fn::Cvd: {
      double d = value_of<double>(eval_s(a[0]));
      if (!std::isfinite(d)) raise(err::overflow);
      return make_dbl(d);
    }
    default: raise(err::type_mismatch);
  }
}

std::string Interpreter::builtin_s(const Node& nd) {
  const std::int32_t* a = args_ + nd.a;
  switch (nd.fn) {
    case Fn::Chr: return std::string(1, static_cast<char>(count_argument(eval(a[0]).v, 0, 255)));
    case Fn::Str: return format_number(eval(a[0]));
    case Fn::Left: case Fn::Right: case Fn::Mid: {
      std::string tmp;
      // The view may point into tmp, so it is copied before tmp goes away.
      return std::string(part_view(nd, tmp));
    }
    case Fn::Space: return std::string(static_cast<std::size_t>(count_argument(eval(a[0]).v, 0, 32767)), ' ');
    case Fn::String: {
      int n = count_argument(eval(a[0]).v, 0, 32767);
      char c;
      // The fill is the first character of a string or a character code: both "AB" and 65 fill
      // with A. An empty string is an error even when the count is 0.
      if (nodes_[a[1]].ty == Ty::Str) {
        std::string t = eval_s(a[1]);
        if (t.empty()) bad();
        c = t[0];
      } else {
        c = static_cast<char>(count_argument(eval(a[1]).v, 0, 255));
      }
      return std::string(static_cast<std::size_t>(n), c);
    }
    case Fn::Hex: return base_text(to_int16(eval(a[0]).v), 16);
    case Fn::Oct: return base_text(to_int16(eval(a[0]).v), 8);
    case Fn::Input: {
      int n = count_argument(eval(a[0]).v, 1, 32767);
      std::string out;
      if (nd.b == 2) {
        Channel& ch = channel(channel_number(a[1]));
        if (ch.mode() != Channel::Mode::Input) raise(err::bad_file_mode);
        for (int i = 0; i < n; ++i) {
          int c = ch.read_char();
          // Reaching the end early is an error; the characters already read are not returned.
          if (c < 0) raise(err::input_past_end);
          out += static_cast<char>(c);
        }
        return out;
      }
      while (static_cast<int>(out.size()) < n) out += read_key_text(true);
      // An extended key adds two characters, so the text can be one longer than n; the excess is
      // cut.
      return out.substr(0, static_cast<std::size_t>(n));
    }
    case Fn::Inkey: return read_key_text(false);
    case Fn::Date: return console_.clock().date;
    case Fn::Time: return console_.clock().time;
    case Fn::Mki: return bytes_of<std::int16_t>(to_int16(eval(a[0]).v));
    case Fn::Mks: {
      double v = eval(a[0]).v;
      // Checked before the cast, since converting a double outside float's range is undefined.
      if (std::fabs(v) > FLT_MAX) raise(err::overflow);
      return bytes_of<float>(static_cast<float>(v));
    }
    case Fn::Mkd: return bytes_of<double>(eval(a[0]).v);
    default: raise(err::type_mismatch);
  }
}

// ---------------------------------------------------------------- random numbers

double Interpreter::next_random() {
  // A linear congruential step modulo 2^24. The 24-bit seed fits a float exactly, so the quotient
  // is at least 0 and never rounds up to 1; seed 0 steps to 12820163, about 0.764.
  rnd_seed_ = (rnd_seed_ * 16598013u + 12820163u) & 0xFFFFFFu;
  rnd_last_ = static_cast<float>(rnd_seed_ / 16777216.0);
  return rnd_last_;
}

void Interpreter::do_randomize(const Stmt& s) {
  double seed;
  // A negative s.a means no seed expression, and the user is asked until a number in range is
  // typed. A seed from an expression has no range check here.
  if (s.a >= 0) {
    seed = eval(s.a).v;
  } else {
    for (;;) {
      console_.write("Seme dei numeri casuali (da -32768 a 32767)? ");
      std::string line = console_line();
      auto p = parse_number(line);
      if (p && p->value.v >= -32768 && p->value.v <= 32767) {
        seed = p->value.v;
        break;
      }
      console_.write_line("?Ripetere dall'inizio");
    }
  }
  std::uint64_t bits;
  double sd = seed;
  std::memcpy(&bits, &sd, sizeof bits);
  // Folds all 64 bits into 24. Small whole numbers have zeros in their low bits, so those alone
  // would give them all one seed; 1 gets 3FF0 (hex) from its top bits. rnd_last_ is untouched, so
  // RND(0) still repeats the earlier number.
  rnd_seed_ = static_cast<std::uint32_t>((bits ^ (bits >> 24) ^ (bits >> 48)) & 0xFFFFFFu);
}

}  // namespace tola::tcode
