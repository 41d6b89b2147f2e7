#!/usr/bin/env bash
# Shows that the build set of packages (scripts/packages/build.txt) is all the demo needs: in a clean
# Debian 12 root (scripts/clean-root.sh: debootstrap minbase, a fresh clone of this checkout's HEAD) it
# runs scripts/demo.sh, which installs the build set only and builds the programs with the tests and
# benchmarks off (GoogleTest and Google Benchmark are absent). Passes when the demo saves its snapshot
# from a build without tests and benchmarks. Needs root and Debian's package mirror (the one apt uses
# here); skips with the reason (status 77) otherwise. Takes a few minutes; ROOT_DIR picks the directory
# (default a new one in /var/tmp), KEEP=1 keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "check-demo-deps: $*" >&2; exit 1; }
. scripts/clean-root.sh

clean_root_create
echo "== scripts/demo.sh in the clean root"
clean_root_run './scripts/demo.sh' || fail "the demo failed in a clean root"

[ -s "$root/src/planeview/build/demo/camera.png" ] || fail "the demo saved no snapshot"
{ [ ! -e "$root/src/planeview/build/tests" ] && [ ! -e "$root/src/planeview/build/bench" ]; } ||
  fail "the demo's build has tests or benchmarks"
for p in libgtest-dev libbenchmark-dev; do
  # shellcheck disable=SC2016 # dpkg-query's own field name, not the shell's
  if chroot "$root" dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    fail "$p was installed"
  fi
done
echo "demo deps: the build set alone ($(clean_root_packages) packages in the root)" \
  "built and ran the demo in a clean Debian 12 root"
