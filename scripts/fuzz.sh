#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) in build-fuzz
# and runs each for FUZZ_SECONDS seconds (default 30), starting from seeds made from the samples. Fails
# when a target finds a crash, a sanitizer report or a broken invariant; the input that did it is kept
# in build-fuzz/artifacts. Arguments name targets (default: all four). FUZZ_BUILD_DIR picks another
# build directory; the corpus grown in build-fuzz/corpus is reused by the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
# Absolute, since a target may change its working directory.
build=$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")
seconds=${FUZZ_SECONDS:-30}
targets=(decoder_fuzz round_trip_fuzz row_render_fuzz path_split_fuzz)
[ $# -gt 0 ] && targets=("$@")

# Longest input per target: several rows of stream or samples; paths beyond 80 characters, where a fixed
# path buffer would have overflowed.
declare -A max_len=([decoder_fuzz]=16384 [round_trip_fuzz]=16384 [row_render_fuzz]=8192 [path_split_fuzz]=400)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLANEVIEW_FUZZ=ON \
  -DPLANEVIEW_TESTS=OFF -DPLANEVIEW_BENCHMARKS=OFF -DPLANEVIEW_WITH_TERMINAL=OFF -DPLANEVIEW_WITH_WINDOW=OFF \
  >/dev/null
cmake --build "$build" --target "${targets[@]}"
rm -rf "$build/seeds"
./fuzz/make-seeds.sh "$build/seeds"

failed=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts"
  echo "== fuzzing $t for ${seconds}s"
  # New inputs go to the first corpus directory; the seeds are only read.
  if ! "$build/fuzz/$t" -max_total_time="$seconds" -max_len="${max_len[$t]:-4096}" -timeout=10 \
       -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
       "$build/corpus/$t" "$build/seeds/$t" 2>"$build/$t.log"; then
    tail -n 60 "$build/$t.log" >&2
    failed+=("$t")
    continue
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$build/$t.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found a fault in: ${failed[*]} (inputs in $build/artifacts)" >&2
  exit 1
fi
echo "fuzzing: no fault in ${targets[*]} (${seconds}s each)"
