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

# ms CMD...: one run's time in milliseconds, its outputs removed after it.
ms() {
  local t0 t1
  t0=$(date +%s%N)
  "$@"
  t1=$(date +%s%N)
  rm -f "$out/out" "$out/out.pgm"
  echo $(((t1 - t0) / 1000000))
}
cat_to() { cat "$1" >"$out/out"; }

# paired BASELINE_INPUT CMD...: $runs rounds of cat of BASELINE_INPUT, then CMD, so that each pair meets
# the same load. Prints the best of each and the median of the rounds' ratios.
paired() {
  local baseline=$1
  shift
  local cats=() cmds=() ratios=()
  for _ in $(seq "$runs"); do
    local c p
    c=$(ms cat_to "$baseline")
    p=$(ms "$@")
    cats+=("$c")
    cmds+=("$p")
    ratios+=("$(awk -v a="$p" -v b="$c" 'BEGIN { printf "%.3f", a / b }')")
  done
  printf '%s %s %s\n' "$(printf '%s\n' "${cmds[@]}" | sort -n | head -1)" \
    "$(printf '%s\n' "${cats[@]}" | sort -n | head -1)" \
    "$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END { printf "%.2f", r[int((NR + 1) / 2)] }')"
}

echo "input: $mib MiB raw, stream of the same; $runs rounds of cat, then the program; output on /dev/shm"
echo "best program ms, best cat ms, the median of the rounds' ratios"
row() {
  local label=$1 note=$2
  shift 2
  local best base ratio
  read -r best base ratio < <(paired "$@")
  printf '%-9s %6s ms   cat %6s ms   ratio %s%s\n' "$label" "$best" "$base" "$ratio" "$note"
}
mib_of() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }
row rawtovis "" "$work/in.raw" "$rawtovis" "$work/in.raw" "$out/out"
row strip "" "$work/in.vis" "$strip" "$work/in.vis" "$out/out"
row rawtovis "   (from a .pgm)" "$work/in.pgm" "$rawtovis" "$work/in.pgm" "$out/out"
row strip "   (to a .pgm)" "$work/in.vis" "$strip" "$work/in.vis" "$out/out.pgm"
row strip "   (run-coded photo, $(mib_of "$work/runs.vis") to $(mib_of "$work/runs.raw"); cat of the output)" \
  "$work/runs.raw" "$strip" "$work/runs.vis" "$out/out"
row strip "   (240-fold runs, $(mib_of "$work/longest.vis") to $(mib_of "$work/longest.raw"); cat of the output)" \
  "$work/longest.raw" "$strip" "$work/longest.vis" "$out/out"
