#!/usr/bin/env bash
# Installs what is missing (the test set of install-deps.sh), builds everything with the tests (which
# must then be there) and runs every test. BUILD_DIR and CMAKE_EXTRA choose another build; CTEST_ARGS
# are passed to ctest (e.g. "-LE big_file" leaves out the 4 GiB test).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
CMAKE_EXTRA="-DPLANEVIEW_TESTS=ON ${CMAKE_EXTRA:-}" ./scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
# shellcheck disable=SC2086
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$jobs" ${CTEST_ARGS:-}
