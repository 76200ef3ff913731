/*
 * Runs StreamConsole over stdio streams, with a pipe or temporary file as input and a temporary
 * file as output. The tests feed bytes, then compare what the console returns, what it wrote as
 * UTF-8 and what its screen holds in CP437. Pipes is declared before the console, so the streams
 * outlive it. Output tests call flush() on the console before they read the file back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "console/failure.h"
#include "console/files.h"
#include "console/stream_console.h"
#include "temp_dir.h"

using namespace tola;
using console_test::failure_code_of;

namespace {

// Input through a pipe that the test feeds, output into a temporary file.
struct Pipes {
  // The read end belongs to `in` and is closed with it; the write end is the test's own and
  // becomes -1 once closed, so the destructor does not close it again.
  int fds[2];
  std::FILE* in;
  std::FILE* out;
  Pipes() {
    EXPECT_EQ(::pipe(fds), 0);
    in = ::fdopen(fds[0], "r");
    out = std::tmpfile();
  }
  ~Pipes() {
    if (fds[1] >= 0) ::close(fds[1]);
    std::fclose(in);
    std::fclose(out);
  }
  // Must return void, because ASSERT_EQ leaves the function with a plain return.
  void feed(const std::string& s) { ASSERT_EQ(::write(fds[1], s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  // With the write end closed, the reader gets what is still in the pipe and then the end of
  // input.
  void end() { ::close(fds[1]); fds[1] = -1; }
  // Reads from the start of the file, so a call gives everything written so far.
  std::string output() {
    std::fflush(out);
    std::rewind(out);
    std::string s;
    int c;
    while ((c = std::fgetc(out)) != EOF) s += static_cast<char>(c);
    return s;
  }
};

}  // namespace

TEST(StreamConsole, OutputIsPlainUtf8Text) {
  Pipes p;
  StreamConsole con(p.in, p.out);
  con.write("perch\x82 \xC9\xCD");
  con.write_line("!");
  // The bell and LF leave nothing in the output; CR becomes the newline.
  con.write("a\a\r\nb");
  con.flush();
  EXPECT_EQ(p.output(), "perch\xC3\xA9 \xE2\x95\x94\xE2\x95\x90!\na\nb");
  // The screen keeps one CP437 byte per cell, where the output has two or three UTF-8 bytes.
  EXPECT_EQ(con.screen().row_text(1).substr(0, 10), "perch\x82 \xC9\xCD!");
}

TEST(StreamConsole, PlainAsciiAndTheCodesAroundItComeOutTheSameInEveryPlace) {
  // a code before, inside and after the blocks of plain text the output copies at once
  const struct { std::string written, out; } cases[] = {
      {"RIGA 12 DI 200000", "RIGA 12 DI 200000"},
      {"RIGA 12 DI 200000\r", "RIGA 12 DI 200000\n"},
      {"\r", "\n"},
      {"abcdefgh\nijklmnop", "abcdefghijklmnop"},
      {"abcdefg\bhijklmnop\a", "abcdefghijklmnop"},
      {"abcdefghijklmno\r\r", "abcdefghijklmno\n\n"},
      {"tab\there, form\ffeed", "tab\there, form\ffeed"},
      {"abcdefghijk\x82\r", "abcdefghijk\xC3\xA9\n"},
      {"\x01\x0B\x0C\x0E~\x7F", "\x01\x0B\x0C\x0E~\x7F"},
  };
  // In these cases CR becomes a newline, while LF, backspace and bell vanish; Tab, form feed and
  // the other control codes pass unchanged.
  for (const auto& c : cases) {
    Pipes p;
    StreamConsole con(p.in, p.out);
    con.write(c.written);
    con.flush();
    EXPECT_EQ(p.output(), c.out) << c.written;
  }
}

TEST(StreamConsole, LinesFromInputThenFailureAtTheEnd) {
  Pipes p;
  StreamConsole con(p.in, p.out);
  p.feed("abc\r\nperch\xC3\xA9\n\nlast");
  p.end();
  EXPECT_EQ(con.read_line(), "abc");
  EXPECT_EQ(con.read_line(), "perch\x82");
  EXPECT_EQ(con.read_line(), "");
  // A last line without a newline still counts. The limit keeps "la", and "st" is dropped: the
  // next read already meets the end.
  EXPECT_EQ(con.read_line(2), "la");
  EXPECT_EQ(failure_code_of([&] { con.read_line(); }), code::input_past_end);
  EXPECT_EQ(p.output(), "");  // input is not copied to the output
  EXPECT_EQ(con.screen().row_text(2).substr(0, 6), "perch\x82");
}

// A line that never ends is taken in bounded pieces; what follows it is still read.
TEST(StreamConsole, AnEndlessLineComesInBoundedPieces) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  const std::string endless(max_text_line + 10, 'x');
  const std::string exact(max_text_line, 'y');
  std::fputs((endless + "\n" + exact + "\r\nok\n").c_str(), in);
  std::rewind(in);
  {
    StreamConsole con(in, out);
    EXPECT_EQ(con.read_line(), std::string(max_text_line, 'x'));
    EXPECT_EQ(con.read_line(), std::string(10, 'x'));
    EXPECT_EQ(con.read_line(), exact);  // a line of just the bound is one line
    // Were the \r\n after the full-length line left over, this read would give an empty line.
    EXPECT_EQ(con.read_line(), "ok");
  }
  std::fclose(in);
  std::fclose(out);
}

TEST(StreamConsole, KeysAsBytes) {
  Pipes p;
  StreamConsole con(p.in, p.out);
  // a character CP437 lacks comes as its substitute: € as "?", À as "A'"
  p.feed("a\r\n\n\x7f\xC3\xA0\xE2\x82\xAC" "b\xC3\x80" "c");
  // The write end is still open, so the loop ends only because poll_key returns nothing instead of
  // waiting.
  std::vector<int> got;
  while (auto k = con.poll_key()) got.push_back(k->code);
  // \r\n is one Enter (13) and the lone \n another; 0x7F arrives as Backspace (8), and the two
  // bytes of à as the single code 0x85.
  EXPECT_EQ(got, (std::vector<int>{'a', 13, 13, 8, 0x85, '?', 'b', 'A', '\'', 'c'}));
}

TEST(StreamConsole, PollingDoesNotWaitAndTheEndDoesNotSpin) {
  Pipes p;
  StreamConsole con(p.in, p.out);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(con.poll_key());
  EXPECT_FALSE(con.wait_key_for(30));
  p.feed("x");
  EXPECT_EQ(con.wait_key_for(1000), plain_key('x'));
  p.end();
  // At the end of input polling still just finds no key; the waiting calls below fail instead.
  EXPECT_FALSE(con.poll_key());
  EXPECT_EQ(failure_code_of([&] { con.wait_key_for(10000); }), code::input_past_end);
  EXPECT_EQ(failure_code_of([&] { con.wait_key(); }), code::input_past_end);
  // Five seconds is less than the 10000 ms asked for above, so sitting out that wait would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
