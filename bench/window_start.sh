#!/usr/bin/env bash
# planeview's window under Xvfb (1024 x 768, no window manager): from the program's start to the first
# frame on the screen, and the program's peak resident memory, for one picture
# (bench/window/first_frame.cpp watches Xvfb's screen in memory). Best and median of RUNS (default 10),
# against the baseline of a plain X viewer measured in the same run: ImageMagick's display of the same
# picture as a 640 x 450 PNG (skipped where display is not installed). BEFORE=path/to/another/planeview
# adds its figures, for a before and after.
#   bench/window_start.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
runs=${RUNS:-10}
planeview=$build/viewer/planeview
timer=$build/bench/window/first_frame
for program in "$planeview" "$timer"; do
  [ -x "$program" ] || { echo "build first: $program" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (Debian package xvfb)" >&2; exit 1; }
picture=$(cd "$(dirname "$0")/../samples" && pwd)/camera-tall.raw
work=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

# A free display number, the screen kept in $work.
for n in $(seq 90 120); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -fbdir "$work" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
  xvfb=""
done
[ -n "$xvfb" ] || { echo "Xvfb did not start" >&2; exit 1; }

# measure PLANEVIEW | measure COMMAND ARGUMENT...: "best_ms median_ms median_peak_mib"; a planeview alone
# is given its window and the picture.
measure() {
  local frames=() peaks=() command=("$@")
  [ $# -eq 1 ] && command=("$1" --display=window "$picture")
  for _ in $(seq "$runs"); do
    read -r ms kib < <(DISPLAY=$display "$timer" "$work/Xvfb_screen0" "${command[@]}")
    frames+=("$ms")
    peaks+=("$kib")
    sleep 0.2
  done
  printf '%s\n' "${frames[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%s %s ", a[1], a[int((NR + 1) / 2)] }'
  printf '%s\n' "${peaks[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.1f\n", a[int((NR + 1) / 2)] / 1024 }'
}

printf '| program | first frame, best | median | peak resident (median) |\n| --- | --- | --- | --- |\n'
# Alternated, so that a change in the machine's load falls on both.
read -r best median mib < <(measure "$planeview")
printf '| %s | %s ms | %s ms | %s MiB |\n' "$planeview" "$best" "$median" "$mib"
if command -v display >/dev/null; then
  "$planeview" --tall -o "$work/picture.png" "$picture"
  read -r dbest dmedian dmib < <(measure display -geometry +0+0 "$work/picture.png")
  printf '| ImageMagick display | %s ms | %s ms | %s MiB |\n' "$dbest" "$dmedian" "$dmib"
  awk -v p="$median" -v d="$dmedian" 'BEGIN { printf "median ratio planeview / display: %.2f\n", p / d }'
fi
if [ -n "${BEFORE:-}" ]; then
  read -r best median mib < <(measure "$BEFORE")
  printf '| %s | %s ms | %s ms | %s MiB |\n' "$BEFORE" "$best" "$median" "$mib"
fi
