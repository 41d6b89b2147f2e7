#!/usr/bin/env bash
# How the snapshots' names scale with the names already taken: FOLDERS folders each holding scan.vis
# (the stream samples in turn), saved by one batch into one folder, so that every picture has the stem
# "scan" (scan.png, scan-2.png, ...); then the same batch again into the same folder, whose pictures
# pass over the first run's names to scan-(FOLDERS+1).png onwards. Prints the best wall time of each of
# RUNS rounds (a round: the folder emptied, the first run, the second run) and the median of the rounds'
# ratios second / first. The inputs sit in the page cache, the snapshots go to tmpfs (/dev/shm).
# JOBS (default 1) is passed as --jobs; BEFORE=path/to/another/planeview adds its figures.
#   bench/snapshot_names.sh [BUILD_DIR] [FOLDERS]
set -euo pipefail
build=${1:-build}
folders=${2:-2000}
runs=${RUNS:-3}
jobs=${JOBS:-1}
planeview=$build/viewer/planeview
[ -x "$planeview" ] || { echo "build first: $planeview" >&2; exit 1; }
samples=$(cd "$(dirname "$0")/../samples" && pwd)

work=$(mktemp -d "${TMPDIR:-/var/tmp}/planeview-bench-XXXXXX")
out=$(mktemp -d /dev/shm/planeview-bench-XXXXXX)
trap 'rm -rf "$work" "$out"' EXIT

streams=("$samples"/*.vis)
for i in $(seq -w 1 "$folders"); do
  mkdir "$work/$i"
  cp "${streams[$((10#$i % ${#streams[@]}))]}" "$work/$i/scan.vis"
done
cat "$work"/*/scan.vis >/dev/null

us_of() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" </dev/null >/dev/null 2>"$work/err" || { echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}

# measure PLANEVIEW: "best first us, best second us, median ratio" over the rounds.
measure() {
  local firsts=() seconds=() ratios=()
  for _ in $(seq "$runs"); do
    rm -rf "${out:?}/s"
    local a b
    a=$(us_of "$1" --batch --jobs="$jobs" --save="$out/s" "$work"/*/scan.vis)
    b=$(us_of "$1" --batch --jobs="$jobs" --save="$out/s" "$work"/*/scan.vis)
    local n
    n=$(find "$out/s" -name 'scan*.png' | wc -l)
    [ "$n" -eq $((2 * folders)) ] || { echo "expected $((2 * folders)) snapshots, found $n" >&2; exit 1; }
    [ -e "$out/s/scan-$((2 * folders)).png" ] || { echo "no scan-$((2 * folders)).png" >&2; exit 1; }
    firsts+=("$a")
    seconds+=("$b")
    ratios+=("$(awk -v a="$b" -v b="$a" 'BEGIN { printf "%.3f", a / b }')")
  done
  printf '%s %s %s\n' "$(printf '%s\n' "${firsts[@]}" | sort -n | head -1)" \
    "$(printf '%s\n' "${seconds[@]}" | sort -n | head -1)" \
    "$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END { printf "%.2f", r[int((NR + 1) / 2)] }')"
}

report() {
  local first second ratio
  read -r first second ratio < <(measure "$2")
  printf '%-10s first run %8.1f ms   second run %8.1f ms   second / first %s\n' "$1" \
    "$(awk -v t="$first" 'BEGIN { print t / 1000 }')" "$(awk -v t="$second" 'BEGIN { print t / 1000 }')" "$ratio"
}

echo "$folders folders of scan.vis into one folder, twice; --jobs=$jobs; best of $runs rounds; output on /dev/shm"
report planeview "$planeview"
if [ -n "${BEFORE:-}" ]; then report before "$BEFORE"; fi
