#!/usr/bin/env bash
# The manual pages as mandoc checks them: no warning and no error (its style notes on
# source lines longer than 80 bytes, which UTF-8 accents make of shorter lines, aside).
# Usage: man_lint_test.sh PAGE... Exit 77 (skipped) without mandoc.
set -uo pipefail
command -v mandoc >/dev/null || { echo "skipped: mandoc is not installed"; exit 77; }
report=$(mandoc -Tlint -W warning "$@" 2>&1)
status=$?
[ "$status" -eq 0 ] && [ -z "$report" ] || { echo "FAIL: mandoc -Tlint:"; echo "$report"; exit 1; }
echo "ok: $*"
