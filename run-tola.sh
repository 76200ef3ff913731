#!/usr/bin/env bash
# Installs what is missing for the build (scripts/install-deps.sh), builds tola and tcode
# and starts tola in ./workspace.
#
# The workspace holds only what belongs to the user: the example programs, copied once
# when the workspace is made, tola.ini once the colours are saved, and their own files.
# The shipped data files (tola.msg, key.dat, ...) are read from the source tree, so an
# update of them is never hidden by an old copy in the workspace.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh build

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target tola tcode

if [ ! -d workspace ]; then
  mkdir workspace
  cp examples/* workspace/
fi

# A workspace made by an earlier version of this script holds copies of the data files.
# A copy equal to a shipped file is dropped; one that differs is kept aside as NAME.old.
for f in data/*; do
  name=$(basename "$f")
  case "$name" in *.md | tola.ini) continue ;; esac
  copy="workspace/$name"
  [ -f "$copy" ] || continue
  if cmp -s "$f" "$copy"; then
    rm "$copy"
  else
    kept="$copy.old"
    n=1
    while [ -e "$kept" ]; do kept="$copy.old.$n"; n=$((n + 1)); done
    mv "$copy" "$kept"
    echo "workspace/$name differed from data/$name: kept as $kept"
  fi
done

cd workspace
exec ../build/tola
