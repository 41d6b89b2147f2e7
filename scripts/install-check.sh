#!/usr/bin/env bash
# Checks both ways of installing: the default (programs and pages in <prefix>/lib/planeview), from the
# main build, and a shared bin directory with a name prefix (bin/pv-strip ...), from a build of the
# programs alone in build-install; that a shared bin directory without a prefix is refused; and that the
# Debian package's Maintainer is the documented default, or the builder's PLANEVIEW_MAINTAINER, never
# one without an address.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
main=${BUILD_DIR:-build}
variant=build-install
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

echo "== default install (from $main)"
cmake -S . -B "$main" -G Ninja >/dev/null
cmake --build "$main" -j "$jobs" --target strip rawtovis planeview
# The settings this build was configured with.
setting() { sed -n "s/^$1:[A-Z]*=//p" "$main/CMakeCache.txt"; }
tests/install/install_test.sh cmake "$main" "$(setting PLANEVIEW_INSTALL_BINDIR)" \
  "$(setting PLANEVIEW_INSTALL_MANDIR)" "$(setting PLANEVIEW_PROGRAM_PREFIX)"

echo "== shared bin directory with the name prefix pv-"
cmake -S . -B "$variant" -G Ninja -DPLANEVIEW_TESTS=OFF -DPLANEVIEW_BENCHMARKS=OFF \
  -DPLANEVIEW_INSTALL_BINDIR=bin -DPLANEVIEW_INSTALL_MANDIR=share/man -DPLANEVIEW_PROGRAM_PREFIX=pv- >/dev/null
cmake --build "$variant" -j "$jobs" --target strip rawtovis planeview
tests/install/install_test.sh cmake "$variant" bin share/man pv-

echo "== shared bin directory without a prefix is refused"
refused=$(mktemp -d)
trap 'rm -rf "$refused"' EXIT
if cmake -S . -B "$refused" -G Ninja -DPLANEVIEW_TESTS=OFF -DPLANEVIEW_BENCHMARKS=OFF \
     -DPLANEVIEW_INSTALL_BINDIR=bin >"$refused.log" 2>&1; then
  echo "configuring an install of strip into bin/ was accepted" >&2
  exit 1
fi
grep -q "would shadow the toolchain's strip" "$refused.log" || { cat "$refused.log" >&2; exit 1; }
rm -f "$refused.log"

echo "== the package's Maintainer: the default, one set by the builder, one without an address refused"
maintainer() { sed -n 's/^set(CPACK_DEBIAN_PACKAGE_MAINTAINER "\(.*\)")$/\1/p' "$1/CPackConfig.cmake"; }
[ "$(maintainer "$main")" = "planeview developers <planeview@example.org>" ] ||
  { echo "the default Maintainer is '$(maintainer "$main")'" >&2; exit 1; }
cmake -S . -B "$variant" -DPLANEVIEW_MAINTAINER="Jo Doe <jo@example.net>" >/dev/null
[ "$(maintainer "$variant")" = "Jo Doe <jo@example.net>" ] ||
  { echo "PLANEVIEW_MAINTAINER is not the package's Maintainer: '$(maintainer "$variant")'" >&2; exit 1; }
cmake -S . -B "$variant" -U PLANEVIEW_MAINTAINER >/dev/null
rm -rf "$refused" && mkdir "$refused"
if cmake -S . -B "$refused" -G Ninja -DPLANEVIEW_TESTS=OFF -DPLANEVIEW_BENCHMARKS=OFF \
     -DPLANEVIEW_MAINTAINER="planeview developers" >"$refused.log" 2>&1; then
  echo "a Maintainer without an address was accepted" >&2
  exit 1
fi
grep -q "PLANEVIEW_MAINTAINER must be a name and an address" "$refused.log" || { cat "$refused.log" >&2; exit 1; }
rm -f "$refused.log"
echo "install check: passed"
