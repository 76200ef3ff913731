#include "console/terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <clocale>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "console/cp437.h"
#include "console/files.h"
#include "console/key_sequences.h"

// From <term.h>, which is not included: its capability macros (bell, lines, ...)
// would clash with ordinary names.
extern "C" char* tigetstr(const char* capability);

namespace tola {
namespace {

// The one terminal in full-screen mode, for the ways out that have no object at hand
// (atexit, fatal signals).
volatile std::sig_atomic_t terminal_active = 0;

void leave_full_screen() {
  if (terminal_active) {
    terminal_active = 0;
    endwin();
  }
}

extern "C" void on_fatal_signal(int sig) {
  if (terminal_active) {
    terminal_active = 0;
    endwin();
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

extern "C" void on_exit_restore() { leave_full_screen(); }

void (*terminal_lost_handler)() = nullptr;

// Whether the terminal's input has ended or failed (the window was closed, the line
// hung up): poll reports a hang-up or an error, or input is "ready" with nothing in it,
// which is the end of the input.
bool input_gone() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) < 0) return errno != EINTR;
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  if (!(p.revents & POLLIN)) return false;
  int waiting = 0;
  return ::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0;
}

// With no terminal left there is nobody to ask: restore what can be restored, let the
// program close its files, and end (a program that ignores SIGHUP would otherwise
// poll a dead terminal for ever).
[[noreturn]] void end_for_lost_terminal() {
  leave_full_screen();
  if (auto handler = terminal_lost_handler) {
    terminal_lost_handler = nullptr;
    handler();
  }
  std::exit(terminal_lost_status);
}

std::string unknown_terminal_message() {
  const char* name = std::getenv("TERM");
  return std::string("Il tipo di terminale \"") + (name ? name : "") +
         "\" non \xC3\xA8 conosciuto o non sa spostare il cursore.";
}

void install_ways_out() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(on_exit_restore);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction sa{};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    struct sigaction old{};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // started with it ignored (nohup): keep it so
    ::sigaction(sig, &sa, nullptr);
  }
}

std::string size_message(int cols, int rows) {
  return "Il terminale deve avere almeno 80 colonne e 25 righe (ora " + std::to_string(cols) + " x " +
         std::to_string(rows) + ").";
}

// The words of text in lines of at most width characters; empty when a word is longer.
std::vector<std::string> wrap_words(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    const std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty()) continue;
    if (static_cast<int>(word.size()) > width) return {};
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> size_message_lines(int cols, int rows) {
  for (const std::string& text : {size_message(cols, rows), std::string("80 x 25")}) {
    std::vector<std::string> lines = wrap_words(text, cols);
    if (!lines.empty()) return lines;
  }
  return {};
}

namespace {

// PC colour number -> curses colour number.
constexpr std::array<short, 8> curses_colour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// How light each PC colour 0-7 looks (black, blue, green, cyan, red, magenta, brown,
// white), by its luminance: the order of black < blue < red < magenta < green < cyan
// < brown < white.
constexpr std::array<int, 8> lightness = {0, 1, 4, 5, 2, 3, 6, 7};

class TerminalConsole : public Console {
 public:
  TerminalConsole() {
    setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
    setlocale(LC_NUMERIC, "C");  // numbers are written and read with a decimal point
    term_ = newterm(nullptr, stdout, stdin);
    if (!term_) throw std::runtime_error(unknown_terminal_message());
    set_term(term_);
    // A terminal that cannot place the cursor (TERM=dumb) would show only its last line.
    const char* cup = tigetstr("cup");
    if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
      endwin();
      delscreen(term_);
      term_ = nullptr;
      throw std::runtime_error(unknown_terminal_message());
    }
    terminal_active = 1;
    install_ways_out();
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // The keys' sequences are decoded here, not by ncurses, so that those of every
    // common terminal are known whatever TERM says.
    keypad(stdscr, FALSE);
    add_described_keys();
    leaveok(stdscr, FALSE);
    setup_colours();
    check_size();
  }

  ~TerminalConsole() override {
    leave_full_screen();
    if (term_) delscreen(term_);
  }

  bool interactive() const override { return true; }

  void flush() override {
    if (!terminal_active) return;
    Screen& s = screen();
    for (int bells = s.take_bells(); bells > 0; bells = 0) beep();
    if (too_small_) {
      s.clear_damage();
      return;
    }
    std::uint32_t damage = s.damage();
    if (!valid_) damage = (1u << screen_rows) - 1;
    bool drawn = false;
    for (int r = 1; r <= screen_rows; ++r) {
      if (!(damage & (1u << (r - 1)))) continue;
      drawn |= draw_row(r);
    }
    s.clear_damage();
    valid_ = true;
    bool visible = s.cursor_visible();
    if (visible != cursor_shown_) {
      curs_set(visible ? 1 : 0);
      cursor_shown_ = visible;
    }
    if (drawn || s.row() != cursor_row_ || s.col() != cursor_col_) {
      cursor_row_ = s.row();
      cursor_col_ = s.col();
      move(cursor_row_ - 1, cursor_col_ - 1);
      refresh();
    }
  }

  // A poll shows the screen at most every 20 ms: a loop that writes and polls after
  // every character (a listing that Esc can stop) would otherwise redraw per character.
  std::optional<Key> poll_key() override {
    auto now = std::chrono::steady_clock::now();
    if (now - last_poll_flush_ >= std::chrono::milliseconds(20)) {
      flush();
      last_poll_flush_ = now;
    }
    for (;;) {
      wtimeout(stdscr, 0);
      Read r = read_key();
      if (r.nothing) return std::nullopt;
      if (r.key) return r.key;
    }
  }

  std::optional<Key> wait_key_for(int timeout_ms) override {
    flush();
    for (;;) {
      wtimeout(stdscr, timeout_ms < 0 ? 0 : timeout_ms);
      Read r = read_key();
      if (r.nothing) return std::nullopt;
      if (r.key) return r.key;
      flush();  // a resize, or a key that has no PC code: keep waiting
    }
  }

  void suspend() override {
    if (!terminal_active) return;
    def_prog_mode();
    endwin();
  }

  void resume() override {
    if (!terminal_active) return;
    reset_prog_mode();
    clearok(curscr, TRUE);
    check_size();
    invalidate();
    flush();
  }

 private:
  std::chrono::steady_clock::time_point last_poll_flush_{};
  std::chrono::steady_clock::time_point last_gone_check_{};
  struct Read {
    bool nothing = false;      // no key within the timeout
    std::optional<Key> key;  // empty with !nothing: something that is no key
  };

  // One raw read: what an earlier look-ahead put back, else the next from ncurses.
  struct Raw {
    int r = ERR;
    wint_t wch = 0;
  };
  std::deque<Raw> put_back_;  // read ahead while looking for a key sequence
  Raw next_raw() {
    if (!put_back_.empty()) {
      Raw raw = put_back_.front();
      put_back_.pop_front();
      return raw;
    }
    Raw raw;
    raw.r = wget_wch(stdscr, &raw.wch);
    return raw;
  }

  // Keys arrive as the bytes the terminal sends; the sequences of every common terminal
  // are known (console/key_sequences.h) beside this terminal's own. The bytes of one
  // sequence arrive together, so after its first byte the rest is waited for briefly.
  // A description names no shifted function key (its kf13 is Shift+F1 on an xterm,
  // Shift+F3 on the Linux console), so those come from the table alone.
  static constexpr int sequence_gap_ms = 40;
  KeySequences sequences_;

  void add_described_keys() {
    static const std::array<std::pair<const char*, Key>, 27> described = {{
        {"kcuu1", extended_key(key::up)},       {"kcud1", extended_key(key::down)},
        {"kcub1", extended_key(key::left)},     {"kcuf1", extended_key(key::right)},
        {"khome", extended_key(key::home)},     {"ka1", extended_key(key::home)},
        {"kfnd", extended_key(key::home)},      {"kend", extended_key(key::end)},
        {"kc1", extended_key(key::end)},        {"kslt", extended_key(key::end)},
        {"kpp", extended_key(key::page_up)},    {"ka3", extended_key(key::page_up)},
        {"knp", extended_key(key::page_down)},  {"kc3", extended_key(key::page_down)},
        {"kich1", extended_key(key::insert)},   {"kdch1", extended_key(key::del)},
        {"kent", plain_key(key::enter)},        {"kf1", extended_key(key::fn(1))},
        {"kf2", extended_key(key::fn(2))},
        {"kf3", extended_key(key::fn(3))},      {"kf4", extended_key(key::fn(4))},
        {"kf5", extended_key(key::fn(5))},      {"kf6", extended_key(key::fn(6))},
        {"kf7", extended_key(key::fn(7))},      {"kf8", extended_key(key::fn(8))},
        {"kf9", extended_key(key::fn(9))},      {"kf10", extended_key(key::fn(10))},
    }};
    const auto take = [&](const char* name, Key k) {
      const char* seq = tigetstr(name);
      if (seq != nullptr && seq != reinterpret_cast<char*>(-1)) sequences_.add(seq, k);
    };
    for (const auto& [name, k] : described) take(name, k);
  }

  // The next raw read, waiting at most ms for it (what was put back comes at once).
  Raw next_raw_within(int ms) {
    if (put_back_.empty()) wtimeout(stdscr, ms);
    return next_raw();
  }

  void put_back_bytes(std::string_view bytes) {
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it)
      put_back_.push_front(Raw{OK, static_cast<wint_t>(static_cast<unsigned char>(*it))});
  }

  // A key sequence that begins with first: the key it stands for, nothing for a
  // sequence without a key (dropped whole), or the first byte as a character when it
  // begins none.
  Read sequence_from(int first) {
    std::string pending(1, static_cast<char>(first));
    KeySequences::Result m = sequences_.match(pending);
    while (m.match == KeySequences::Match::partial) {
      const Raw raw = next_raw_within(sequence_gap_ms);
      if (raw.r == OK && raw.wch < 0x80) {
        pending += static_cast<char>(raw.wch);
        m = sequences_.match(pending);
        continue;
      }
      if (raw.r != ERR) put_back_.push_front(raw);  // not part of it: read afresh
      m = sequences_.match(pending, true);
    }
    if (m.match == KeySequences::Match::none) {
      put_back_bytes(std::string_view(pending).substr(1));
      return {false, character_key(static_cast<wint_t>(first))};
    }
    put_back_bytes(std::string_view(pending).substr(m.length));
    if (m.match == KeySequences::Match::key) return {false, m.key};
    return {};
  }

  Read read_key() {
    const Raw raw = next_raw();
    const int r = raw.r;
    wint_t wch = raw.wch;
    if (r == ERR) {
      // Nothing read. Whether the terminal is still there is asked at most every
      // 50 ms, so a loop that polls after every character costs no extra calls.
      const auto now = std::chrono::steady_clock::now();
      if (now - last_gone_check_ >= std::chrono::milliseconds(50)) {
        last_gone_check_ = now;
        if (input_gone()) end_for_lost_terminal();
      }
      return {true, std::nullopt};
    }
    if (r == KEY_CODE_YES) {
      if (wch == KEY_RESIZE) {
        check_size();
        return {};
      }
      if (too_small_) return {};
      return {false, function_key(static_cast<int>(wch))};
    }
    if (too_small_) return {};  // nothing to see: typing is ignored until it fits again
    if (wch < 0x80 && sequences_.may_begin(static_cast<int>(wch))) return sequence_from(static_cast<int>(wch));
    if (wch >= 0x80 && !unicode_to_cp437(static_cast<char32_t>(wch))) {
      // No PC code: its substitute (A' for À, ? for €) is typed instead, key by key.
      const std::string_view sub = pc_substitute(static_cast<char32_t>(wch));
      for (std::size_t i = sub.size(); i-- > 1;) put_back_.push_front({OK, static_cast<wint_t>(sub[i])});
      wch = static_cast<wint_t>(sub[0]);
    }
    return {false, character_key(wch)};
  }

  // The codes ncurses itself may still deliver (a key it decoded, KEY_ENTER).
  static std::optional<Key> function_key(int k) {
    switch (k) {
      case KEY_UP: return extended_key(key::up);
      case KEY_DOWN: return extended_key(key::down);
      case KEY_LEFT: return extended_key(key::left);
      case KEY_RIGHT: return extended_key(key::right);
      case KEY_HOME: return extended_key(key::home);
      case KEY_END: return extended_key(key::end);
      case KEY_PPAGE: return extended_key(key::page_up);
      case KEY_NPAGE: return extended_key(key::page_down);
      case KEY_IC: return extended_key(key::insert);
      case KEY_DC: return extended_key(key::del);
      case KEY_ENTER: return plain_key(key::enter);
      case KEY_BACKSPACE: return plain_key(key::backspace);
      default:
        if (k >= KEY_F(1) && k <= KEY_F(10)) return extended_key(key::fn(k - KEY_F(0)));
        return std::nullopt;
    }
  }

  static std::optional<Key> character_key(wint_t wch) {
    if (wch == '\n' || wch == '\r') return plain_key(key::enter);
    if (wch == 127 || wch == 8) return plain_key(key::backspace);
    if (wch < 0x80) return plain_key(static_cast<int>(wch));
    if (auto c = unicode_to_cp437(static_cast<char32_t>(wch))) return plain_key(*c);
    return std::nullopt;
  }

  void setup_colours() {
    offered_ = termattrs();
    if (!has_colors()) return;
    start_color();
    sixteen_ = COLORS >= 16 && COLOR_PAIRS > 16 * 8;
    const int foregrounds = sixteen_ ? 16 : 8;
    if (COLOR_PAIRS <= foregrounds * 8) {
      // Too few pairs for every combination: pair 0 becomes white on black and
      // black on black takes its slot.
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      pair_base_ = 0;
    }
    if (COLOR_PAIRS < foregrounds * 8) return;  // cannot be done: monochrome rendering
    colours_ = true;
    for (int fg = 0; fg < foregrounds; ++fg)
      for (int bg = 0; bg < 8; ++bg) {
        int pair = pair_number(fg, bg);
        if (pair == 0) continue;
        short f = curses_colour[fg & 7];
        if (fg >= 8) f = static_cast<short>(f + 8);
        init_pair(static_cast<short>(pair), f, curses_colour[bg]);
      }
  }

  int pair_number(int fg, int bg) const {
    int index = fg * 8 + bg;
    if (pair_base_ == 1) return index + 1;
    if (index == 7 * 8) return 0;
    if (index == 0) return 7 * 8;
    return index;
  }

  void cell_rendition(unsigned char attr, attr_t& attrs, short& pair) const {
    int fg = attr & 15, bg = (attr >> 4) & 7;
    attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
    pair = 0;
    if (colours_) {
      if (!sixteen_ && fg >= 8) {
        attrs |= A_BOLD;
        fg &= 7;
      }
      pair = static_cast<short>(pair_number(fg, bg));
    } else {
      attrs |= monochrome_rendition(fg, bg);
    }
  }

  // Without colours a cell shows how light its colours are, as a monochrome screen
  // does: a background lighter than the text is reverse video, a bright text is bold.
  // So black on white (every highlight) stands out from light text on a dark or
  // coloured ground (the menus). Where the terminal lacks reverse video, standout or
  // underline takes its place; where it lacks bold, underline.
  attr_t monochrome_rendition(int fg, int bg) const {
    attr_t attrs = A_NORMAL;
    if (lightness[static_cast<std::size_t>(bg & 7)] > lightness[static_cast<std::size_t>(fg & 7)])
      attrs |= offered(A_REVERSE) ? A_REVERSE : offered(A_STANDOUT) ? A_STANDOUT : A_UNDERLINE;
    if (fg >= 8) attrs |= offered(A_BOLD) ? A_BOLD : A_UNDERLINE;
    return attrs;
  }

  bool offered(attr_t a) const { return (offered_ & a) != 0; }

  // Draws the cells of row r that differ from what the terminal shows, in runs.
  bool draw_row(int r) {
    const Screen& s = screen();
    bool drawn = false;
    int c = 1;
    while (c <= screen_cols) {
      Cell cell = s.cell(r, c);
      Cell& old = shown_[(r - 1) * screen_cols + (c - 1)];
      if (valid_ && cell == old) {
        ++c;
        continue;
      }
      int start = c;
      std::array<cchar_t, screen_cols> run{};
      int n = 0;
      while (c <= screen_cols) {
        Cell now = s.cell(r, c);
        Cell& was = shown_[(r - 1) * screen_cols + (c - 1)];
        if (valid_ && now == was) break;
        attr_t attrs;
        short pair;
        cell_rendition(now.attr, attrs, pair);
        wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(now.ch)), 0};
        setcchar(&run[n++], text, attrs, pair, nullptr);
        was = now;
        ++c;
      }
      mvadd_wchnstr(r - 1, start - 1, run.data(), n);
      drawn = true;
    }
    return drawn;
  }

  void invalidate() {
    valid_ = false;
    cursor_row_ = cursor_col_ = -1;
  }

  void check_size() {
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    bool small = rows < screen_rows || cols < screen_cols;
    if (small) {
      too_small_ = true;
      erase();
      curs_set(0);
      cursor_shown_ = false;
      const std::vector<std::string> lines = size_message_lines(cols, rows);
      for (int i = 0; i < static_cast<int>(lines.size()) && i < rows; ++i) mvaddstr(i, 0, lines[static_cast<std::size_t>(i)].c_str());
      refresh();
      invalidate();
      return;
    }
    if (too_small_) {
      too_small_ = false;
      erase();
    }
    clearok(curscr, TRUE);
    invalidate();
  }

  SCREEN* term_ = nullptr;
  std::array<Cell, screen_rows * screen_cols> shown_{};
  bool valid_ = false;
  bool too_small_ = false;
  bool colours_ = false;
  bool sixteen_ = false;
  attr_t offered_ = A_NORMAL;  // the video attributes the terminal has
  int pair_base_ = 1;
  bool cursor_shown_ = true;
  int cursor_row_ = -1, cursor_col_ = -1;
};

}  // namespace

void on_terminal_lost(void (*handler)()) { terminal_lost_handler = handler; }

std::unique_ptr<Console> make_terminal_console() {
  ignore_file_size_signal();
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    throw std::runtime_error("Questo programma va usato in un terminale: l'ingresso e l'uscita non lo sono.");
  if (terminal_active) throw std::logic_error("terminal console already active");
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 &&
      (ws.ws_col < screen_cols || ws.ws_row < screen_rows))
    throw std::runtime_error(size_message(ws.ws_col, ws.ws_row));
  return std::make_unique<TerminalConsole>();
}

void end_terminal() { leave_full_screen(); }

}  // namespace tola
