#!/usr/bin/env bash
# ThreadSanitizer over the parts that run threads: builds planeview, strip and the tests of the batch's
# workers and of strip's pieces with -fsanitize=thread, runs those tests, then a batch of mixed files
# (PNG photos, streams, raw pictures, short files, a graymap) with several jobs. Any report fails the
# run. BUILD_DIR chooses the build directory (default build-tsan).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-tsan}
BUILD_DIR=$build CMAKE_EXTRA="-DPLANEVIEW_TESTS=ON -DPLANEVIEW_SANITIZE_THREAD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
-DPLANEVIEW_BENCHMARKS=OFF" ./scripts/build.sh planeview strip batch_test converters_test

# The first report ends the program with status 66, which no program of the project gives: the test
# that ran it fails, and the batch below tells it from a file that failed.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" -R '^batch\.|large_stream'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
for i in $(seq 10 49); do
  cp samples/camera.vis "$work/in/stream$i.vis"
  cp samples/camera-tall.raw "$work/in/tall$i.raw"
  head -c $((256 * i)) samples/astronaut.vis >"$work/in/short$i.vis"
done
{ printf 'P5 256 225 255\n'; head -c $((256 * 225)) samples/camera-tall.raw; } >"$work/in/gray.pgm"
# The PNG photos: snapshots of the streams, made by a batch of their own.
"$build/viewer/planeview" --batch --jobs=8 --save="$work/png" "$work"/in/stream*.vis 2>"$work/err" ||
  { cat "$work/err"; exit 1; }
for png in "$work"/png/*.png; do
  cp "$png" "$work/in/photo-$(basename "$png")"
done

status=0
"$build/viewer/planeview" --batch --jobs=8 --save="$work/out" "$work"/in/* 2>"$work/err" || status=$?
files=$(find "$work/in" -type f | wc -l)
# The short files fail, saved all the same; nothing else fails.
expected="planeview: $files files, 40 failed (40 short); $files snapshots in $work/out"
if [ "$status" -ne 1 ] || [ "$(tail -n 1 "$work/err")" != "$expected" ]; then
  cat "$work/err"
  echo "the mixed batch ended with status $status, not with the expected summary: $expected" >&2
  exit 1
fi
echo "mixed batch of $files files with 8 jobs: no report"
