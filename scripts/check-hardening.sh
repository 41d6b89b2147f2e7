#!/usr/bin/env bash
# Checks that the release build in BUILD_DIR (default build) is hardened: each program binds all
# symbols at start (BIND_NOW) with its relocations read-only after that (GNU_RELRO), uses the stack
# protector, and planeview calls the C library's checked (_FORTIFY_SOURCE) variants.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
failed=0
check() { # program what command...
  local program=$1 what=$2
  shift 2
  if "$@" >/dev/null; then echo "  $program: $what"; else echo "  $program: NO $what" >&2; failed=1; fi
}
for program in strip/strip rawtovis/rawtovis viewer/planeview; do
  file=$build/$program
  [ -x "$file" ] || { echo "no $file: build first" >&2; exit 1; }
  check "$program" BIND_NOW grep -qE 'BIND_NOW|FLAGS_1.*NOW' <(readelf -d "$file")
  check "$program" GNU_RELRO grep -q GNU_RELRO <(readelf -lW "$file")
  check "$program" "stack protector" grep -q __stack_chk_fail <(nm -D "$file")
done
check viewer/planeview "fortified calls" grep -qE '__[a-z_]+_chk(@|$)' <(nm -D "$build/viewer/planeview" | grep -v __stack_chk_fail)
[ "$failed" -eq 0 ] || { echo "hardening check failed" >&2; exit 1; }
echo "hardening: all programs hardened"
