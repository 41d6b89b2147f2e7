#!/usr/bin/env bash
# Whole-program speed of strip and rawtovis against cat of the same input, measured in one run.
# Inputs sit in the page cache; every output goes to tmpfs (/dev/shm), where cat cannot copy inside the
# kernel either. Prints the best of several runs of each and the ratios to cat; the graymap routes
# (strip to a .pgm, rawtovis from one) against cat of the same input; strip of streams with run codes
# against cat of what it writes: a real digitizer file (samples/camera-runs.vis) repeated to MIB, and the
# worst case, every byte the longest run (240 output bytes an input byte), MIB of output.
#   bench/converters.sh [BUILD_DIR] [MIB]
set -euo pipefail
build=${1:-build}
mib=${2:-512}
runs=${RUNS:-5}
strip=$build/strip/strip
rawtovis=$build/rawtovis/rawtovis
{ [ -x "$strip" ] && [ -x "$rawtovis" ]; } || { echo "build first: $strip, $rawtovis" >&2; exit 1; }
samples=$(cd "$(dirname "$0")/../samples" && pwd)

work=$(mktemp -d "${TMPDIR:-/var/tmp}/planeview-bench-XXXXXX")
out=$(mktemp -d /dev/shm/planeview-bench-XXXXXX)
trap 'rm -rf "$work" "$out"' EXIT

head -c "$((mib * 1024 * 1024))" /dev/urandom >"$work/in.raw"
"$rawtovis" "$work/in.raw" "$out/in.vis" && mv "$out/in.vis" "$work/in.vis"
{ printf 'P5\n256 %d\n255\n' "$((mib * 4096))"; cat "$work/in.raw"; } >"$work/in.pgm"
# The run-coded photo, repeated: about a MiB of whole copies, then as many MiB as asked.
for _ in $(seq 27); do cat "$samples/camera-runs.vis"; done >"$work/piece.vis"
for _ in $(seq "$mib"); do cat "$work/piece.vis"; done >"$work/runs.vis"
truncate -s "$((mib * 1024 * 1024))" "$work/runs.vis"
# One sample, then nothing but 240-fold runs: MIB MiB of output.
head -c "$((mib * 1024 * 1024 / 240))" /dev/zero | tr '\0' '\237' >"$work/longest.vis"
printf '\077' | dd of="$work/longest.vis" conv=notrunc status=none
"$strip" "$work/runs.vis" "$out/runs.raw" && mv "$out/runs.raw" "$work/runs.raw"
"$strip" "$work/longest.vis" "$out/longest.raw" && mv "$out/longest.raw" "$work/longest.raw"
cat "$work"/* >/dev/null  # into the page cache

# best_ms CMD...: the fastest of $runs runs, in milliseconds.
best_ms() {
  local best=""
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    "$@"
    t1=$(date +%s%N)
    local ms=$(((t1 - t0) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    rm -f "$out/out" "$out/out.pgm"
  done
  echo "$best"
}
cat_to() { cat "$1" >"$out/out"; }

cat_raw=$(best_ms cat_to "$work/in.raw")
rawtovis_ms=$(best_ms "$rawtovis" "$work/in.raw" "$out/out")
cat_vis=$(best_ms cat_to "$work/in.vis")
strip_ms=$(best_ms "$strip" "$work/in.vis" "$out/out")
cat_pgm=$(best_ms cat_to "$work/in.pgm")
rawtovis_pgm_ms=$(best_ms "$rawtovis" "$work/in.pgm" "$out/out")
strip_pgm_ms=$(best_ms "$strip" "$work/in.vis" "$out/out.pgm")
cat_runs_out=$(best_ms cat_to "$work/runs.raw")
strip_runs_ms=$(best_ms "$strip" "$work/runs.vis" "$out/out")
cat_longest_out=$(best_ms cat_to "$work/longest.raw")
strip_longest_ms=$(best_ms "$strip" "$work/longest.vis" "$out/out")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "input: $mib MiB raw, stream of the same; best of $runs runs; output on /dev/shm"
printf '%-9s %6s ms   cat %6s ms   ratio %s\n' rawtovis "$rawtovis_ms" "$cat_raw" "$(ratio "$rawtovis_ms" "$cat_raw")"
printf '%-9s %6s ms   cat %6s ms   ratio %s\n' strip "$strip_ms" "$cat_vis" "$(ratio "$strip_ms" "$cat_vis")"
printf '%-9s %6s ms   cat %6s ms   ratio %s   (from a .pgm)\n' rawtovis "$rawtovis_pgm_ms" "$cat_pgm" \
  "$(ratio "$rawtovis_pgm_ms" "$cat_pgm")"
printf '%-9s %6s ms   cat %6s ms   ratio %s   (to a .pgm)\n' strip "$strip_pgm_ms" "$cat_vis" \
  "$(ratio "$strip_pgm_ms" "$cat_vis")"
mib_of() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }
printf '%-9s %6s ms   cat %6s ms   ratio %s   (run-coded photo, %s to %s; cat of the output)\n' strip \
  "$strip_runs_ms" "$cat_runs_out" "$(ratio "$strip_runs_ms" "$cat_runs_out")" "$(mib_of "$work/runs.vis")" \
  "$(mib_of "$work/runs.raw")"
printf '%-9s %6s ms   cat %6s ms   ratio %s   (240-fold runs, %s to %s; cat of the output)\n' strip \
  "$strip_longest_ms" "$cat_longest_out" "$(ratio "$strip_longest_ms" "$cat_longest_out")" \
  "$(mib_of "$work/longest.vis")" "$(mib_of "$work/longest.raw")"
