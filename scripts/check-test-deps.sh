#!/usr/bin/env bash
# Shows that the README's test command passes on a fresh machine: in a clean Debian 12 root
# (scripts/clean-root.sh: debootstrap minbase, a fresh clone of this checkout's HEAD) it runs
# scripts/test.sh, which installs the test set from scratch, builds everything and runs every test.
# Passes when every test passes or is skipped for a reason other than something not installed (the
# skipped tests are listed with their reasons). The 4 GiB input (label big_file) is left out: it needs
# no package, writes 4.3 GB, and the plain pass of .ci/run tests it. Needs root and Debian's package
# mirror (the one apt uses here); skips with the reason (status 77) otherwise. ROOT_DIR picks the
# directory (default a new one in /var/tmp), KEEP=1 keeps it, and REUSE=1 takes the root that
# check-demo-deps.sh kept there (the build set and the demo's build in it; the test set is added).
set -euo pipefail
cd "$(dirname "$0")/.."
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "check-test-deps: $*" >&2; exit 1; }
. scripts/clean-root.sh

clean_root_create
echo "== scripts/test.sh in the clean root"
clean_root_run './scripts/test.sh' CTEST_ARGS="-LE big_file" "PLANEVIEW_SEED=${PLANEVIEW_SEED:-}" ||
  fail "the tests failed in a clean root"

# Each test's output and result from ctest's log: the skipped ones with the reasons they gave (a
# "SKIP:" line, or GoogleTest's message after "Skipped").
log=$root/src/planeview/build/Testing/Temporary/LastTest.log
[ -s "$log" ] || fail "ctest left no log"
skips=$(awk '
  / Test: / { name = $3; reason = ""; next }
  /^SKIP: / { if (reason == "") reason = substr($0, 7); next }
  /: Skipped$/ { getline; if (reason == "") reason = $0; next }
  /^\[  SKIPPED \] / { if (reason == "") reason = "(no reason given)"; next }
  /^Test (Passed|Skipped|Failed)/ || /^<end of output>$/ { if (reason != "") print name ": " reason; reason = "" }
' "$log" | sort -u)
tests=$(grep -c ' Test: ' "$log")
if [ -n "$skips" ]; then
  echo "skipped in the clean root, with their reasons:"
  printf '  %s\n' "$skips"
fi
missing=$(grep -Ei 'not installed|is missing|cannot be installed|Debian package' <<<"$skips" || true)
[ -z "$missing" ] || fail "tests skipped for want of what the test set should install:
$missing"
installed="installed from scratch"
[ "$clean_root_reused" = 1 ] && installed="added to the demo's build set"
echo "test deps: the test set $installed ran all $tests tests in a clean Debian 12 root" \
  "($(clean_root_packages) packages in the root), none skipped for want of a package"
