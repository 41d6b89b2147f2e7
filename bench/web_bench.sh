#!/usr/bin/env bash
# The web page's speed against the native render call, in the same run: page load to the first picture
# after a file is chosen, and a picture's render in the page (see bench/web/page_bench.cjs).
#   bench/web_bench.sh [BUILD_DIR]     (LOADS and BATCHES change the counts; BIG_FILES, MANY_FILES and
#   BEFORE_SITE those of the bounds)
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
native=$build/bench/web/web_core_bench
for needed in "$native" "$build/web/index.html" "$build/web-test/node_modules/playwright-core"; do
  [ -e "$needed" ] || { echo "build first (with emscripten, nodejs and npm installed): $needed" >&2; exit 1; }
done
# The program's render loop alone (225 rows of camera-tall.raw into the video memory), by Google
# Benchmark, when it is built: a second baseline, in microseconds.
loop_us=0
viewer_bench=$build/bench/viewer/viewer_bench
if [ -x "$viewer_bench" ]; then
  loop_us=$("$viewer_bench" --benchmark_filter='^render_loop$' --benchmark_format=json 2>/dev/null |
    awk -F': ' '/"real_time"/ { sub(",", "", $2); print $2; exit }')
fi

# A raw image and a stream file; for each, the native baseline first, then the page.
for input in raw:camera-tall.raw stream:camera.vis; do
  kind=${input%%:*}
  picture=$root/samples/${input#*:}
  baseline=$("$native" "$kind" "$picture" "${BATCHES:-50}")
  NODE_PATH=$build/web-test/node_modules node "$root/bench/web/page_bench.cjs" "$build/web" "$kind" "$picture" \
    "$baseline" "$loop_us" "${LOADS:-10}" "${BATCHES:-50}"
done

# The page's bounds: the renderer's peak memory over 60 files of 100 MB, and the longest task over
# 1,000 files (bench/web/page_bounds_bench.cjs); BEFORE_SITE=DIR measures another build of the page too.
NODE_PATH=$build/web-test/node_modules node "$root/bench/web/page_bounds_bench.cjs" "$build/web" "$root/samples" \
  ${BEFORE_SITE:+"$BEFORE_SITE"}
