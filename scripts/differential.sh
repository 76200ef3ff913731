#!/usr/bin/env bash
# Runs generated T-Code programs both ways (with tcode's fast paths and as parsed) and
# compares output, error and final variables, for as long as one likes; prints how many
# ran, how long it took and how often each fast path was reached. A difference prints
# the seed, both runs and the program (run one seed alone with --show SEED).
#   scripts/differential.sh [--seed N] [--count N] [--seconds S] [--show SEED] [--jobs J] [build-dir]
#   scripts/differential.sh --corpus [build-dir]
# Defaults: seed 1, count 100000, no time limit, one job; build-dir "build". With J jobs
# the count is split into J ranges of seeds, run at once. --corpus instead runs the
# tcode and compiler tests keeping every T-Code program they compile or run, and then
# compares the two ways over all of them.
set -euo pipefail
seed=1 count=100000 seconds=0 show=0 jobs=1 build=build corpus=0
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) seed=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --show) show=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --corpus) corpus=1; shift ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) build=$1; shift ;;
  esac
done
test_tcode="$build/tests/test_tcode"
[ -x "$test_tcode" ] || { echo "no $test_tcode: build with -DTOLA_TESTS=ON first" >&2; exit 2; }
if [ "$show" != 0 ]; then
  TOLA_DIFF_SHOW=$show exec "$test_tcode" --gtest_filter=Differential.ShowOneSeed
fi
if [ "$corpus" = 1 ]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  for t in test_tcode test_compiler; do
    TOLA_TCODE_CORPUS=$dir "$build/tests/$t" --gtest_filter='-Differential.*:EveryProgram.*' > "$dir/$t.log" 2>&1 ||
      { echo "$t failed while keeping its programs (see it run alone)" >&2; exit 1; }
    rm -f "$dir/$t.log"
  done
  TOLA_DIFF_CORPUS=$dir "$test_tcode" --gtest_filter=EveryProgram.KeptProgramsRunTheSameBothWays |
    grep -v '^\[\|^Running main\|^Note: Google'
  exit "${PIPESTATUS[0]}"
fi
filter=--gtest_filter=Differential.GeneratedProgramsRunTheSameBothWays
if [ "$jobs" -le 1 ]; then
  TOLA_DIFF_SEED=$seed TOLA_DIFF_COUNT=$count TOLA_DIFF_SECONDS=$seconds "$test_tcode" "$filter" |
    grep -v '^\[\|^Running main\|^Note: Google'
  exit "${PIPESTATUS[0]}"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
per=$(( (count + jobs - 1) / jobs ))
pids=()
for ((j = 0; j < jobs; j++)); do
  TOLA_DIFF_SEED=$((seed + j * per)) TOLA_DIFF_COUNT=$per TOLA_DIFF_SECONDS=$seconds \
    "$test_tcode" "$filter" > "$dir/$j.out" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
grep -hv '^\[\|^Running main\|^Note: Google\|^  [a-z_]* *[0-9]*$' "$dir"/*.out || true
# the counts of every job, summed per fast path
cat "$dir"/*.out | awk '/^  [a-z_]+ +[0-9]+$/ { n[$1] += $2; if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 } }
  END { print "every job together:"; for (i = 1; i <= k; i++) printf "  %-15s %.0f\n", order[i], n[order[i]] }'
exit "$status"
