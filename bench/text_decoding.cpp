// Decoding text read from disk to CP437 (decode_disk_text over a whole buffer, each
// line judged by itself): ASCII, Italian UTF-8, PC code-page bytes, and UTF-8 with
// characters the PC set lacks. The figure is bytes_per_second.
#include <benchmark/benchmark.h>

#include <string>

#include "console/cp437.h"

namespace {

std::string buffer_of(const std::string& line) {
  std::string text;
  while (text.size() < (1 << 20)) text += line + "\r\n";
  return text;
}

void run(benchmark::State& state, const std::string& line) {
  const std::string bytes = buffer_of(line);
  std::string out;
  for (auto _ : state) {
    out.clear();
    tola::decode_disk_text(out, bytes);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(bytes.size()));
}

void ascii(benchmark::State& s) { run(s, "ROSSI MARIO, 42, VIA ROMA 12, TORINO"); }
void italian_utf8(benchmark::State& s) { run(s, "perch\xC3\xA9 \xC3\xA8 cos\xC3\xAC, citt\xC3\xA0 e virt\xC3\xB9"); }
void pc_bytes(benchmark::State& s) { run(s, "perch\x82 \x8a cos\x8d, citt\x85 e virt\x97"); }
void missing(benchmark::State& s) { run(s, "PI\xC3\x99 CITT\xC3\x80 CAFF\xC3\x88 5 \xE2\x82\xAC"); }

BENCHMARK(ascii);
BENCHMARK(italian_utf8);
BENCHMARK(pc_bytes);
BENCHMARK(missing);

}  // namespace

BENCHMARK_MAIN();
