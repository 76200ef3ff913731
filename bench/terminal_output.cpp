// Bytes the terminal backend sends for typical screen updates. The console runs on
// a pseudo-terminal of 80 x 25; a thread drains the other side and counts what
// arrives. The figure that matters is the counter bytes_per_flush.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "console/terminal.h"

namespace {

std::atomic<long long> bytes_seen{0};
std::unique_ptr<tola::Console> console;

void drain(int master) {
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) return;
    bytes_seen += n;
  }
}

// Lets the drain thread catch up, then the bytes since `from`.
long long bytes_since(long long from) {
  long long last = -1;
  while (bytes_seen.load() != last) {
    last = bytes_seen.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return last - from;
}

void fill(tola::Screen& s, char ch, int fg, int bg) {
  s.set_colour(fg, bg);
  s.clear();
  for (int r = 1; r <= tola::screen_rows; ++r)
    for (int c = 1; c <= tola::screen_cols; ++c) s.put(r, c, static_cast<unsigned char>(ch), s.attribute());
}

void report(benchmark::State& state, long long from) {
  state.counters["bytes_per_flush"] =
      benchmark::Counter(static_cast<double>(bytes_since(from)), benchmark::Counter::kAvgIterations);
}

void BM_FullRepaint(benchmark::State& state) {
  auto& s = console->screen();
  long long from = bytes_since(0);
  bool flip = false;
  for (auto _ : state) {
    fill(s, flip ? '\xB1' : 'x', flip ? 15 : 7, flip ? 1 : 0);
    console->flush();
    flip = !flip;
  }
  report(state, from);
}
BENCHMARK(BM_FullRepaint);

// The highlight bar of a pull-down menu moving by one line: 2 x 15 attributes.
void BM_MenuBarMove(benchmark::State& state) {
  auto& s = console->screen();
  fill(s, ' ', 7, 1);
  s.locate(3, 5);
  s.write("Compil  Rir  Xref  Format");
  console->flush();
  long long from = bytes_since(0);
  int row = 4;
  for (auto _ : state) {
    for (int c = 5; c < 20; ++c) s.set_cell_attribute(row, c, 0x17);
    row = row == 12 ? 4 : row + 1;
    for (int c = 5; c < 20; ++c) s.set_cell_attribute(row, c, 0x70);
    console->flush();
  }
  report(state, from);
}
BENCHMARK(BM_MenuBarMove);

// The clock on the menu bar: the seconds change.
void BM_ClockTick(benchmark::State& state) {
  auto& s = console->screen();
  console->flush();
  long long from = bytes_since(0);
  int sec = 0;
  for (auto _ : state) {
    char t[16];
    std::snprintf(t, sizeof t, "10:11:%02d", sec);
    sec = (sec + 1) % 60;
    s.locate(1, 71);
    console->write(t);
    console->flush();
  }
  report(state, from);
}
BENCHMARK(BM_ClockTick);

void BM_NothingChanged(benchmark::State& state) {
  console->flush();
  long long from = bytes_since(0);
  for (auto _ : state) console->flush();
  report(state, from);
}
BENCHMARK(BM_NothingChanged);

}  // namespace

int main(int argc, char** argv) {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    std::perror("openpty");
    return 1;
  }
  if (!std::getenv("TERM") || std::string(std::getenv("TERM")) == "dumb") ::setenv("TERM", "xterm-256color", 1);
  std::thread reader(drain, master);
  int saved_in = ::dup(0), saved_out = ::dup(1);
  std::fflush(stdout);
  ::dup2(slave, 0);
  ::dup2(slave, 1);
  int status = 0;
  try {
    console = tola::make_terminal_console();
    benchmark::Initialize(&argc, argv);
    // Results go to stderr, which is still the real terminal or log.
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  console.reset();
  std::fflush(stdout);
  ::dup2(saved_in, 0);
  ::dup2(saved_out, 1);
  ::close(slave);
  ::close(saved_in);
  ::close(saved_out);
  ::close(master);  // ends the drain thread's read (EIO/EBADF)
  reader.join();
  return status;
}
