#!/usr/bin/env bash
# A display added as the table of displays says (one final class, its row, one block in
# hosts/CMakeLists.txt): builds planeview with the example display "levels" and without the window and
# the terminal, in BUILD_DIR (default build-example), and checks that the new display is in --help and
# in the --display= values, shows the picture the snapshot holds, is named in the advice when nothing is
# shown, and that the displays this build lacks say so.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-example}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -G Ninja -DPLANEVIEW_EXAMPLE_DISPLAY=ON -DPLANEVIEW_WITH_WINDOW=OFF \
      -DPLANEVIEW_WITH_TERMINAL=OFF -DPLANEVIEW_TESTS=OFF -DPLANEVIEW_BENCHMARKS=OFF -DPLANEVIEW_WEB=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target planeview >/dev/null
planeview=$build/viewer/planeview
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
expect() { # what command...
  local what=$1
  shift
  if "$@"; then echo "  $what"; else echo "  NOT: $what" >&2; failed=1; fi
}

"$planeview" --help >"$work/help"
expect "--help lists levels with its text" grep -q 'levels    the levels as digits on standard output' "$work/help"
expect "--help lists the window as not in this build" grep -q 'window    not in this build' "$work/help"
status=0
"$planeview" --display=bogus x 2>"$work/bogus" || status=$?
expect "a bad --display names every value (status 2)" \
  test "$status" -eq 2 -a "$(grep -c 'auto, window, terminal, levels or none' "$work/bogus")" -eq 1
status=0
"$planeview" --display=window x 2>"$work/window" || status=$?
expect "--display=window says this build has none (status 1)" \
  test "$status" -eq 1 -a "$(grep -c 'this build has no window display support' "$work/window")" -eq 1

# A picture of 128 everywhere: its first row starts 6, 3, 4, 3 and every row has 640 levels.
head -c 57600 /dev/zero | tr '\0' '\200' >"$work/gray.raw"
"$planeview" --display=levels "$work/gray.raw" </dev/null >"$work/levels"
expect "levels shows the name and 225 rows of 640 digits" \
  test "$(sed -n 1p "$work/levels")" = "$work/gray.raw" -a "$(sed 1d "$work/levels" | grep -c '^[0-7]\{640\}$')" -eq 225
expect "levels shows the rendered picture" test "$(sed -n 2p "$work/levels" | cut -c1-4)" = 6343

DISPLAY='' WAYLAND_DISPLAY='' "$planeview" "$work/gray.raw" </dev/null >/dev/null 2>"$work/hint"
expect "the advice when nothing is shown names --display=levels" grep -q -- '--display=levels asks for a display' "$work/hint"

[ "$failed" -eq 0 ] || { echo "example display: failures above" >&2; exit 1; }
echo "example display: ok"
