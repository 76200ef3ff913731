#!/usr/bin/env bash
# Builds tola and tcode and starts tola in ./workspace, a working directory that holds
# the data files and the example programs.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target tola tcode

mkdir -p workspace
for f in data/*; do
  case "$f" in *.md) continue ;; esac
  # Never overwrite what the user changed in the workspace (tola.ini holds their colours).
  [ -e "workspace/$(basename "$f")" ] || cp "$f" workspace/
done
for f in examples/*; do
  [ -e "workspace/$(basename "$f")" ] || cp "$f" workspace/
done
cd workspace
exec ../build/tola
