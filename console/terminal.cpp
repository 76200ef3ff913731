#include "console/terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <clocale>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "console/cp437.h"
#include "console/files.h"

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

// PC colour number -> curses colour number.
constexpr std::array<short, 8> curses_colour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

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
    keypad(stdscr, TRUE);
    set_escdelay(25);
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
    wtimeout(stdscr, timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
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

  Read read_key() {
    wint_t wch = 0;
    int r = wget_wch(stdscr, &wch);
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
    return {false, character_key(wch)};
  }

  static std::optional<Key> function_key(int k) {
    switch (k) {
      case KEY_UP: return extended_key(key::up);
      case KEY_DOWN: return extended_key(key::down);
      case KEY_LEFT: return extended_key(key::left);
      case KEY_RIGHT: return extended_key(key::right);
      case KEY_HOME: case KEY_A1: case KEY_FIND: return extended_key(key::home);
      case KEY_END: case KEY_C1: case KEY_SELECT: return extended_key(key::end);
      case KEY_PPAGE: case KEY_A3: return extended_key(key::page_up);
      case KEY_NPAGE: case KEY_C3: return extended_key(key::page_down);
      case KEY_IC: return extended_key(key::insert);
      case KEY_DC: return extended_key(key::del);
      case KEY_ENTER: return plain_key(key::enter);
      case KEY_BACKSPACE: return plain_key(key::backspace);
      case KEY_F(13): return extended_key(key::shift_f1);
      case KEY_F(14): return extended_key(key::shift_f2);
      case KEY_F(22): return extended_key(key::shift_f10);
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
    return std::nullopt;  // no such character in CP437
  }

  void setup_colours() {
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
      if (fg >= 8) attrs |= A_BOLD;
      if (bg != 0) attrs |= A_REVERSE;
    }
  }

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
      mvaddstr(0, 0, size_message(cols, rows).c_str());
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
