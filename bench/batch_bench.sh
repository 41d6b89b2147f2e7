#!/usr/bin/env bash
# Whole-process time of one planeview run over a folder of stream files, saving every picture:
#   planeview --display=none --save=OUT --no-limit 'DIR/*.vis'
# per picture, beside the same run over the same pictures as raw images (the decoding's share) and
# without --save (the snapshots' share), all measured here in one go. The files are the two stream
# samples in turn, in the page cache; the snapshots go to tmpfs (/dev/shm).
#   bench/batch_bench.sh [BUILD_DIR] [FILES]
set -euo pipefail
build=${1:-build}
files=${2:-1000}
runs=${RUNS:-5}
planeview=$build/viewer/planeview
strip=$build/strip/strip
[ -x "$planeview" ] && [ -x "$strip" ] || { echo "build first: $planeview, $strip" >&2; exit 1; }
samples=$(cd "$(dirname "$0")/../samples" && pwd)

work=$(mktemp -d "${TMPDIR:-/var/tmp}/planeview-bench-XXXXXX")
out=$(mktemp -d /dev/shm/planeview-bench-XXXXXX)
trap 'rm -rf "$work" "$out"' EXIT

mkdir "$work/vis" "$work/raw"
streams=("$samples"/*.vis)
for i in $(seq -w 1 "$files"); do
  vis=${streams[$((10#$i % ${#streams[@]}))]}
  cp "$vis" "$work/vis/pic$i.vis"
  "$strip" "$vis" "$work/raw/pic$i.raw" >/dev/null
done
cat "$work"/vis/* "$work"/raw/* >/dev/null

# best_us CMD...: the fastest of $runs runs, in microseconds; the snapshots are removed before each.
best_us() {
  local best=""
  for _ in $(seq "$runs"); do
    rm -rf "${out:?}"/*
    local t0 t1
    t0=$(date +%s%N)
    "$@" </dev/null >/dev/null || { echo "failed: $*" >&2; exit 1; }
    t1=$(date +%s%N)
    local us=$(((t1 - t0) / 1000))
    if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  echo "$best"
}

streams_saved=$(best_us "$planeview" --display=none --save="$out/s" --no-limit "$work/vis/*.vis")
count=$(find "$out/s" -name '*.png' | wc -l)
[ "$count" -eq "$files" ] || { echo "expected $files snapshots, found $count" >&2; exit 1; }
raw_saved=$(best_us "$planeview" --display=none --save="$out/r" --no-limit "$work/raw/*.raw")
streams_shown=$(best_us "$planeview" --display=none --no-limit "$work/vis/*.vis")

per() { awk -v t="$1" -v n="$files" 'BEGIN { printf "%.2f", t / n / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "$files pictures in one run, best of $runs runs; snapshots on /dev/shm"
printf '%-34s %6s ms a picture\n' "stream files, saved (the bound: 5)" "$(per "$streams_saved")"
printf '%-34s %6s ms a picture   streams / raw %s\n' "the same as raw images, saved" "$(per "$raw_saved")" \
  "$(ratio "$streams_saved" "$raw_saved")"
printf '%-34s %6s ms a picture   saved / not %s\n' "stream files, not saved" "$(per "$streams_shown")" \
  "$(ratio "$streams_saved" "$streams_shown")"
