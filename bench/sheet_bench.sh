#!/usr/bin/env bash
# A contact sheet against the batch of the same files, measured here in one go: whole-process wall time
# of
#   planeview --sheet --save=OUT 'DIR/*.vis'    (the cells, 30 to a page, pages as PNG)
#   planeview --batch --save=OUT 'DIR/*.vis'    (every picture's snapshot)
# over the same stream files (the stream samples in turn, in the page cache; outputs on tmpfs), with
# the default jobs, best of RUNS runs each, taken in turn; and the sheet's peak memory (GNU time) over
# FILES and a quarter of them (past the pages encoded at once either way), which a sheet that keeps its
# cells a few pages at a time holds alike. Fails when the sheet takes more than 1.5 times the batch.
#   bench/sheet_bench.sh [BUILD_DIR] [FILES]
set -euo pipefail
build=${1:-build}
files=${2:-1000}
runs=${RUNS:-5}
planeview=$build/viewer/planeview
[ -x "$planeview" ] || { echo "build first: $planeview" >&2; exit 1; }
samples=$(cd "$(dirname "$0")/../samples" && pwd)

work=$(mktemp -d "${TMPDIR:-/var/tmp}/planeview-sheet-bench-XXXXXX")
out=$(mktemp -d /dev/shm/planeview-sheet-bench-XXXXXX)
trap 'rm -rf "$work" "$out"' EXIT

mkdir "$work/vis" "$work/few"
streams=("$samples"/*.vis)
for i in $(seq -w 1 "$files"); do
  cp "${streams[$((10#$i % ${#streams[@]}))]}" "$work/vis/pic$i.vis"
done
all_files=("$work"/vis/*.vis)
cp "${all_files[@]:0:$((files / 4))}" "$work/few/"
cat "$work"/vis/* >/dev/null

# run_us CMD...: one run's wall time in microseconds, the outputs removed before it.
run_us() {
  rm -rf "${out:?}"/*
  local t0 t1
  t0=$(date +%s%N)
  "$@" </dev/null >/dev/null 2>"$work/err" || { echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}

best_sheet="" best_batch=""
for _ in $(seq "$runs"); do
  s=$(run_us "$planeview" --sheet --no-limit --save="$out/s" "$work/vis/*.vis")
  pages=$(find "$out/s" -name 'sheet*.png' | wc -l)
  [ "$pages" -eq $(((files + 29) / 30)) ] || { echo "expected $(((files + 29) / 30)) pages, found $pages" >&2; exit 1; }
  b=$(run_us "$planeview" --batch --save="$out/b" "$work/vis/*.vis")
  shots=$(find "$out/b" -name '*.png' | wc -l)
  [ "$shots" -eq "$files" ] || { echo "expected $files snapshots, found $shots" >&2; exit 1; }
  if [ -z "$best_sheet" ] || [ "$s" -lt "$best_sheet" ]; then best_sheet=$s; fi
  if [ -z "$best_batch" ] || [ "$b" -lt "$best_batch" ]; then best_batch=$b; fi
done

# peak_kib DIR: the sheet's maximum resident size over DIR's files, by GNU time; empty without it.
peak_kib() {
  [ -x /usr/bin/time ] || return 0
  rm -rf "${out:?}"/*
  /usr/bin/time -f %M -o "$work/peak" "$planeview" --sheet --no-limit --save="$out/s" "$1/*.vis" \
    </dev/null >/dev/null 2>"$work/err" || { echo "failed: sheet of $1" >&2; cat "$work/err" >&2; exit 1; }
  cat "$work/peak"
}

ms() { awk -v t="$1" 'BEGIN { printf "%.1f", t / 1000 }'; }
ratio=$(awk -v a="$best_sheet" -v b="$best_batch" 'BEGIN { printf "%.2f", a / b }')
echo "$files stream files, best of $runs runs; outputs on /dev/shm; $(getconf _NPROCESSORS_ONLN) processors online"
printf '%-44s %9s ms\n' "planeview --sheet --save (pages of 30 cells)" "$(ms "$best_sheet")"
printf '%-44s %9s ms\n' "planeview --batch --save (a PNG a picture)" "$(ms "$best_batch")"
echo "sheet / batch: $ratio"
few=$(peak_kib "$work/few")
all=$(peak_kib "$work/vis")
[ -n "$all" ] && echo "sheet's peak resident memory: $((files / 4)) files $few KiB, $files files $all KiB"
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.5) }' || { echo "the sheet takes more than 1.5 times the batch" >&2; exit 1; }
