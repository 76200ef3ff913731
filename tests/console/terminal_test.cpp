#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "console/terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>

using namespace tola;

namespace {

// Reads what the pty master has until `want` appears or a second passes.
std::string read_until(int master, const std::string& want, std::string& seen) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (seen.find(want) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
  }
  return seen;
}

// Runs body in a child whose terminal is a pseudo-terminal of cols x rows; the parent
// gets the master side and a pipe on which the child reports.
struct PtyChild {
  int master = -1;
  int report = -1;
  pid_t pid = -1;

  template <typename Body>
  PtyChild(int cols, int rows, Body body, const char* term = "xterm") {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    int slave = -1;
    int fds[2];
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0 || ::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(master);
      ::close(fds[0]);
      ::setsid();
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::setenv("TERM", term, 1);
      int status = body(fds[1]);
      ::_exit(status);
    }
    ::close(slave);
    ::close(fds[1]);
    report = fds[0];
  }
  ~PtyChild() {
    if (master >= 0) ::close(master);
    if (report >= 0) ::close(report);
  }
  std::string reported() {
    std::string s;
    char buf[512];
    ssize_t n;
    while ((n = ::read(report, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    return s;
  }
  int wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
};

void say(int fd, const std::string& s) {
  ssize_t ignored = ::write(fd, s.data(), s.size());
  (void)ignored;
}

}  // namespace

TEST(Terminal, RefusesWhenNotATerminal) {
  if (::isatty(0) && ::isatty(1)) GTEST_SKIP() << "running in a terminal";
  EXPECT_THROW(make_terminal_console(), std::runtime_error);
}

TEST(Terminal, RefusesASmallTerminalInItalian) {
  PtyChild child(70, 20, [](int out) {
    try {
      auto con = make_terminal_console();
      say(out, "started");
    } catch (const std::runtime_error& e) {
      say(out, e.what());
    }
    return 0;
  });
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(child.reported(), "Il terminale deve avere almeno 80 colonne e 25 righe (ora 70 x 20).");
  child.wait();
}

// The too-small message breaks only between words, at every width.
TEST(Terminal, TooSmallMessageKeepsWordsWhole) {
  auto words_of = [](const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
  };
  for (int cols = 1; cols < 80; ++cols) {
    SCOPED_TRACE(cols);
    const auto lines = size_message_lines(cols, 20);
    std::string joined;
    for (const std::string& l : lines) {
      EXPECT_LE(static_cast<int>(l.size()), cols);
      EXPECT_FALSE(l.empty());
      joined += l + " ";
    }
    const std::string expected = "Il terminale deve avere almeno 80 colonne e 25 righe (ora " + std::to_string(cols) + " x 20).";
    if (cols >= 9) EXPECT_EQ(words_of(joined), words_of(expected));
    else if (cols >= 2) EXPECT_EQ(words_of(joined), (std::vector<std::string>{"80", "x", "25"}));
    else EXPECT_TRUE(lines.empty());
  }
  EXPECT_EQ(size_message_lines(40, 10), (std::vector<std::string>{"Il terminale deve avere almeno 80", "colonne e 25 righe (ora 40 x 10)."}));
}

TEST(Terminal, DrawsCp437AndDecodesPcKeys) {
  PtyChild child(80, 25, [](int out) {
    auto con = make_terminal_console();
    con->screen().locate(2, 3);
    con->write("Citt\x85 \xC9\xCD\xBB");
    con->flush();
    say(out, "ready|");
    for (int i = 0; i < 19; ++i) {
      Key k = con->wait_key();
      say(out, (k.extended ? "x" : "") + std::to_string(k.code) + " ");
    }
    return 0;
  });
  ASSERT_GT(child.pid, 0);
  std::string seen;
  read_until(child.master, "\xE2\x95\x97", seen);  // the "╗" has been drawn
  EXPECT_NE(seen.find("Citt\xC3\xA0 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"), std::string::npos);
  const char* keys[] = {"\x1bOA", "\x1bOH", "\x1bOF", "\x1b[5~", "\x1b[6~", "\x1b[2~", "\x1bOP",
                        "\x1b[21~", "\x1b[1;2P", "\x1b[1;2Q", "\x1b[21;2~", "\r", "\x7f",
                        "\xC3\xA8", "\xE2\x82\xAC" "a", "\xC3\x99", "\x1b"};
  for (const char* k : keys) {
    say(child.master, k);
    ::usleep(60000);  // apart, so that Esc alone is Esc
  }
  EXPECT_EQ(child.reported(), "ready|x72 x71 x79 x73 x81 x82 x59 x68 x84 x85 x93 13 8 138 63 97 85 39 27 ");
  int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Raw mode: Ctrl+S, Ctrl+Q, Ctrl+Z and Ctrl+C are keys, not flow or job control; and
// under TERM=vt100 the keys of an xterm arrive all the same, an unknown sequence
// (Shift+F5) is dropped whole.
TEST(Terminal, ControlKeysReachTheProgramAndForeignSequencesAreDecoded) {
  PtyChild child(
      80, 25,
      [](int out) {
        auto con = make_terminal_console();
        con->flush();
        say(out, "ready|");
        for (int i = 0; i < 7; ++i) {
          Key k = con->wait_key();
          say(out, (k.extended ? "x" : "") + std::to_string(k.code) + " ");
        }
        return 0;
      },
      "vt100");
  ASSERT_GT(child.pid, 0);
  std::string seen;
  read_until(child.master, "", seen);  // the screen is being set up
  ::usleep(100000);
  const char* keys[] = {"", "", "", "", "[15~", "[15;2~", "[[A", "z"};
  for (const char* k : keys) {
    say(child.master, k);
    ::usleep(60000);
  }
  EXPECT_EQ(child.reported(), "ready|19 17 26 3 x63 x59 122 ");
  int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// On a terminal without colours the highlights (black on white: the current menu
// entry, the chooser's name) differ from the menu and bar colours around them.
TEST(Terminal, HighlightsStandOutWithoutColours) {
  for (const char* term : {"vt100", "xterm-mono"}) {
    SCOPED_TRACE(term);
    PtyChild child(80, 25, [](int out) {
      auto con = make_terminal_console();
      // menu (white on blue), bar (bright white on blue), highlight, selected title
      const unsigned char attrs[] = {0x17, 0x1F, 0x70, 0x07};
      for (int i = 0; i < 4; ++i) {
        con->screen().set_colour(attrs[i] & 15, attrs[i] >> 4);
        con->screen().locate(1, i + 1);
        con->write("X");
      }
      con->flush();
      std::string r;
      for (int i = 0; i < 4; ++i) {
        cchar_t cell;
        mvin_wch(0, i, &cell);
        wchar_t text[CCHARW_MAX + 1];
        attr_t a = 0;
        short pair = 0;
        getcchar(&cell, text, &a, &pair, nullptr);
        r += std::to_string(a & (A_REVERSE | A_STANDOUT | A_UNDERLINE | A_BOLD)) + " ";
      }
      say(out, r);
      return 0;
    }, term);
    ASSERT_GT(child.pid, 0);
    std::istringstream in(child.reported());
    unsigned long menu = 0, bar = 0, highlight = 0, title = 0;
    in >> menu >> bar >> highlight >> title;
    EXPECT_NE(highlight, menu);
    EXPECT_NE(highlight, bar);
    EXPECT_NE(title, bar);
    child.wait();
  }
}

TEST(Terminal, TerminationSignalRestoresTheTerminal) {
  PtyChild child(80, 25, [](int out) -> int {
    auto con = make_terminal_console();
    con->write("x");
    con->flush();
    say(out, "ready");
    ::close(out);
    for (;;) con->wait_key();
  });
  ASSERT_GT(child.pid, 0);
  std::string seen;
  read_until(child.master, "x", seen);
  char buf[8];
  ASSERT_GT(::read(child.report, buf, sizeof buf), 0);
  ::kill(child.pid, SIGTERM);
  int status = child.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  read_until(child.master, "\x1b[?1049l", seen);  // xterm: leaves the alternate screen
  EXPECT_NE(seen.find("\x1b[?1049l"), std::string::npos);
}

namespace {

int lost_report_fd = -1;
void report_lost() { say(lost_report_fd, "lost"); }

// Waits up to ten seconds for the child; a child still running then is killed.
bool ended_in_time(pid_t pid, int& status) {
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    ::usleep(50000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return false;
}

}  // namespace

// With SIGHUP ignored (nohup), closing the terminal must end the program, not leave
// it polling a dead terminal: waiting for a key or polling for one.
TEST(Terminal, AClosedTerminalEndsTheProgram) {
  for (bool waiting : {true, false}) {
    SCOPED_TRACE(waiting ? "wait_key_for" : "poll_key");
    PtyChild child(80, 25, [waiting](int out) -> int {
      ::signal(SIGHUP, SIG_IGN);
      auto con = make_terminal_console();
      lost_report_fd = out;
      on_terminal_lost(report_lost);
      say(out, "ready|");
      for (;;) {
        if (waiting) con->wait_key_for(100);
        else con->poll_key();
      }
    });
    ASSERT_GT(child.pid, 0);
    char buf[6];
    ASSERT_EQ(::read(child.report, buf, sizeof buf), 6);
    ::close(child.master);
    child.master = -1;
    int status = 0;
    ASSERT_TRUE(ended_in_time(child.pid, status)) << "still running after the terminal closed";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == terminal_lost_status) << status;
    EXPECT_EQ(child.reported(), "lost");
  }
}

// Under a file-size limit a write must fail as disk full, not end the program: the
// terminal console ignores SIGXFSZ for both programs that use it.
TEST(Terminal, TheFileSizeSignalIsIgnored) {
  PtyChild child(80, 25, [](int out) {
    auto con = make_terminal_console();
    struct sigaction now{};
    ::sigaction(SIGXFSZ, nullptr, &now);
    say(out, now.sa_handler == SIG_IGN ? "ignored" : "default");
    return 0;
  });
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(child.reported(), "ignored");
  child.wait();
}

// A terminal that cannot place the cursor is refused like an unknown one.
TEST(Terminal, ATerminalWithoutCursorAddressingIsRefused) {
  std::string messages[2];
  const char* terms[2] = {"dumb", "no-such-terminal-type"};
  for (int i = 0; i < 2; ++i) {
    PtyChild child(80, 25, [&, i](int out) {
      ::setenv("TERM", terms[i], 1);
      try {
        auto con = make_terminal_console();
        say(out, "started");
      } catch (const std::runtime_error& e) {
        say(out, e.what());
      }
      return 0;
    });
    ASSERT_GT(child.pid, 0);
    messages[i] = child.reported();
    child.wait();
  }
  EXPECT_EQ(messages[0], "Il tipo di terminale \"dumb\" non \xC3\xA8 conosciuto o non sa spostare il cursore.");
  EXPECT_EQ(messages[1], "Il tipo di terminale \"no-such-terminal-type\" non \xC3\xA8 conosciuto o non sa spostare il cursore.");
}
