#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. BUILD_DIR and CMAKE_EXTRA choose
# another build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$jobs"
