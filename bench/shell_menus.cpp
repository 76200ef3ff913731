// The menu step on the screen model: a whole menu screen, and the same with ten arrow
// keys (the difference divided by ten is the cost of one arrow key).
#include <benchmark/benchmark.h>

#include "console/test_console.h"
#include "shell/menus.h"

namespace {

void BM_MenuStep(benchmark::State& state) {
  const int arrows = static_cast<int>(state.range(0));
  tola::TestConsole console;
  tola::Session session(console);
  tola::MenuSelection selection;
  tola::Menus menus(session, selection);
  for (auto _ : state) {
    selection = {3, 1};  // Help: no parameter box
    for (int i = 0; i < arrows; ++i) console.press_extended(i % 2 ? tola::key::down : tola::key::up);
    console.press(tola::key::enter);
    benchmark::DoNotOptimize(menus.menu_step());
  }
}
BENCHMARK(BM_MenuStep)->Arg(0)->Arg(10);

}  // namespace

BENCHMARK_MAIN();
