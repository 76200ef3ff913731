#!/usr/bin/env bash
# Runs every test on this machine, a fresh one included: installs what is missing
# (scripts/install-deps.sh test and web), builds the page (emscripten) and installs the
# browser tests' node modules (npm ci), builds everything with the tests and the
# benchmarks and runs every test: once as a normal build, once more with
# AddressSanitizer and UndefinedBehaviorSanitizer (any report fails the run: every program
# of that build stops at its first report by SIGABRT, also a tcode or tola that a test
# runs as a child process). Both builds treat compiler warnings as errors (TOLA_WERROR).
# At the end it lists every test that was skipped, with the reason it gave: a skip is
# not a pass. Needs no terminal and no standard input.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh test

# The page and its tests. Where the web tools cannot be installed (no root, no network)
# the browser tests are skipped, and listed at the end with the reason.
if scripts/install-deps.sh web; then
  cmake --workflow --preset web
  if ! (cd tests/browser && npm ci --no-audit --no-fund); then
    echo "run-tests.sh: npm ci failed in tests/browser: the browser tests will be skipped" >&2
  fi
else
  echo "run-tests.sh: the page's tools could not be installed: the browser tests will be skipped" >&2
fi

status=0
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLA_TESTS=ON -DTOLA_BENCHMARKS=ON -DTOLA_WERROR=ON
cmake --build build -j"$jobs"
rm -f build/ctest-results.xml
ctest --test-dir build --output-on-failure -j"$jobs" --output-junit "$PWD/build/ctest-results.xml" || status=1

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTOLA_SANITIZE=ON -DTOLA_TESTS=ON -DTOLA_BENCHMARKS=OFF -DTOLA_WERROR=ON
cmake --build build-sanitize -j"$jobs"
rm -f build-sanitize/ctest-results.xml
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" --output-junit "$PWD/build-sanitize/ctest-results.xml" || status=1

python3 scripts/skipped_tests.py build/ctest-results.xml build-sanitize/ctest-results.xml
[ "$status" -eq 0 ] && echo "run-tests.sh: every test that ran passed" || echo "run-tests.sh: some tests failed (above)"
exit "$status"
