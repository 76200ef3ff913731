// The statements of the interpreter that read input (INPUT, LINE INPUT, READ), work on
// whole arrays (DIM, ERASE, SWAP), files and channels (OPEN, CLOSE, FIELD, LSET, PUT,
// GET, KILL, NAME), the screen (CLS, LOCATE, COLOR, BEEP), and CHAIN.
#include <algorithm>
#include <cmath>

#include "console/confinement.h"
#include "console/failure.h"
#include "console/files.h"
#include "tcode/arith.h"
#include "tcode/errors.h"
#include "tcode/interpreter.h"
#include "tcode/loader.h"

namespace tola::tcode {

namespace {

// Letters in upper case: ASCII only, which is all that device names and modes are
// compared with.
char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string s) {
  for (char& c : s) c = upper_ascii(c);
  return s;
}

}  // namespace

int Interpreter::channel_number(std::int32_t expr) {
  const double n = operand(expr).v;
  if (n >= 1 && n <= 255 && n == static_cast<int>(n)) return static_cast<int>(n);  // #1: no rounding
  double v = std::round(n);
  if (v < 1 || v > 255) raise(err::bad_file_number);
  return static_cast<int>(v);
}

// The reference points to the object owned by channels_ and is good only until that entry is
// closed or replaced.
Channel& Interpreter::channel(int number) {
  auto it = channels_.find(number);
  if (it == channels_.end()) raise(err::bad_file_number);
  return *it->second;
}

// ---------------------------------------------------------------- INPUT

// While the program waits on the console its files are on disk, so a hang-up or kill
// during the wait loses nothing; a stop that came during the wait ends the run after it.
class Interpreter::ConsoleWait {
 public:
  explicit ConsoleWait(Interpreter& in) {
    in.flush_files();
    waiting_for_console = 1;
    if (stop_signal || time_up) {  // it came during the flush: the run ends here
      waiting_for_console = 0;
      check_stop();
    }
  }
  ~ConsoleWait() { waiting_for_console = 0; }
  ConsoleWait(const ConsoleWait&) = delete;
  ConsoleWait& operator=(const ConsoleWait&) = delete;
  static void check() { check_stop(); }
};

// Waits up to timeout_ms for a key. A stop that arrives meanwhile discards the key and throws
// Stopped.
std::optional<Key> Interpreter::console_key(int timeout_ms) {
  std::optional<Key> k;
  {
    ConsoleWait wait(*this);
    k = console_.wait_key_for(timeout_ms);
  }
  ConsoleWait::check();
  return k;
}

std::string Interpreter::console_line() {
  console_.flush();
  Console::LineInput input;
  {
    ConsoleWait wait(*this);
    input = console_.input_line(255);
  }
  ConsoleWait::check();
  // Ctrl+C in the line stops the program as it does while it runs
  if (input.interrupted) throw Break{};
  std::string& line = input.text;
  if (options_.echo_input && !console_.interactive()) {
    // to the output only: the screen has the line already, its cursor stays as it is
    Screen& screen = console_.screen();
    const int row = screen.row(), col = screen.col();
    console_.write(line);
    console_.write("\r");
    screen.locate(row, col);
  }
  return line;
}

namespace {

// Splits an INPUT answer into items; nullopt when a quoted item is malformed.
std::optional<std::vector<std::pair<std::string, bool>>> split_answer(const std::string& line) {
  // Each item is paired with whether it was quoted, as do_input refuses quoted text for a number.
  // An empty line gives one empty item, and a trailing comma adds another: "a," gives "a" and "".
  std::vector<std::pair<std::string, bool>> items;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i < line.size() && line[i] == '"') {
      std::size_t e = line.find('"', i + 1);
      // A missing closing quote is accepted: the item then runs to the end of the line.
      if (e == std::string::npos) e = line.size();
      items.push_back({line.substr(i + 1, e - i - 1), true});
      i = e + 1;
      while (i < line.size() && line[i] == ' ') ++i;
      // Only blanks may stand between a closing quote and the next comma, so "a"b makes the whole
      // answer malformed.
      if (i < line.size() && line[i] != ',') return std::nullopt;
    } else {
      std::size_t e = line.find(',', i);
      if (e == std::string::npos) e = line.size();
      std::string item = line.substr(i, e - i);
      while (!item.empty() && item.back() == ' ') item.pop_back();
      items.push_back({item, false});
      i = e;
    }
    if (i >= line.size()) break;
    ++i;
  }
  return items;
}

}  // namespace

void Interpreter::do_input(const Stmt& s) {
  const LValue* lvs = prog_->lvalues.data() + s.c;
  if (s.a >= 0) {
    Channel& ch = channel(channel_number(s.a));
    if (ch.mode() != Channel::Mode::Input) raise(err::bad_file_mode);
    for (std::int32_t i = 0; i < s.d; ++i) {
      const LValue& lv = lvs[i];
      // the item is a view of the channel's line: stored before anything else reads
      const std::string_view item = ch.read_item(lv.is_string);
      if (!lv.is_string) {
        auto p = parse_number(item);
        store(lv, p ? p->value : make_int(0));
      } else if (lv.is_array) {
        store(lv, std::string(item));  // its subscripts may read the channel
      } else {
        store_str(lv.slot, item);  // into the variable's own buffer, which it keeps
      }
    }
    return;
  }
  for (;;) {
    if (s.b >= 0) console_.write(prog_->strings[s.b]);
    if (!(s.flag & 2)) console_.write("? ");
    std::string line = console_line();
    auto items = split_answer(line);
    bool ok = items && static_cast<std::int32_t>(items->size()) == s.d;
    std::vector<Num> values(static_cast<std::size_t>(s.d));
    if (ok) {
      for (std::int32_t i = 0; i < s.d && ok; ++i) {
        const auto& [text, quoted] = (*items)[i];
        if (lvs[i].is_string) continue;
        if (quoted) { ok = false; break; }
        if (text.empty() || text.find_first_not_of(' ') == std::string::npos) { values[i] = make_int(0); continue; }
        try {
          auto p = parse_number(text);
          if (!p || text.find_first_not_of(' ', p->length) != std::string::npos) ok = false;
          else values[i] = p->value;
          if (ok && lvs[i].ty == Ty::Int) to_int16(values[i].v);
        } catch (const Failure&) {
          ok = false;
        }
      }
    }
    if (!ok) {
      console_.write_line("?Ripetere dall'inizio");
      continue;
    }
    for (std::int32_t i = 0; i < s.d; ++i) {
      if (lvs[i].is_string) store(lvs[i], (*items)[i].first);
      else store(lvs[i], values[i]);
    }
    return;
  }
}

void Interpreter::do_line_input(const Stmt& s) {
  const LValue& lv = prog_->lvalues[s.c];
  if (s.a >= 0) {
    Channel& ch = channel(channel_number(s.a));
    if (ch.mode() != Channel::Mode::Input) raise(err::bad_file_mode);
    const std::string_view line = ch.read_line();
    if (!lv.is_string) raise(err::type_mismatch);
    if (lv.is_array) store(lv, std::string(line));  // its subscripts may read the channel
    else store_str(lv.slot, line);
    return;
  }
  if (s.b >= 0) console_.write(prog_->strings[s.b]);
  store(lv, console_line());
}

// ---------------------------------------------------------------- DATA

void Interpreter::do_read(const Stmt& s) {
  const LValue* lvs = prog_->lvalues.data() + s.c;
  for (std::int32_t i = 0; i < s.d; ++i) {
    if (data_ptr_ >= prog_->data.size()) raise(err::out_of_data);
    // The pointer moves on before the item is examined, so an item that fails to convert still
    // counts as read.
    const DataItem& item = prog_->data[data_ptr_++];
    if (lvs[i].is_string) {
      store(lvs[i], item.text);
      continue;
    }
    Num v = make_int(0);
    // An empty unquoted item reads as 0 for a number. A quoted item, even an empty one, goes on to
    // the test below and fails there, because p is left unset.
    if (!item.text.empty() || item.quoted) {
      std::optional<ParsedNumber> p;
      try {
        if (!item.quoted) p = parse_number(item.text);
      } catch (const Failure&) {
      }
      if (!p || item.text.find_first_not_of(' ', p->length) != std::string::npos) {
        // the fault is reported in the DATA line
        cur_ = std::max<std::int32_t>(prog_->find_line(item.line), 0);
        raise(err::syntax);
      }
      v = p->value;
    }
    store(lvs[i], v);
  }
}

// ---------------------------------------------------------------- arrays

void Interpreter::do_dim(const Stmt& s) {
  const LValue* lvs = prog_->lvalues.data() + s.c;
  for (std::int32_t i = 0; i < s.d; ++i) {
    const LValue& lv = lvs[i];
    std::vector<std::int32_t> bounds;
    std::uint64_t count = 1;  // 64 bits: a product of bounds never wraps, in a 32-bit build either
    for (std::int32_t k = 0; k < lv.nsubs; ++k) {
      double v = std::round(eval(args_[lv.subs + k]).v);
      if (!(v >= 0 && v <= 32767)) raise(err::subscript_out_of_range);
      bounds.push_back(static_cast<std::int32_t>(v));
      count *= static_cast<std::uint64_t>(v) + 1;
      if (count > max_memory_budget) raise(err::out_of_memory);
    }
    const bool defined = lv.is_string ? !str_arrays_[lv.slot].bounds.empty() : !num_arrays_[lv.slot].bounds.empty();
    if (defined) raise(err::duplicate_definition);
    claim_array(count, lv.is_string);
    if (lv.is_string) str_arrays_[lv.slot].make(std::move(bounds), static_cast<std::size_t>(count));
    else num_arrays_[lv.slot].make(std::move(bounds), static_cast<std::size_t>(count));
    count_arrays();
  }
}

void Interpreter::do_erase(const Stmt& s) {
  for (std::int32_t i = 0; i < s.d; ++i) {
    std::int32_t id = args_[s.c + i];
    if (id & 1) {
      if (str_arrays_[id / 2].bounds.empty()) raise(err::illegal_function_call);
      str_arrays_[id / 2] = StrArray{};
    } else {
      if (num_arrays_[id / 2].bounds.empty()) raise(err::illegal_function_call);
      num_arrays_[id / 2] = NumArray{};
    }
    count_arrays();
  }
}

void Interpreter::do_swap(const Stmt& s) {
  const LValue& x = prog_->lvalues[s.a];
  const LValue& y = prog_->lvalues[s.b];
  if (x.is_string) {
    if (!y.is_string) raise(err::type_mismatch);
    const bool bound = (!x.is_array && fielded_[x.slot]) || (!y.is_array && fielded_[y.slot]);
    if (!bound) {
      // the two values change places whole: nothing is made, so nothing can fail halfway
      Text& a = x.is_array ? str_element(x.slot, x.subs, x.nsubs) : strs_[x.slot];
      Text& b = y.is_array ? str_element(y.slot, y.subs, y.nsubs) : strs_[y.slot];
      std::swap(a, b);
      return;
    }
    std::string a(str_view(x)), b(str_view(y));
    store(x, b);
    store(y, a);
    return;
  }
  if (x.ty != y.ty) raise(err::type_mismatch);
  double& a = x.is_array ? num_element(x.slot, x.subs, x.nsubs) : nums_[x.slot];
  double& b = y.is_array ? num_element(y.slot, y.subs, y.nsubs) : nums_[y.slot];
  std::swap(a, b);
}

// ---------------------------------------------------------------- files

void Interpreter::do_open(const Stmt& s) {
  char mode = static_cast<char>(s.flag);
  if (s.a >= 0) {
    std::string tmp;
    const std::string_view m = view_s(s.a, tmp);
    if (m.empty()) raise(err::bad_file_mode);
    mode = upper_ascii(m[0]);
  }
  Channel::Mode cm;
  switch (mode) {
    case 'I': cm = Channel::Mode::Input; break;
    case 'O': cm = Channel::Mode::Output; break;
    case 'A': cm = Channel::Mode::Append; break;
    case 'R': cm = Channel::Mode::Random; break;
    default: raise(err::bad_file_mode);
  }
  int number = channel_number(s.b);
  std::string name = eval_s(s.c);
  if (!options_.confine_root.empty()) {
    const std::string u = upper(name);
    // the screen is no file; the printer is outside like any other place
    if (u == "LPT1:" || u == "LPT1") raise(err::path_access_error);
    if (u != "SCRN:") check_reach(name);
  }
  int reclen = 128;
  if (s.d >= 0) {
    double r = std::round(eval(s.d).v);
    if (r < 1 || r > 32767) raise(err::illegal_function_call);
    reclen = static_cast<int>(r);
  }
  if (channels_.count(number)) raise(err::file_already_open);
  if (static_cast<int>(channels_.size()) >= options_.max_files) raise(err::too_many_files);
  // a file open on another channel (reading it twice is allowed); the name is
  // looked up on the disk only when some file is open
  std::string path;
  for (auto& [n, ch] : channels_) {
    if (ch->is_device()) continue;
    if (path.empty()) path = resolve_name(name);
    if (ch->path() == path && (cm != Channel::Mode::Input || ch->mode() != Channel::Mode::Input))
      raise(err::file_already_open);
  }
  channels_[number] = std::make_unique<Channel>(
      console_, cm, name, reclen, options_.confine_root.empty() ? RecordFile::Reach::any : RecordFile::Reach::plain_files);
}

// No string variable is part of a record buffer any more.
void Interpreter::clear_fields() {
  for (auto& [n, binds] : fields_)
    for (auto& b : binds) fielded_[b.slot] = 0;
  fields_.clear();
}

void Interpreter::flush_files() {
  for (auto& [n, ch] : channels_) ch->flush();
}

void Interpreter::close_all() {
  clear_fields();
  // The table is emptied before the channels are closed, so an exception from close leaves no
  // half-closed channel in it. The clear is needed because a moved-from map need not be empty.
  auto chans = std::move(channels_);
  channels_.clear();
  for (auto& [n, ch] : chans) ch->close();
}

void Interpreter::do_close(const Stmt& s) {
  auto close_one = [&](int n) {
    auto it = channels_.find(n);
    // Closing a channel that is not open does nothing.
    if (it == channels_.end()) return;
    auto f = fields_.find(n);
    if (f != fields_.end()) {
      for (auto& b : f->second) fielded_[b.slot] = 0;
      fields_.erase(f);
    }
    auto ch = std::move(it->second);
    channels_.erase(it);
    ch->close();
  };
  // CLOSE without channel numbers closes them all.
  if (s.d == 0) {
    close_all();
    return;
  }
  for (std::int32_t i = 0; i < s.d; ++i) close_one(channel_number(args_[s.c + i]));
}

// Lays string variables over the record buffer from its start: FIELD 1, 20 AS N$, 10 AS A$ gives
// N$ bytes 0 to 19 and A$ bytes 20 to 29. All widths are checked before the first variable is
// bound, so an overflow changes no binding. A further FIELD on the same channel adds to its
// bindings, again from offset 0.
void Interpreter::do_field(const Stmt& s) {
  int number = channel_number(s.a);
  Channel& ch = channel(number);
  if (ch.mode() != Channel::Mode::Random) raise(err::bad_file_mode);
  std::size_t offset = 0;
  std::vector<FieldBinding> binds;
  for (std::int32_t i = 0; i < s.d; ++i) {
    double w = std::round(eval(args_[s.c + 2 * i]).v);
    if (w < 0 || w > 32767) raise(err::illegal_function_call);
    const LValue& lv = prog_->lvalues[args_[s.c + 2 * i + 1]];
    if (lv.is_array) raise(err::illegal_function_call);
    std::size_t width = static_cast<std::size_t>(w);
    if (offset + width > static_cast<std::size_t>(ch.record_length())) raise(err::field_overflow);
    binds.push_back({lv.slot, offset, width});
    offset += width;
  }
  for (const FieldBinding& b : binds) {
    // An earlier binding of the variable goes first, as do_lset acts on the first one it finds for
    // a slot.
    if (fielded_[b.slot]) unbind(b.slot);
    // The variable holds a copy of its part of the buffer, not a view of it; do_get and do_lset
    // must therefore keep the two in step.
    strs_[b.slot] = std::string_view(ch.buffer()).substr(b.offset, b.width);
    fielded_[b.slot] = 1;
    fields_[number].push_back(b);
  }
}

void Interpreter::do_lset(const Stmt& s, bool right) {
  const LValue& lv = prog_->lvalues[s.a];
  std::string v = eval_s(s.b);
  auto fit = [&](std::size_t width) {
    std::string r = v.substr(0, std::min(v.size(), width));
    if (right) r.insert(0, width - r.size(), ' ');
    else r.append(width - r.size(), ' ');
    return r;
  };
  if (!lv.is_array && fielded_[lv.slot]) {
    for (auto& [n, binds] : fields_) {
      for (const FieldBinding& b : binds) {
        if (b.slot != lv.slot) continue;
        std::string r = fit(b.width);
        channel(n).buffer().replace(b.offset, b.width, r);
        strs_[lv.slot] = r;
        return;
      }
    }
  }
  if (lv.is_array) {
    Text& t = str_element(lv.slot, lv.subs, lv.nsubs);
    t = fit(t.size());
  } else {
    strs_[lv.slot] = fit(strs_[lv.slot].size());
  }
}

// The record of PUT and GET: expr, or 0 (the next one) when it is not written (-1).
long Interpreter::record_number(std::int32_t expr) {
  if (expr < 0) return 0;
  double r = std::round(eval(expr).v);
  // A written 0 is refused, which keeps 0 free to mean that no record was given.
  if (r < 1 || r > 16777215) raise(err::bad_record_number);
  return static_cast<long>(r);
}

void Interpreter::do_put(const Stmt& s) {
  Channel& ch = channel(channel_number(s.a));
  ch.put(record_number(s.b));
}

void Interpreter::do_get(const Stmt& s) {
  int number = channel_number(s.a);
  Channel& ch = channel(number);
  ch.get(record_number(s.b));
  // The bound variables are copies, so each is reloaded from the new record.
  auto f = fields_.find(number);
  if (f != fields_.end())
    for (const FieldBinding& b : f->second) strs_[b.slot] = std::string_view(ch.buffer()).substr(b.offset, b.width);
}

void Interpreter::check_reach(const std::string& name, bool pattern) const {
  if (options_.confine_root.empty()) return;
  if (pattern && name.find_first_of("*?") != std::string::npos) raise(err::path_access_error);
  if (!stays_inside(options_.confine_root, name)) raise(err::path_access_error);
}

void Interpreter::do_kill(const Stmt& s) {
  std::string name = eval_s(s.a);
  check_reach(name, true);
  for (auto& [n, ch] : channels_)
    if (!ch->is_device() && ch->path() == resolve_name(name)) raise(err::file_already_open);
  delete_files(name);
}

void Interpreter::do_name(const Stmt& s) {
  std::string from = eval_s(s.a), to = eval_s(s.b);
  check_reach(from);
  check_reach(to);
  // an open file keeps its name until it is closed (one opened "O" takes it then)
  for (auto& [n, ch] : channels_)
    if (!ch->is_device() && (ch->path() == resolve_name(from) || ch->path() == resolve_name(to)))
      raise(err::file_already_open);
  rename_file(resolve_name(from), to);
}

// ---------------------------------------------------------------- screen

void Interpreter::do_cls() { console_.screen().clear(); }

void Interpreter::do_beep() { console_.bell(); }

void Interpreter::do_locate(const Stmt& s) {
  Screen& sc = console_.screen();
  int row = sc.row(), col = sc.col();
  // An argument left out, whether skipped with a comma or missing at the end, gives -1 and keeps
  // the present setting: LOCATE ,10 changes the column only.
  auto arg = [&](int k) -> std::int32_t { return k < s.d ? args_[s.c + k] : -1; };
  if (arg(0) >= 0) {
    double r = std::round(eval(arg(0)).v);
    if (r < 1 || r > screen_rows) raise(err::illegal_function_call);
    row = static_cast<int>(r);
  }
  if (arg(1) >= 0) {
    double c = std::round(eval(arg(1)).v);
    if (c < 1 || c > screen_cols) raise(err::illegal_function_call);
    col = static_cast<int>(c);
  }
  if (arg(2) >= 0) {
    double v = std::round(eval(arg(2)).v);
    if (v < 0 || v > 1) raise(err::illegal_function_call);
    sc.show_cursor(v != 0);
  }
  for (int k = 3; k < s.d; ++k)
    if (arg(k) >= 0) eval(arg(k));  // cursor shape: accepted, not shown
  // The cursor moves last, so a bad argument leaves it where it was.
  sc.locate(row, col);
}

void Interpreter::do_color(const Stmt& s) {
  Screen& sc = console_.screen();
  unsigned char attr = sc.attribute();
  // Rebuilds the COLOR numbers from the attribute byte, bit 7 standing for the 16 in the
  // foreground: 0x9E gives foreground 14 + 16 = 30 and background 1. Arguments left out keep these
  // values.
  int fg = (attr & 15) | ((attr & 0x80) ? 16 : 0);
  int bg = (attr >> 4) & 7;
  auto arg = [&](int k) -> std::int32_t { return k < s.d ? args_[s.c + k] : -1; };
  if (arg(0) >= 0) {
    double v = std::round(eval(arg(0)).v);
    if (v < 0 || v > 31) raise(err::illegal_function_call);
    fg = static_cast<int>(v);
  }
  if (arg(1) >= 0) {
    double v = std::round(eval(arg(1)).v);
    if (v < 0 || v > 15) raise(err::illegal_function_call);
    // Backgrounds 8 to 15 fold onto 0 to 7, as the attribute has three bits for them.
    bg = static_cast<int>(v) & 7;
  }
  if (arg(2) >= 0) {
    double v = std::round(eval(arg(2)).v);
    if (v < 0 || v > 15) raise(err::illegal_function_call);  // border: no border on a terminal
  }
  sc.set_colour(fg, bg);
}

// ---------------------------------------------------------------- CHAIN

// CHAIN: the program of another file replaces this one, which goes on from its start.
Interpreter::Exit Interpreter::do_chain(const Stmt& s) {
  std::string name = eval_s(s.a);
  if (name.empty()) raise(err::bad_file_name);
  std::string path = resolve_name(name);
  if (!file_exists(path)) {
    std::size_t slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.find('.') == std::string::npos) path = resolve_name(name + ".BAS");
  }
  check_reach(path);
  // confined, a program file with other names may be one outside
  if (!options_.confine_root.empty() && !no_file_or_plain_one(path)) raise(err::path_access_error);
  if (file_size_or_zero(path) > data_memory.budget) raise(err::out_of_memory);
  std::unique_ptr<Program> next;
  try {
    next = load_program_file(path, prog_->paths);  // the chained program runs the same way
  } catch (const NotTCode&) {
    raise(err::direct_statement_in_file);
  }
  // files stay open; variables, functions and stacks start afresh
  clear_fields();
  install(std::move(next));
  chained_file_ = path;
  if (options_.hook) options_.hook->program_changed(path);
  return Exit::chained;
}

}  // namespace tola::tcode
