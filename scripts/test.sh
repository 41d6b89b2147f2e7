#!/usr/bin/env bash
# Builds everything and runs every test. BUILD_DIR and CMAKE_EXTRA choose another build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja ${CMAKE_EXTRA:-}
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
