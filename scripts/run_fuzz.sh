#!/bin/sh
# Builds the libFuzzer targets with clang (ASan+UBSan) and runs them side by side.
#   scripts/run_fuzz.sh [seconds per target, default 60] [build directory, default build-fuzz]
# FUZZ_ARGS adds libFuzzer options to every target (e.g. FUZZ_ARGS=-max_len=65536).
# Seeds: the examples (and, for the compiler, a source that includes a second file).
# Prints executions and findings per target; exit status 1 when a target found a
# fault (its input is in <build>/fuzz-findings/<target>/, its report in <target>.log).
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
cmake --build "$build" -j"${JOBS:-4}" --target fuzz_splitter fuzz_scanner fuzz_compiler fuzz_formatter >/dev/null
targets="splitter scanner compiler formatter"
for target in $targets; do
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus" "$build/fuzz-findings/$target"
  for f in "$root"/examples/*.T; do
    if [ "$target" = scanner ]; then head -c 200 "$f" > "$corpus/seed-$(basename "$f")"
    else cp "$f" "$corpus/seed-$(basename "$f")"; fi
  done
  if [ "$target" = compiler ]; then
    printf 'PROGRAM P\n!$I="INC.T"\nBEGIN\nEND PROGRAM\n%%%%%%\nVAR X:INTEGER\n' > "$corpus/seed-include"
  fi
  ( "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
      -artifact_prefix="$build/fuzz-findings/$target/" -print_final_stats=1 ${FUZZ_ARGS:-} "$corpus" \
      >"$build/fuzz-findings/$target.log" 2>&1; echo $? >"$build/fuzz-findings/$target.status" ) &
done
wait
status=0
for target in $targets; do
  log="$build/fuzz-findings/$target.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  found=$(ls "$build/fuzz-findings/$target" | wc -l)
  echo "fuzz_$target: $runs executions in $seconds s, $found finding(s)"
  if [ "$(cat "$build/fuzz-findings/$target.status")" != 0 ]; then
    status=1
    echo "  see $log and $build/fuzz-findings/$target/"
  fi
done
exit $status
