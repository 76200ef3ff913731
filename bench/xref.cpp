// Cross-referencer cost for a 2,000-line source with 500 distinct names: reading,
// splitting, scanning, entering every occurrence into the ordered list (its walk from
// the head is linear per occurrence, so quadratic over the file), and writing the
// listing to a discarding sink.
//   mixed: the names in a scattered order, four occurrences to a line;
//   tail:  the 500 names declared in ascending order, then every occurrence of the
//          alphabetically last names, so each walk goes the whole list (the worst case).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/files.h"
#include "language/tables.h"
#include "xref/cross_reference.h"

namespace {

namespace fs = std::filesystem;

constexpr int source_lines = 2000;
constexpr int names = 500;

std::string name(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "V%03d", i % names);
  return text;
}

std::string make_source(bool tail) {
  std::string s;
  for (int line = 0; line < source_lines; ++line) {
    if (tail && line < names) {
      s += name(line) + "=0\r\n";
    } else if (tail) {
      s += name(499) + "=" + name(498) + "+" + name(497) + " PRINT(" + name(496) + ";\"V\")\r\n";
    } else {
      const int a = line * 7, b = line * 13 + 1, c = line * 31 + 2;
      s += name(a) + "=" + name(b) + "*2+" + name(c) + " IF " + name(a) + ">0 THEN PRINT(\"X\") END IF\r\n";
    }
  }
  return s;
}

class NullWriter : public tola::TextWriter {
 public:
  void write(std::string_view t) override { bytes += t.size(); }
  std::size_t bytes = 0;
};

// One whole run of the core; kept out of line so that callgrind can count it alone
// (--toggle-collect='*xref_once*').
[[gnu::noinline]] std::size_t xref_once(const tola::KeywordTable& keywords, const std::string& path) {
  NullWriter out;
  tola::TextReader in(path);
  tola::CrossReference x(keywords);
  x.read(in);
  x.write_listing(out, "banco.t");
  return out.bytes + static_cast<std::size_t>(x.node_count());
}

void BM_CrossReference(benchmark::State& state) {
  const bool tail = state.range(0) != 0;
  state.SetLabel(tail ? "tail" : "mixed");
  const fs::path path = fs::temp_directory_path() /
                        ("tola_bench_xref_" + std::to_string(::getpid()) + (tail ? "_tail.t" : "_mixed.t"));
  std::ofstream(path, std::ios::binary) << make_source(tail);
  const tola::KeywordTable keywords =
      tola::load_keywords(std::string(TOLA_DATA_DIR_FOR_TESTS) + "/key.dat", tola::xref_keyword_count);
  for (auto _ : state) benchmark::DoNotOptimize(xref_once(keywords, path.string()));
  fs::remove(path);
}
BENCHMARK(BM_CrossReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
