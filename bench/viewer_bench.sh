#!/usr/bin/env bash
# Whole-process time of planeview rendering and saving 19 pictures (the most one run takes), per
# picture, against the same run without --save. Inputs sit in the page cache; snapshots go to tmpfs.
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

saved=$(best_us "$planeview" --display=none --save="$out/gray" "$work"/pic*.raw)
count=$(find "$out/gray" -name '*.png' | wc -l)
[ "$count" -eq 19 ] || { echo "expected 19 snapshots, found $count" >&2; exit 1; }
colour=$(best_us "$planeview" --display=none --palette=z100 --save="$out/z100" "$work"/pic*.raw)
shown=$(best_us "$planeview" --display=none "$work"/pic*.raw)

per() { awk -v t="$1" 'BEGIN { printf "%.2f", t / 19 / 1000 }'; }
echo "19 pictures, 225 rows each; best of $runs runs; snapshots on /dev/shm"
printf '%-26s %8s ms a run   %6s ms a picture\n' "render + save (gray)" "$(per "$((saved * 19))")" "$(per "$saved")"
printf '%-26s %8s ms a run   %6s ms a picture\n' "render + save (z100)" "$(per "$((colour * 19))")" "$(per "$colour")"
printf '%-26s %8s ms a run   %6s ms a picture\n' "render only" "$(per "$((shown * 19))")" "$(per "$shown")"
