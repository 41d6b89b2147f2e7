#!/usr/bin/env bash
# Whole-process time of planeview rendering and saving 19 pictures (the most one run takes), per
# picture, against the same run without --save, and the bytes of the 19 snapshots. Inputs sit in the
# page cache; snapshots go to tmpfs. BEFORE=path/to/another/planeview times that one's runs beside
# these, for a before and after, with the ratios of the saving's time (render and save less render
# only) and of the snapshots' bytes.
#   bench/viewer_bench.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
runs=${RUNS:-10}
planeview=$build/viewer/planeview
strip=$build/strip/strip
[ -x "$planeview" ] || { echo "build first: $planeview" >&2; exit 1; }
samples=$(cd "$(dirname "$0")/../samples" && pwd)

work=$(mktemp -d "${TMPDIR:-/var/tmp}/planeview-bench-XXXXXX")
out=$(mktemp -d /dev/shm/planeview-bench-XXXXXX)
trap 'rm -rf "$work" "$out"' EXIT

# 19 photographs: the tall sample, and the stream samples stripped when strip is built.
sources=("$samples/camera-tall.raw")
if [ -x "$strip" ]; then
  for vis in "$samples"/*.vis; do
    "$strip" "$vis" "$work/$(basename "$vis" .vis).src" >/dev/null
    sources+=("$work/$(basename "$vis" .vis).src")
  done
fi
for i in $(seq -w 1 19); do
  cp "${sources[$((10#$i % ${#sources[@]}))]}" "$work/pic$i.raw"
done
cat "$work"/pic*.raw >/dev/null

# best_us CMD...: the fastest of $runs runs, in microseconds; the snapshots are removed between runs.
best_us() {
  local best=""
  for _ in $(seq "$runs"); do
    rm -rf "${out:?}"/*
    local t0 t1
    t0=$(date +%s%N)
    "$@" </dev/null >/dev/null 2>/dev/null  # 19 files fill the table: its warning
    t1=$(date +%s%N)
    local us=$(((t1 - t0) / 1000))
    if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  echo "$best"
}

# measure PLANEVIEW: "saved_gray_us gray_bytes saved_z100_us z100_bytes shown_us"
measure() {
  local saved colour shown count
  saved=$(best_us "$1" --display=none --save="$out/gray" "$work"/pic*.raw)
  count=$(find "$out/gray" -name '*.png' | wc -l)
  [ "$count" -eq 19 ] || { echo "expected 19 snapshots, found $count" >&2; exit 1; }
  local gray_bytes z100_bytes
  gray_bytes=$(cat "$out/gray"/*.png | wc -c)
  colour=$(best_us "$1" --display=none --palette=z100 --save="$out/z100" "$work"/pic*.raw)
  z100_bytes=$(cat "$out/z100"/*.png | wc -c)
  shown=$(best_us "$1" --display=none "$work"/pic*.raw)
  echo "$saved $gray_bytes $colour $z100_bytes $shown"
}

per() { awk -v t="$1" 'BEGIN { printf "%.2f", t / 19 / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# report NAME SAVED_GRAY GRAY_BYTES SAVED_Z100 Z100_BYTES SHOWN
report() {
  printf '%-34s %8s ms a run   %6s ms a picture   %7s bytes\n' "$1: render + save (gray)" "$(per "$(($2 * 19))")" \
    "$(per "$2")" "$3"
  printf '%-34s %8s ms a run   %6s ms a picture   %7s bytes\n' "$1: render + save (z100)" "$(per "$(($4 * 19))")" \
    "$(per "$4")" "$5"
  printf '%-34s %8s ms a run   %6s ms a picture\n' "$1: render only" "$(per "$(($6 * 19))")" "$(per "$6")"
}

read -r saved gray_bytes colour z100_bytes shown < <(measure "$planeview")
echo "19 pictures, 225 rows each; best of $runs runs; snapshots on /dev/shm"
report "this" "$saved" "$gray_bytes" "$colour" "$z100_bytes" "$shown"
if [ -n "${BEFORE:-}" ]; then
  read -r b_saved b_gray_bytes b_colour b_z100_bytes b_shown < <(measure "$BEFORE")
  echo "before: $BEFORE"
  report "before" "$b_saved" "$b_gray_bytes" "$b_colour" "$b_z100_bytes" "$b_shown"
  printf 'this / before: saving (render + save less render only) gray %s, z100 %s; render + save gray %s, z100 %s; bytes gray %s, z100 %s\n' \
    "$(ratio "$((saved - shown))" "$((b_saved - b_shown))")" "$(ratio "$((colour - shown))" "$((b_colour - b_shown))")" \
    "$(ratio "$saved" "$b_saved")" "$(ratio "$colour" "$b_colour")" \
    "$(ratio "$gray_bytes" "$b_gray_bytes")" "$(ratio "$z100_bytes" "$b_z100_bytes")"
fi
