#!/usr/bin/env bash
# Whole-process wall time of one batch over a folder of stream files, saving every picture:
#   planeview --batch --save=OUT 'DIR/*.vis'
# per picture, with one job and with the default (one job for each processor the process may keep
# busy: its affinity mask, fewer under a cgroup's CPU quota; bench/processors counts them as planeview
# does), beside ImageMagick's mogrify turning the same pictures, as raw images, into PNGs in one run,
# and the same batch without --save (the files checked only), all measured here in one go; and the page
# faults a picture of the one job's run (with GNU time, /usr/bin/time). The files are the stream
# samples in turn, in the page cache; the snapshots go to tmpfs (/dev/shm). BEFORE=path/to/another/planeview
# runs its two saving batches beside these, for a before and after, with the ratios of the times and of
# the snapshots' bytes.
#   bench/batch_bench.sh [BUILD_DIR] [FILES]
set -euo pipefail
build=${1:-build}
files=${2:-1000}
runs=${RUNS:-5}
planeview=$build/viewer/planeview
strip=$build/strip/strip
processors=$build/bench/processors/usable_processors
{ [ -x "$planeview" ] && [ -x "$strip" ] && [ -x "$processors" ]; } ||
  { echo "build first: $planeview, $strip, $processors" >&2; exit 1; }
command -v mogrify >/dev/null || { echo "ImageMagick's mogrify is needed for the baseline" >&2; exit 1; }
samples=$(cd "$(dirname "$0")/../samples" && pwd)
jobs=$("$processors")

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

# best_us CMD...: the fastest of $runs runs, in microseconds; the outputs are removed before each.
best_us() {
  local best=""
  for _ in $(seq "$runs"); do
    rm -rf "${out:?}"/*
    mkdir -p "$out/m"
    local t0 t1
    t0=$(date +%s%N)
    "$@" </dev/null >/dev/null 2>"$work/err" || { echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
    t1=$(date +%s%N)
    local us=$(((t1 - t0) / 1000))
    if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  echo "$best"
}

# faults_per CMD...: the page faults of one run a picture (memory the system maps in at its first touch,
# or again after it was given back), by GNU time; empty without it.
faults_per() {
  [ -x /usr/bin/time ] || return 0
  rm -rf "${out:?}"/*
  /usr/bin/time -f %R -o "$work/faults" "$@" </dev/null >/dev/null 2>"$work/err" ||
    { echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
  awk -v n="$files" '{ printf "%.0f", $1 / n }' "$work/faults"
}

# count DIR: the PNGs written there, which must be one a file.
count() {
  local n
  n=$(find "$1" -name '*.png' | wc -l)
  [ "$n" -eq "$files" ] || { echo "expected $files PNGs in $1, found $n" >&2; exit 1; }
}

# bytes DIR: the bytes of the PNGs written there.
bytes() { find "$1" -name '*.png' -exec cat {} + | wc -c; }

one_job=$(best_us "$planeview" --batch --jobs=1 --save="$out/s" "$work/vis/*.vis")
count "$out/s"
saved_bytes=$(bytes "$out/s")
if [ -n "${BEFORE:-}" ]; then
  before_one_job=$(best_us "$BEFORE" --batch --jobs=1 --save="$out/s" "$work/vis/*.vis")
  count "$out/s"
  before_bytes=$(bytes "$out/s")
  before_all_jobs=$(best_us "$BEFORE" --batch --save="$out/s" "$work/vis/*.vis")
fi
one_job_faults=$(faults_per "$planeview" --batch --jobs=1 --save="$out/s" "$work/vis/*.vis")
all_jobs=$(best_us "$planeview" --batch --save="$out/s" "$work/vis/*.vis")
count "$out/s"
magick=$(best_us mogrify -path "$out/m" -format png -size 256x225 -depth 8 "gray:$work/raw/*.raw")
count "$out/m"
checked=$(best_us "$planeview" --batch "$work/vis/*.vis")

per() { awk -v t="$1" -v n="$files" 'BEGIN { printf "%.3f", t / n / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "$files pictures in one run, best of $runs runs; outputs on /dev/shm; $jobs processors usable"
printf '%-52s %7s ms a picture' "planeview --batch --jobs=1, saved" "$(per "$one_job")"
if [ -n "$one_job_faults" ]; then printf '   %s page faults a picture\n' "$one_job_faults"; else echo; fi
printf '%-52s %7s ms a picture   one job / these %s\n' "planeview --batch ($jobs jobs), saved (the bound: 1)" \
  "$(per "$all_jobs")" "$(ratio "$one_job" "$all_jobs")"
printf '%-52s %7s ms a picture   mogrify / planeview %s\n' "mogrify, raw images to PNG (256 x 225)" \
  "$(per "$magick")" "$(ratio "$magick" "$all_jobs")"
printf '%-52s %7s ms a picture\n' "planeview --batch ($jobs jobs), checked only" "$(per "$checked")"
echo "snapshots: $saved_bytes bytes, $((saved_bytes / files)) a picture"
if [ -n "${BEFORE:-}" ]; then
  echo "before: $BEFORE"
  printf '%-52s %7s ms a picture   this / before %s\n' "before --batch --jobs=1, saved" "$(per "$before_one_job")" \
    "$(ratio "$one_job" "$before_one_job")"
  printf '%-52s %7s ms a picture   this / before %s\n' "before --batch ($jobs jobs), saved" "$(per "$before_all_jobs")" \
    "$(ratio "$all_jobs" "$before_all_jobs")"
  echo "before's snapshots: $before_bytes bytes, $((before_bytes / files)) a picture; this / before $(ratio "$saved_bytes" "$before_bytes")"
fi
