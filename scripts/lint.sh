#!/usr/bin/env bash
# cppcheck and clang-tidy (checks in .clang-tidy) over the project's sources, with the compile database
# of BUILD_DIR (default build, configured here when needed); fails on any finding. The fuzz targets,
# which only a clang fuzz build compiles, are checked with their include paths given directly.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
build=${BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8

cmake -S . -B "$build" -G Ninja >/dev/null
dirs=(stream pgm text names process convert strip rawtovis machine keyboard hosts hosts/terminal render snapshot viewer
      web/core tests/converters tests/faults tests/render tests/web bench/web)
files=()
for d in "${dirs[@]}"; do files+=("$d"/*.cpp); done
fuzz_files=(fuzz/*.cpp)
fuzz_includes=(-I.)

failed=0
echo "== cppcheck"
# Suppressed, and why:
#   useStlAlgorithm: short raw loops read better here than the algorithms it proposes.
#   unusedStructMember: test-case tables are read through GoogleTest's GetParam(), which it cannot see.
#   readdirCalled, getpwnamCalled: each is called on one thread only, and readdir_r is deprecated.
suppressions=(--suppress=useStlAlgorithm --suppress=unusedStructMember --suppress=readdirCalled
              --suppress=getpwnamCalled)
common=(--enable=warning,performance,portability,style --std=c++20 --inline-suppr --error-exitcode=1 --quiet
        --library=googletest --library=posix "${suppressions[@]}")
filters=()
for d in "${dirs[@]}"; do filters+=("--file-filter=$d/*.cpp"); done
cppcheck "${common[@]}" -j "$jobs" --project="$build/compile_commands.json" "${filters[@]}" || failed=1
cppcheck "${common[@]}" "${fuzz_includes[@]}" "${fuzz_files[@]}" || failed=1

echo "== clang-tidy"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet >"$log" 2>&1 || failed=1
for f in "${fuzz_files[@]}"; do
  clang-tidy --quiet "$f" -- -std=c++20 "${fuzz_includes[@]}" >>"$log" 2>&1 || failed=1
done
# Only the findings; clang-tidy also counts the warnings it filtered out.
grep -v 'warnings\? generated\.$' "$log" || true

if [ "$failed" -ne 0 ]; then
  echo "lint: findings above" >&2
  exit 1
fi
echo "lint: no findings"
