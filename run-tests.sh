#!/usr/bin/env bash
# Installs what is missing (scripts/install-deps.sh), builds everything with the tests and
# the benchmarks and runs every test: once as a normal build, once more with
# AddressSanitizer and UndefinedBehaviorSanitizer (any report fails the run: every program
# of that build stops at its first report by SIGABRT, also a tcode or tola that a test
# runs as a child process). Both builds treat compiler warnings as errors (TOLA_WERROR).
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh test

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLA_TESTS=ON -DTOLA_BENCHMARKS=ON -DTOLA_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTOLA_SANITIZE=ON -DTOLA_TESTS=ON -DTOLA_BENCHMARKS=OFF -DTOLA_WERROR=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
