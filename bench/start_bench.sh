#!/usr/bin/env bash
# planeview's start, whole runs timed from outside (bench/start/process_start.cpp), each against
# /bin/true in the same run: the cost of starting any program. planeview --version, and one picture
# rendered and saved (--display=none --save, the snapshot on /dev/shm, replaced at every run). Best and
# median of RUNS (default 200). BEFORE=path/to/another/planeview adds its times, for a before and after.
#   bench/start_bench.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
runs=${RUNS:-200}
planeview=$build/viewer/planeview
timer=$build/bench/start/process_start
for program in "$planeview" "$timer"; do
  [ -x "$program" ] || { echo "build first: $program" >&2; exit 1; }
done
picture=$(cd "$(dirname "$0")/../samples" && pwd)/camera.vis
out=$(mktemp -d /dev/shm/planeview-bench-XXXXXX)
trap 'rm -rf "$out"' EXIT
cat "$picture" "$planeview" >/dev/null

before=${BEFORE:-}
read -r true_best true_median < <("$timer" "$runs" /bin/true)
printf '| run | best | median | best / /bin/true |%s\n' "${before:+ before: best | before / /bin/true |}"
printf '| --- | --- | --- | --- |%s\n' "${before:+ --- | --- |}"
printf '| /bin/true | %s ms | %s ms | 1.0 |%s\n' "$true_best" "$true_median" "${before:+ | |}"
row() {
  local label=$1
  shift
  local best median then=""
  read -r best median < <("$timer" "$runs" "$planeview" "$@")
  if [ -n "$before" ]; then
    local before_best
    read -r before_best _ < <("$timer" "$runs" "$before" "$@")
    then=" $before_best ms | $(awk -v a="$before_best" -v b="$true_best" 'BEGIN { printf "%.1f", a / b }') |"
  fi
  printf '| %s | %s ms | %s ms | %s |%s\n' "$label" "$best" "$median" \
    "$(awk -v a="$best" -v b="$true_best" 'BEGIN { printf "%.1f", a / b }')" "$then"
}
row "planeview --version" --version
row "one picture saved (--display=none --save)" --display=none --save="$out" --replace "$picture"
