#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) in build-fuzz
# and runs each for FUZZ_SECONDS seconds (default 30), FUZZ_JOBS targets at a time (default: one per
# core), starting from seeds made from the samples. FUZZ_FORKS=N runs each target as N worker processes
# (libFuzzer's -fork) for longer campaigns. Fails when a target finds a crash, a sanitizer report or a
# broken property; the input that did it is kept in build-fuzz/artifacts. Arguments name targets
# (default: all). FUZZ_BUILD_DIR picks another build directory; the corpus grown in build-fuzz/corpus is
# reused by the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
# Absolute, since a target may change its working directory.
build=$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-$(nproc)}
forks=${FUZZ_FORKS:-0}
targets=(decoder_fuzz round_trip_fuzz row_render_fuzz path_split_fuzz pgm_header_fuzz terminal_answers_fuzz
         key_parser_fuzz escape_controls_fuzz snapshot_name_fuzz x11_probe_fuzz web_core_fuzz png_photo_fuzz
         command_line_fuzz gdk_pixbuf_loader_fuzz qt_plugin_fuzz)
[ $# -gt 0 ] && targets=("$@")

# Longest input per target: several rows of stream or samples; four rows of samples; paths beyond 80
# characters, where a fixed path buffer would have overflowed; headers beyond the 4096-byte limit; names
# beyond a file name's 255 bytes; pictures that reach 225 rows through run codes or repetition; small
# PNGs; a dozen arguments; a whole stream file in pieces, the picture reached through run codes
# (camera-runs.vis, 39399 bytes), for the gdk-pixbuf loader and the Qt plugin.
declare -A max_len=([decoder_fuzz]=16384 [round_trip_fuzz]=16384 [row_render_fuzz]=1100 [path_split_fuzz]=400
                    [pgm_header_fuzz]=4400 [terminal_answers_fuzz]=2048 [key_parser_fuzz]=2048
                    [escape_controls_fuzz]=1024 [snapshot_name_fuzz]=600 [x11_probe_fuzz]=256
                    [web_core_fuzz]=8192 [png_photo_fuzz]=8192 [command_line_fuzz]=256
                    [gdk_pixbuf_loader_fuzz]=40960 [qt_plugin_fuzz]=40000)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLANEVIEW_FUZZ=ON \
  -DPLANEVIEW_TESTS=OFF -DPLANEVIEW_BENCHMARKS=OFF -DPLANEVIEW_WITH_TERMINAL=OFF -DPLANEVIEW_WITH_WINDOW=OFF \
  >/dev/null
cmake --build "$build" --target "${targets[@]}"
rm -rf "$build/seeds"
./fuzz/make-seeds.sh "$build/seeds"
mkdir -p "$build/artifacts"

# One target: its log in build-fuzz/TARGET.log, status 0 when nothing was found.
fuzz_one() {
  local t=$1 fork=()
  mkdir -p "$build/corpus/$t"
  [ "$forks" -gt 0 ] && fork=(-fork="$forks" -ignore_crashes=0)
  # New inputs go to the first corpus directory; the seeds are only read.
  "$build/fuzz/$t" -max_total_time="$seconds" -max_len="${max_len[$t]:-4096}" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "${fork[@]}" \
    "$build/corpus/$t" "$build/seeds/$t" >"$build/$t.log" 2>&1
}

echo "== fuzzing ${targets[*]}: ${seconds}s each, $jobs at a time"
declare -A pid_of
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  fuzz_one "$t" &
  pid_of[$t]=$!
done
failed=()
for t in "${targets[@]}"; do
  if ! wait "${pid_of[$t]}"; then
    tail -n 60 "$build/$t.log" >&2
    failed+=("$t")
    continue
  fi
  # A forked run (FUZZ_FORKS) prints no stat:: lines: then the last "#N" progress line counts.
  runs=$(awk '/^stat::number_of_executed_units/ {s += $2} END {print s + 0}' "$build/$t.log")
  [ "$runs" -eq 0 ] && runs=$(grep -oE '^#[0-9]+' "$build/$t.log" | tail -n 1 | tr -d '#')
  echo "$t: ${runs:-0} runs"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found a fault in: ${failed[*]} (inputs in $build/artifacts)" >&2
  exit 1
fi
echo "fuzzing: no fault in ${targets[*]} (${seconds}s each)"
