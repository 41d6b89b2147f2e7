#!/usr/bin/env bash
# Installs what building needs when it is missing (the build set of install-deps.sh) and builds;
# arguments name targets (default: all). BUILD_DIR and CMAKE_EXTRA choose another build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh build
build=${BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja ${CMAKE_EXTRA:-} >/dev/null
cmake --build "$build" -j "$jobs" "${targets[@]}"
