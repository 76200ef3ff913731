#!/bin/sh
# Builds the libFuzzer targets with clang (ASan+UBSan) and runs each for a while.
#   scripts/run_fuzz.sh [seconds per target, default 60] [build directory, default build-fuzz]
# Seeds: the examples (and, for the compiler, an example that includes another).
# Exit status: non-zero when a target found a fault (its crash file is in the corpus
# directory's parent, named crash-*/leak-*/oom-*/timeout-*).
set -eu
seconds=${1:-60}
build=${2:-build-fuzz}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v clang++ >/dev/null || { echo "run_fuzz: clang++ is missing" >&2; exit 2; }
mkdir -p "$build"
# Absolute paths: the targets work in a directory of their own.
build=$(cd "$build" && pwd)
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLA_FUZZ=ON -DTOLA_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-4}" --target fuzz_splitter fuzz_scanner fuzz_compiler fuzz_formatter \
  fuzz_xref fuzz_rir_document fuzz_rir_keys >/dev/null
# A key-loop seed: the document, a NUL, then keys that move, expand a template (F1,
# Enter), fill a phrase (F3), search (Esc F2), comment (F8), prepare the source (F5)
# and save (F9); see fuzz/rir_keys_fuzz.cpp for the key bytes.
rir_keys_seed() {
  cat "$1"
  printf '\000\201\201\212\r\201\214PROVA\r\033\213BEGIN\r\r\221nota\r\216\r\222\r\223'
}
status=0
for target in splitter scanner compiler formatter xref rir_document rir_keys; do
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus" "$build/fuzz-findings/$target"
  case $target in rir_*) seeds="$root/examples/*.RIR $root/examples/*.T" ;; *) seeds="$root/examples/*.T" ;; esac
  for f in $seeds; do
    if [ "$target" = scanner ]; then head -c 200 "$f" > "$corpus/seed-$(basename "$f")"
    elif [ "$target" = rir_keys ]; then rir_keys_seed "$f" > "$corpus/seed-$(basename "$f")"
    else cp "$f" "$corpus/seed-$(basename "$f")"; fi
  done
  if [ "$target" = compiler ]; then
    printf 'PROGRAM P\n!$I="INC.T"\nBEGIN\nEND PROGRAM\n%%%%%%\nVAR X:INTEGER\n' > "$corpus/seed-include"
  fi
  log="$build/fuzz-findings/$target.log"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
       -artifact_prefix="$build/fuzz-findings/$target/" -print_final_stats=1 \
       "$corpus" >"$log" 2>&1; then
    status=1
    echo "fuzz_$target: FINDING (see $log and $build/fuzz-findings/$target/)"
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  echo "fuzz_$target: $runs executions in ${seconds} s"
done
exit $status
