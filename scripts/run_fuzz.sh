#!/bin/sh
# Builds the libFuzzer targets with clang (ASan+UBSan) and runs them side by side.
#   scripts/run_fuzz.sh [seconds per target, default 60] [build directory, default build-fuzz]
# TARGETS="tcode compiler" runs only those; FUZZ_ARGS adds libFuzzer options to every
# target (e.g. FUZZ_ARGS=-max_len=65536); JOBS sets the build's parallelism and
# PARALLEL how many targets run at once (4 unless told; the rest wait their turn).
# Seeds: the examples (for the compiler also a source that includes a second file; for
# tcode the compiled programs of the tests; for the editor's keys a document and keys).
# Prints executions and findings per target; exit status 1 when a target found a
# fault (its input is in <build>/fuzz-findings/<target>/, its report in <target>.log).
set -eu
seconds=${1:-60}
build=${2:-build-fuzz}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v clang++ >/dev/null || { echo "run_fuzz: clang++ is missing" >&2; exit 2; }
# clang without its libFuzzer runtime (Debian's libclang-rt-*-dev) cannot link the targets.
probe=$(mktemp -d)
printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' > "$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  rm -rf "$probe"
  echo "run_fuzz: clang++ has no libFuzzer runtime" >&2
  exit 2
fi
rm -rf "$probe"
mkdir -p "$build"
# Absolute paths: the targets work in a directory of their own.
build=$(cd "$build" && pwd)
targets=${TARGETS:-splitter scanner compiler formatter xref rir_document rir_keys tcode key_sequences}
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLA_FUZZ=ON -DTOLA_TESTS=OFF -DTOLA_BENCHMARKS=OFF >/dev/null
build_targets=""
for target in $targets; do build_targets="$build_targets fuzz_$target"; done
# shellcheck disable=SC2086
cmake --build "$build" -j"${JOBS:-4}" --target $build_targets >/dev/null

# A key-loop seed: the document, a NUL, then keys that move, expand a template (F1,
# Enter), fill a phrase (F3), search (Esc F2), comment (F8), prepare the source (F5)
# and save (F9); see fuzz/rir_keys_fuzz.cpp for the key bytes.
rir_keys_seed() {
  cat "$1"
  printf '\000\201\201\212\r\201\214PROVA\r\033\213BEGIN\r\r\221nota\r\216\r\222\r\223'
}

parallel=${PARALLEL:-4}
running=0
for target in $targets; do
  if [ "$running" -ge "$parallel" ]; then
    wait
    running=0
  fi
  running=$((running + 1))
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus" "$build/fuzz-findings/$target"
  case $target in
    tcode) seeds="$root/tests/fixtures/statements/*.BAS $root/tests/fixtures/compiler/*.BAS" ;;
    rir_*) seeds="$root/examples/*.RIR $root/examples/*.T" ;;
    key_sequences) seeds="" ;;
    *) seeds="$root/examples/*.T" ;;
  esac
  for f in $seeds; do
    [ -f "$f" ] || continue
    case $target in
      scanner) head -c 200 "$f" > "$corpus/seed-$(basename "$f")" ;;
      tcode) head -c 4000 "$f" > "$corpus/seed-$(basename "$f")" ;;
      rir_keys) rir_keys_seed "$f" > "$corpus/seed-$(basename "$f")" ;;
      *) cp "$f" "$corpus/seed-$(basename "$f")" ;;
    esac
  done
  if [ "$target" = key_sequences ]; then
    # Keys as xterm, the Linux console and rxvt send them, an unknown one, a cut one.
    printf '\033[15~\033OP\033[[A\033[1;2P\033[5$x\033[99;5~\033\033[1' > "$corpus/seed-keys"
    printf '\001@\r\n\033[25~\000\001@\r\033[25~\001x' > "$corpus/seed-described"
  fi
  if [ "$target" = compiler ]; then
    printf 'PROGRAM P\n!$I="INC.T"\nBEGIN\nEND PROGRAM\n%%%%%%\nVAR X:INTEGER\n' > "$corpus/seed-include"
  fi
  # shellcheck disable=SC2086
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
