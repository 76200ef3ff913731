#!/usr/bin/env bash
# Runs generated T-Code programs both ways (with tcode's fast paths and as parsed) and
# compares output, error and final variables, for as long as one likes; prints how many
# ran, how long it took and how often each fast path was reached. A difference prints
# the seed, both runs and the program (run one seed alone with --show SEED).
#   scripts/differential.sh [--seed N] [--count N] [--seconds S] [--show SEED] [--jobs J] [build-dir]
# Defaults: seed 1, count 100000, no time limit, one job; build-dir "build". With J jobs
# the count is split into J ranges of seeds, run at once.
set -euo pipefail
seed=1 count=100000 seconds=0 show=0 jobs=1 build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) seed=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --show) show=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) build=$1; shift ;;
  esac
done
test_tcode="$build/tests/test_tcode"
[ -x "$test_tcode" ] || { echo "no $test_tcode: build with -DTOLA_TESTS=ON first" >&2; exit 2; }
if [ "$show" != 0 ]; then
  TOLA_DIFF_SHOW=$show exec "$test_tcode" --gtest_filter=Differential.ShowOneSeed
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
  END { print "every job together:"; for (i = 1; i <= k; i++) printf "  %-15s %d\n", order[i], n[order[i]] }'
exit "$status"
