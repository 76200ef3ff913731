// PRINT, PRINT USING and WRITE: items to the screen or to a file, with the dialect's
// print zones of 14 columns, TAB and SPC, and the fields of a USING format.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tcode/errors.h"
#include "tcode/interpreter.h"

namespace tola::tcode {

namespace {

// Each statement builds a Sink that hides whether text goes to a channel or the console, and its
// destructor sends whatever is still gathered. do_print walks the items and asks the sink for the
// column before it places numbers, commas and TAB; with a USING format it hands over to
// print_using. That method takes fields from next_field one at a time, formats numbers with
// format_using_number and sends one finished string. do_write also builds its whole line first.
// The sink must have its console or channel set before any output.
constexpr int screen_width = 80;
constexpr int zone_width = 14;

// Where a statement's output goes: a channel, or the console. Plain text (no control
// character) is gathered in a buffer kept from statement to statement and handed on
// once: for the console when nothing in the program reads the cursor (POS, CSRLIN),
// the column then followed here as the screen moves it; for a file (not a device) up
// to the line end, the column counted from the line's start. Text with a control
// character goes on at once, and the column is taken back from where it went.
class Sink {
 public:
  // gather_console: nothing in the program reads the cursor
  Sink(std::string& buffer, Console& console, Channel* channel, bool gather_console)
      : buf_(buffer), console_(console), channel_(channel),
        gather_(channel ? !channel->is_device() : gather_console) {
    if (buf_.size() < 256) buf_.resize(256);
    if (gather_) sync();
  }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  ~Sink() {
    try {
      flush();  // when an error ends the statement: what it printed stays
    } catch (...) {
    }
  }

  bool gathers_for_file() const { return gather_ && channel_; }

  // The gathered text goes on; a failure to write it is the statement's.
  void flush() {
    if (len_ == 0) return;
    const std::size_t n = len_;
    len_ = 0;
    if (channel_) channel_->write(std::string_view(buf_.data(), n));
    else console_.write(std::string_view(buf_.data(), n));
  }

  // is_plain: s has no control character
  void out(std::string_view s, bool is_plain) {
    if (gather_ && is_plain) [[likely]] {
      append(s.data(), s.size());
      advance(s.size());
      return;
    }
    pass_on(s);
  }
  void out(std::string_view s) { out(s, !gather_ || plain(s)); }

  // Room for n plain bytes the caller writes, then commit(n); null when not gathering.
  char* reserve(std::size_t n) { return gather_ ? room(n) : nullptr; }
  void commit(std::size_t n) {
    len_ += n;
    advance(n);
  }

  void spaces(std::size_t n) {
    if (gather_) {
      std::memset(room(n), ' ', n);
      len_ += n;
      advance(n);
      return;
    }
    static constexpr char blanks[] = "                                                                ";
    constexpr std::size_t chunk = sizeof blanks - 1;
    for (; n > chunk; n -= chunk) out(std::string_view(blanks, chunk), true);
    if (n > 0) out(std::string_view(blanks, n), true);
  }

  void newline() {
    if (channel_) {
      flush();
      channel_->end_line();
      col_ = 1;
    } else if (gather_) {
      *room(1) = '\r';
      ++len_;
      col_ = 1;
      wrap_ = false;
    } else {
      console_.write("\r");
    }
  }

  int column() const {
    if (gather_) return col_;
    return channel_ ? channel_->column() : console_.screen().col();
  }
  bool limited() const { return channel_ == nullptr || channel_->is_device(); }

  // No byte below 32 in s, looked at eight bytes at a time.
  static bool plain(std::string_view s) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    const std::size_t n = s.size();
    if (n < 8) {
      for (char c : s)
        if (static_cast<unsigned char>(c) < 32) return false;
      return true;
    }
    std::uint64_t x;
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      std::memcpy(&x, s.data() + i, 8);
      if (((x - 32 * ones) & ~x & highs) != 0) return false;
    }
    std::memcpy(&x, s.data() + n - 8, 8);
    return ((x - 32 * ones) & ~x & highs) == 0;
  }

 private:
  // Text that is not gathered: what was gathered goes first.
  [[gnu::noinline]] void pass_on(std::string_view s) {
    flush();
    if (channel_) channel_->write(s);
    else console_.write(s);
    if (gather_) sync();
  }
  // Room for n more bytes at the end of the gathered text.
  char* room(std::size_t n) {
    if (len_ + n > buf_.size()) [[unlikely]] grow(n);
    return buf_.data() + len_;
  }
  [[gnu::noinline]] void grow(std::size_t n) { buf_.resize(std::max(buf_.size() * 2, len_ + n)); }
  void append(const char* p, std::size_t n) {
    char* d = room(n);
    // the usual item, up to 16 bytes, in two copies that may overlap
    if (n >= 8 && n <= 16) {
      std::uint64_t a, b;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + n - 8, 8);
      std::memcpy(d, &a, 8);
      std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
      std::uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      std::memcpy(d, &a, 4);
      std::memcpy(d + n - 4, &b, 4);
    } else if (n < 4) {
      for (std::size_t i = 0; i < n; ++i) d[i] = p[i];
    } else {
      std::memcpy(d, p, n);
    }
    len_ += n;
  }
  void sync() {
    if (channel_) {
      col_ = channel_->column();
      return;
    }
    col_ = console_.screen().col();
    wrap_ = console_.screen().wrap_pending();
  }
  // The column after n printed characters: on the screen, a character in column 80
  // leaves the next one for the next line.
  void advance(std::size_t n) {
    if (channel_) {
      col_ += static_cast<int>(n);
      return;
    }
    advance_column(col_, wrap_, n, screen_width, [this] {
      col_ = 1;
      wrap_ = false;
    });
  }

  std::string& buf_;
  std::size_t len_ = 0;
  Console& console_;
  Channel* channel_;
  bool gather_;
  int col_ = 1;
  bool wrap_ = false;
};

// An expression whose value reads nothing but itself: a constant or a scalar variable.
constexpr bool stands_alone(Op op) {
  return op == Op::ConstNum || op == Op::ConstStr || op == Op::VarNum || op == Op::VarStr;
}

// A number that PRINT shows as a whole number: its digits written here at once.
struct Whole {
  std::uint64_t value = 0;
  int digits = 0;  // 0: not such a number, print_number_into shows it
  bool negative = false;
  std::size_t size() const { return static_cast<std::size_t>(digits) + 2; }  // sign, digits, blank
};

Whole whole_number(Num n) {
  const double a = std::fabs(n.v);
  const double whole_limit = n.t == Ty::Int ? 32769 : n.t == Ty::Sng ? 1e7 : 1e15;
  Whole w;
  if (!(a < whole_limit)) return w;
  w.value = static_cast<std::uint64_t>(a);
  if (static_cast<double>(w.value) != a) return w;
  w.negative = n.v < 0;
  static constexpr std::uint64_t tens[] = {10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                           1000000000, 10000000000, 100000000000, 1000000000000,
                                           10000000000000, 100000000000000, 1000000000000000};
  w.digits = 1;
  while (w.digits <= 15 && w.value >= tens[w.digits - 1]) ++w.digits;
  return w;
}

// Writes w's text, w.size() bytes, at p.
void write_whole(char* p, const Whole& w) {
  static constexpr char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  p[0] = w.negative ? '-' : ' ';
  char* d = p + 1 + w.digits;
  *d = ' ';
  std::uint64_t u = w.value;
  while (u > 0xFFFFFFFFu) {
    const auto r = static_cast<unsigned>(u % 100);
    u /= 100;
    d -= 2;
    d[0] = pairs[2 * r];
    d[1] = pairs[2 * r + 1];
  }
  auto v = static_cast<std::uint32_t>(u);  // the usual number: in 32 bits
  while (v >= 100) {
    const std::uint32_t r = v % 100;
    v /= 100;
    d -= 2;
    d[0] = pairs[2 * r];
    d[1] = pairs[2 * r + 1];
  }
  u = v;
  if (u >= 10) {
    d -= 2;
    d[0] = pairs[2 * u];
    d[1] = pairs[2 * u + 1];
  } else {
    *--d = static_cast<char>('0' + u);
  }
}

// One field of a PRINT USING format.
struct UsingField {
  enum Kind { None, Number, First, Fixed, Whole } kind = None;
  std::string before;  // literal text before the field
  // digits counts positions before the point. decimals is -1 without a point and 0 for a point
  // with no # after it, which still prints the point.
  int digits = 0, decimals = -1;
  bool comma = false, plus_front = false, sign_back = false, minus_back = false;
  bool stars = false, dollar = false, exponent = false;
  int width = 0;  // string fields
};

// Reads the next field of fmt from position i (cycling is done by the caller).
UsingField next_field(const std::string& fmt, std::size_t& i, bool& found) {
  UsingField f;
  found = false;
  while (i < fmt.size()) {
    char c = fmt[i];
    char n = i + 1 < fmt.size() ? fmt[i + 1] : '\0';
    char n2 = i + 2 < fmt.size() ? fmt[i + 2] : '\0';
    // An underscore makes the next character literal; one at the very end of the format is itself
    // literal.
    if (c == '_' && i + 1 < fmt.size()) { f.before += n; i += 2; continue; }
    if (c == '!') { f.kind = UsingField::First; ++i; found = true; return f; }
    if (c == '&') { f.kind = UsingField::Whole; ++i; found = true; return f; }
    if (c == '\\') {
      std::size_t j = i + 1;
      while (j < fmt.size() && fmt[j] == ' ') ++j;
      if (j < fmt.size() && fmt[j] == '\\') {
        f.kind = UsingField::Fixed;
        // Both backslashes count, so two spaces between them give a width of 4. Without a closing
        // backslash the first one is plain text.
        f.width = static_cast<int>(j - i + 1);
        i = j + 1;
        found = true;
        return f;
      }
      f.before += c;
      ++i;
      continue;
    }
    bool starts_number = c == '#' || (c == '.' && n == '#') || (c == '*' && n == '*') || (c == '$' && n == '$') ||
                         (c == '+' && (n == '#' || n == '.' || (n == '*' && n2 == '*') || (n == '$' && n2 == '$')));
    if (!starts_number) { f.before += c; ++i; continue; }
    f.kind = UsingField::Number;
    found = true;
    if (c == '+') { f.plus_front = true; ++i; }
    if (i + 1 < fmt.size() && fmt[i] == '*' && fmt[i + 1] == '*') {
      f.stars = true;
      f.digits += 2;
      i += 2;
      if (i < fmt.size() && fmt[i] == '$') { f.dollar = true; ++i; }
    } else if (i + 1 < fmt.size() && fmt[i] == '$' && fmt[i + 1] == '$') {
      f.dollar = true;
      f.digits += 1;
      i += 2;
    }
    // A comma turns on grouping and also takes a position: "#,###" has 5, just enough for "1,234".
    while (i < fmt.size() && (fmt[i] == '#' || fmt[i] == ',')) {
      if (fmt[i] == ',') f.comma = true;
      ++f.digits;
      ++i;
    }
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      f.decimals = 0;
      while (i < fmt.size() && fmt[i] == '#') { ++f.decimals; ++i; }
    }
    // i is at most fmt.size() here, which compare accepts; a position beyond it would throw.
    if (fmt.compare(i, 4, "^^^^") == 0) { f.exponent = true; i += 4; }
    // After a leading plus, a trailing sign is not part of the field and becomes literal text for
    // the next call.
    if (!f.plus_front && i < fmt.size() && (fmt[i] == '+' || fmt[i] == '-')) {
      f.sign_back = fmt[i] == '+';
      f.minus_back = fmt[i] == '-';
      ++i;
    }
    return f;
  }
  return f;
}

// Formats the absolute value and adds the sign separately, then pads on the left to the field's
// width.
std::string format_using_number(const UsingField& f, double v) {
  bool negative = v < 0;
  double a = std::fabs(v);
  int decimals = std::max(f.decimals, 0);
  std::string body;
  if (f.exponent) {
    // Without an explicit sign in the format, one digit position is kept for a minus. "##.##^^^^"
    // thus has one leading digit, and 234.56 gives " 2.35E+02".
    int lead = std::max(f.digits - ((f.plus_front || f.sign_back || f.minus_back) ? 0 : 1), 1);
    // Zero gets exponent 0, since its logarithm is not finite.
    int e = a == 0 ? 0 : static_cast<int>(std::floor(std::log10(a))) - lead + 1;
    double m = a / std::pow(10.0, e);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, m);
    std::string ms = buf;
    // 9.999 with one leading digit and two decimals prints as "10.00", one character too long;
    // dividing by 10 and raising the exponent gives "1.00E+01".
    if (ms.size() > static_cast<std::size_t>(lead) + (decimals ? decimals + 1 : 0)) {  // rounding carried
      m /= 10;
      ++e;
      std::snprintf(buf, sizeof buf, "%.*f", decimals, m);
      ms = buf;
    }
    if (f.decimals == 0) ms += ".";
    if (ms.size() > 1 && ms[0] == '0' && lead > 0 && ms[1] == '.') ms.erase(0, 1);
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
    body = ms + eb;
  } else {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, a);
    std::string s = buf;
    std::string ip = s.substr(0, s.find('.'));
    std::string fp = s.find('.') == std::string::npos ? "" : s.substr(s.find('.'));
    // "%.0f" prints no point, so a format such as "##." gets it here: 7 becomes " 7.".
    if (f.decimals == 0) fp = ".";
    if (ip == "0" && f.digits > 0 && f.digits <= 1 + (f.comma ? 1 : 0) && f.decimals > 0) ip = "0";
    else if (ip == "0" && f.decimals > 0 && f.digits == 0) ip = "";
    if (f.comma) {
      std::string g;
      int count = 0;
      // Walks from the last digit to the first, so groups of three count from the right: 1234567
      // becomes 1,234,567.
      for (auto it = ip.rbegin(); it != ip.rend(); ++it) {
        if (count && count % 3 == 0) g.insert(g.begin(), ',');
        g.insert(g.begin(), *it);
        ++count;
      }
      ip = g;
    }
    body = ip + fp;
  }
  std::string sign;
  if (f.plus_front) sign = negative ? "-" : "+";
  else if (!f.sign_back && !f.minus_back && negative) sign = "-";
  std::string front = (f.dollar ? "$" : "");
  std::string text = sign + front + body;
  if (f.plus_front) text = sign + front + body;
  // A trailing sign is left out of the width; it is appended after the padding.
  int width = f.digits + (f.decimals >= 0 ? f.decimals + 1 : 0) + (f.plus_front ? 1 : 0) + (f.exponent ? 4 : 0);
  std::string back;
  if (f.sign_back) back = negative ? "-" : "+";
  if (f.minus_back) back = negative ? "-" : " ";
  // A number too wide is printed whole behind a percent sign, not cut: 123 in "##" gives "%123".
  // This return also keeps the subtraction below from going under zero.
  if (static_cast<int>(text.size()) > width) return "%" + text + back;
  std::string pad(static_cast<std::size_t>(width) - text.size(), f.stars ? '*' : ' ');
  return pad + text + back;
}

}  // namespace

// ---------------------------------------------------------------- PRINT

void Interpreter::do_print(const Stmt& s) {
  Channel* ch = nullptr;
  if (s.a >= 0) {
    ch = &channel(channel_number(s.a));
    if (ch->mode() == Channel::Mode::Input || ch->mode() == Channel::Mode::Random) raise(err::bad_file_mode);
  }
  if (s.b >= 0) {
    print_using(s, ch);
    return;
  }
  Sink sink(print_buffer_, console_, ch, !prog_->reads_cursor);
  const PrintItem* items = prog_->print_items.data() + s.c;
  bool keep_line = false;
  std::string tmp, slow;
  for (std::int32_t i = 0; i < s.d; ++i) {
    const PrintItem& it = items[i];
    keep_line = it.kind != PrintKind::Expr;
    switch (it.kind) {
      case PrintKind::Expr: {
        // a file's length (LOF) counts what the statement wrote before the item
        if (sink.gathers_for_file() && !stands_alone(nodes_[it.expr].op)) sink.flush();
        if (nodes_[it.expr].ty == Ty::Str) {
          sink.out(view_s(it.expr, tmp));
        } else {
          const Num v = eval(it.expr);
          const Whole w = whole_number(v);
          char buf[32];
          std::string_view t;
          if (w.digits) t = std::string_view(buf, w.size());
          else t = print_number_into(v, buf, slow);
          int col = sink.column();
          if (sink.limited() && col > 1 && col + static_cast<int>(t.size()) - 1 > screen_width) sink.newline();
          if (w.digits) {
            // straight into the gathered text, or through buf
            char* at = sink.reserve(w.size());
            write_whole(at ? at : buf, w);
            if (at) sink.commit(w.size());
            else sink.out(t, true);
          } else {
            sink.out(t, true);
          }
        }
        break;
      }
      case PrintKind::Comma: {
        int col = sink.column();
        int next = ((col - 1) / zone_width + 1) * zone_width + 1;
        if (sink.limited() && next > screen_width - zone_width + 1) {
          sink.newline();
        } else {
          sink.spaces(static_cast<std::size_t>(next - col));
        }
        break;
      }
      case PrintKind::Semicolon:
        break;
      case PrintKind::Tab: {
        if (sink.gathers_for_file() && !stands_alone(nodes_[it.expr].op)) sink.flush();
        double v = std::round(eval(it.expr).v);
        if (v < -32768 || v > 32767) raise(err::illegal_function_call);
        int n = static_cast<int>(v);
        if (sink.limited()) n = (n - 1) % screen_width + 1;
        if (n < 1) n = 1;
        int col = sink.column();
        if (col > n) {
          sink.newline();
          col = 1;
        }
        sink.spaces(static_cast<std::size_t>(n - col));
        break;
      }
      case PrintKind::Spc: {
        if (sink.gathers_for_file() && !stands_alone(nodes_[it.expr].op)) sink.flush();
        double v = std::round(eval(it.expr).v);
        if (v < -32768 || v > 32767) raise(err::illegal_function_call);
        int n = std::max(0, static_cast<int>(v));
        if (sink.limited()) n %= screen_width;
        sink.spaces(static_cast<std::size_t>(n));
        break;
      }
    }
  }
  if (!keep_line) sink.newline();
  sink.flush();
}

void Interpreter::print_using(const Stmt& s, Channel* ch) {
  Sink sink(print_buffer_, console_, ch, false);
  std::string fmt = eval_s(s.b);
  std::size_t fi = 0;
  bool any_field = false;
  const PrintItem* items = prog_->print_items.data() + s.c;
  bool keep_line = false;
  std::string out;
  for (std::int32_t i = 0; i < s.d; ++i) {
    const PrintItem& it = items[i];
    keep_line = it.kind != PrintKind::Expr;
    if (it.kind != PrintKind::Expr) continue;
    bool found = false;
    UsingField f = next_field(fmt, fi, found);
    if (!found) {
      if (!any_field) raise(err::illegal_function_call);
      out += f.before;
      fi = 0;
      f = next_field(fmt, fi, found);
    }
    any_field = true;
    out += f.before;
    bool is_string = nodes_[it.expr].ty == Ty::Str;
    if (f.kind == UsingField::Number) {
      if (is_string) raise(err::type_mismatch);
      out += format_using_number(f, eval(it.expr).v);
    } else {
      if (!is_string) raise(err::type_mismatch);
      std::string v = eval_s(it.expr);
      if (f.kind == UsingField::First) out += v.empty() ? std::string(" ") : v.substr(0, 1);
      else if (f.kind == UsingField::Whole) out += v;
      else {
        v.resize(static_cast<std::size_t>(f.width), ' ');
        out += v;
      }
    }
  }
  // literal text after the last field used, up to the next field
  if (any_field) {
    std::size_t save = fi;
    bool found = false;
    UsingField f = next_field(fmt, fi, found);
    out += f.before;
    (void)save;
  }
  sink.out(out);
  if (!keep_line) sink.newline();
  sink.flush();
}

void Interpreter::do_write(const Stmt& s) {
  Channel* ch = nullptr;
  if (s.a >= 0) {
    ch = &channel(channel_number(s.a));
    if (ch->mode() == Channel::Mode::Input || ch->mode() == Channel::Mode::Random) raise(err::bad_file_mode);
  }
  Sink sink(print_buffer_, console_, ch, false);
  std::string line;
  const PrintItem* items = prog_->print_items.data() + s.c;
  bool first = true;
  for (std::int32_t i = 0; i < s.d; ++i) {
    const PrintItem& it = items[i];
    if (it.kind != PrintKind::Expr) continue;
    if (!first) line += ',';
    first = false;
    if (nodes_[it.expr].ty == Ty::Str) line += "\"" + eval_s(it.expr) + "\"";
    else line += format_number_plain(eval(it.expr));
  }
  sink.out(line);
  sink.newline();
  sink.flush();
}

}  // namespace tola::tcode
