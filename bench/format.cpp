// Formatter cost per source line: the core over generated sources of 10,000 and
// 20,000 lines (reading, splitting, indenting, writing to a discarding sink).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/files.h"
#include "console/test_console.h"
#include "format/formatter.h"

namespace {

namespace fs = std::filesystem;

// A balanced program of `lines` lines mixing the statement forms.
std::string make_source(long lines) {
  static const char* const block[] = {
      "FOR I=1 TO 10 STEP 2",
      "   IF A>B AND NOT C THEN X=1 ELSE X=2 END IF",
      "   PRINT(\"valore: \";I;\" fine\")   ! commento",
      "END FOR",
      "WHILE N>0 N=N-1 EXIT IF N=5 END WHILE",
      "CASE N OF",
      "1-> PRINT(\"uno\") END ->",
      "OTHERWISE PRINT(\"altro\")",
      "END CASE",
      "REPEAT GET(K$) UNTIL K$<>\"\"",
  };
  std::string s = "PROGRAM BANCO\r\nBEGIN\r\n";
  // Two lines are already written and one follows the loop. For 10000 lines, n runs from 2 to
  // 9998, which adds 9997 lines: 2 + 9997 + 1 = 10000.
  for (long n = 2; n < lines - 1; ++n) {
    s += block[n % 10];
    s += "\r\n";
  }
  s += "END PROGRAM\r\n";
  return s;
}

// Discards the text but counts its bytes, so the benchmark times the formatter without the cost of
// an output file.
class NullWriter : public tola::TextWriter {
 public:
  void write(std::string_view t) override { bytes += t.size(); }
  std::size_t bytes = 0;
};

void BM_FormatLines(benchmark::State& state) {
  const long lines = state.range(0);
  const fs::path path = fs::temp_directory_path() / ("tola_bench_format_" + std::to_string(lines) + ".t");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the loop opens it.
  std::ofstream(path, std::ios::binary) << make_source(lines);
  tola::TestConsole console;
  for (auto _ : state) {
    NullWriter out;
    // Reading uses up the source, so each pass opens it again; that cost is part of the measured
    // time.
    tola::TextReader in(path.string());
    tola::Formatter f(console, out, "banco.t", false, "12-22-2026 10:11:12", "unbalanced");
    benchmark::DoNotOptimize(f.run(in));
    benchmark::DoNotOptimize(out.bytes);
  }
  state.SetComplexityN(lines);
  // seconds per source line
  state.counters["time_per_line"] = benchmark::Counter(static_cast<double>(lines),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  fs::remove(path);
}
// Two sizes are needed for the linear fit, which takes its N from SetComplexityN.
BENCHMARK(BM_FormatLines)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
