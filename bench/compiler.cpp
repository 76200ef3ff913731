// Time to compile a generated program of a given number of entries (the whole core:
// include pass, splitting, translation, output file). BM_Compile/2499 is the largest
// program the entry table takes; 1200 against 2400 shows that the cost grows
// linearly with the program.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/compiler.h"
#include "shell/session.h"

namespace {

// A program of exactly `entries` entries: declarations, a function, a procedure,
// and a main program of loops, conditions, calls, literals and prints.
std::string generated_program(int entries) {
  std::string s =
      "PROGRAM BENCH\r\nDIM A[100],B$[10]\r\nFUNCTION F(X)\r\nF=X*2+1\r\nEND FUNCTION\r\n"
      "PROCEDURE P(X->Y)\r\nY=X+1\r\nEND PROCEDURE\r\nBEGIN\r\n";
  int n = 9;
  const char* block[] = {"FOR I=1 TO 10 STEP 1", "A[I]=F(I)+%101-$1F", "IF A[I]>5 AND I<>3", "THEN",
                         "PRINT(\"VALORE\";A[I])", "ELSE", "P(I->J)", "END IF", "END FOR",
                         "K=K+1"};
  while (n + 10 <= entries - 1) {
    for (const char* line : block) s += std::string(line) + "\r\n";
    n += 10;
  }
  while (n < entries - 1) {
    s += "K=K+1\r\n";
    ++n;
  }
  return s + "END PROGRAM\r\n";
}

class Workspace {
 public:
  Workspace() {
    dir_ = std::filesystem::temp_directory_path() / ("tola_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    tables_ = tola::load_compiler_tables(TOLA_DATA_DIR_FOR_TESTS);
    catalogue_ = tola::load_catalogue(std::string(TOLA_DATA_DIR_FOR_TESTS) + "/tola.msg");
  }
  ~Workspace() {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(dir_);
  }
  tola::CompileResult compile(const std::string& source) {
    tola::CompileInput input;
    input.source_path = source;
    input.tables = &tables_;
    input.catalogue = &catalogue_;
    return tola::compile(input);
  }

 private:
  std::filesystem::path dir_, saved_;
  tola::CompilerTables tables_;
  tola::Catalogue catalogue_;
};

void BM_Compile(benchmark::State& state) {
  Workspace ws;
  const int entries = static_cast<int>(state.range(0));
  {
    std::ofstream out("BENCH.T", std::ios::binary);
    out << generated_program(entries);
  }
  for (auto _ : state) {
    const tola::CompileResult r = ws.compile("BENCH.T");
    if (!r.output_written || r.entry_count != entries) {
      state.SkipWithError("the generated program did not compile");
      break;
    }
    benchmark::DoNotOptimize(r.error_count);
  }
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_Compile)->Arg(1200)->Arg(2400)->Arg(2499)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
