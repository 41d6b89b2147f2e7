#!/usr/bin/env bash
# Builds the programs and shows a bundled sample picture: the stream file is stripped to a raw image,
# checked by a round trip through rawtovis, and shown with planeview (a window, the terminal, or, where
# neither is there, a saved snapshot). Press space or Return to end.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the build set of packages, and only the programs.
./scripts/build.sh strip rawtovis planeview
build=${BUILD_DIR:-build}

demo=$build/demo
mkdir -p "$demo"
"$build/strip/strip" samples/camera.vis "$demo/camera.raw"
echo "strip: samples/camera.vis -> $demo/camera.raw ($(stat -c %s "$demo/camera.raw") bytes)"
"$build/rawtovis/rawtovis" "$demo/camera.raw" "$demo/camera.vis"
if cmp -s samples/camera.vis "$demo/camera.vis"; then
  echo "rawtovis: $demo/camera.raw -> $demo/camera.vis, identical to the sample"
else
  echo "rawtovis: $demo/camera.vis differs from the sample" >&2
  exit 1
fi

rm -f "$demo"/camera*.png
if [ -t 0 ] && { [ -t 1 ] || [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; }; then
  "$build/viewer/planeview" --save="$demo" "$demo/camera.raw"
else
  "$build/viewer/planeview" --display=none --save="$demo" "$demo/camera.raw" </dev/null
fi
echo "planeview: snapshot of the screen in $demo/camera.png"
