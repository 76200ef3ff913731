#!/usr/bin/env bash
# The Debian package from a build folder configured without a maintainer (as
# ./run-tests.sh and ./run-tola.sh configure it): cpack without one stops with a message
# that names the settings; with DEBFULLNAME and DEBEMAIL given to cpack it makes the
# package, with that Maintainer and the changelog; lintian finds nothing in it.
# Usage: deb_test.sh BUILD_DIR. Exit 77 (skipped) when a tool it needs is missing.
set -uo pipefail
build=$1
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
command -v cpack >/dev/null || skip "cpack is not installed"
command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$build" || fail "no build folder $build"

if ! grep -q '^TOLA_MAINTAINER:STRING=.\+' CMakeCache.txt; then
  log=$(env -u DEBEMAIL -u DEBFULLNAME -u TOLA_MAINTAINER cpack -G DEB -B "$out/none" 2>&1) &&
    fail "cpack made a package without a maintainer"
  grep -q "needs its Maintainer: give DEBFULLNAME and DEBEMAIL" <<<"$log" || fail "no clear message: $log"
  ls "$out"/none/*.deb >/dev/null 2>&1 && fail "a package was left without a maintainer"
fi

log=$(env -u TOLA_MAINTAINER DEBFULLNAME="Prova Pacchetto" DEBEMAIL=prova@example.org \
      cpack -G DEB -B "$out/deb" 2>&1) || fail "cpack failed: $log"
deb=$(ls "$out"/deb/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb: $log"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[ "$maintainer" = "Prova Pacchetto <prova@example.org>" ] || fail "Maintainer: $maintainer"
contents=$(dpkg-deb -c "$deb")
grep -q '\./usr/share/doc/tola/changelog\.gz$' <<<"$contents" || fail "no changelog in the package"

command -v lintian >/dev/null || skip "lintian is not installed (the .deb itself was made and checked)"
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges')
[ -z "$report" ] || fail "lintian: $report"
echo "ok: $(basename "$deb")"
