#!/usr/bin/env bash
# Installs the Debian packages that a use of this repository needs and the machine lacks.
#   scripts/install-deps.sh build   what building tola and tcode needs
#   scripts/install-deps.sh test    that, plus what the tests and benchmarks need
#   scripts/install-deps.sh web     what the page needs: emscripten to build it, node and
#                                   Chromium for its tests (npm ci in tests/browser after)
# Packages already there are left alone; nothing runs when nothing is missing. Installing
# needs root (or sudo); elsewhere the script says what to install and fails.
set -euo pipefail

profile="${1:-build}"
build_packages=(g++ cmake make pkg-config libncurses-dev ncurses-base)
test_packages=(libgtest-dev libbenchmark-dev tmux lua5.4 luajit valgrind lintian mandoc python3)
web_packages=(emscripten nodejs chromium fonts-dejavu-core python3)

case "$profile" in
  build) wanted=("${build_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
  web)
    wanted=("${web_packages[@]}")
    # npm comes with some builds of nodejs; Debian's own nodejs has it as a package
    command -v npm >/dev/null 2>&1 || wanted+=(npm)
    ;;
  *)
    echo "usage: $0 build|test|web" >&2
    exit 2
    ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  # Not a Debian system: nothing can be checked by package; say what is needed.
  echo "This is not a Debian system: please install the equivalents of: ${wanted[*]}" >&2
  for tool in g++ cmake make pkg-config; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 1; }
  done
  exit 0
fi

missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

echo "Installing the missing packages: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "Run as root, or install them first: apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
