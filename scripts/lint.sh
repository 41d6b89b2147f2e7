#!/usr/bin/env bash
# Lint over everything the project writes; fails on any finding:
#   cppcheck and clang-tidy (checks in .clang-tidy, tests/.clang-tidy, bench/.clang-tidy) over every C
#   and C++ source in git, with the compile database of BUILD_DIR (default build, configured here when
#   needed); the fuzz targets, which only a clang fuzz build compiles, with their include path given;
#   the shell scripts of scripts/, tests/, bench/ and .ci/ through shellcheck (exceptions in place);
#   ESLint (eslint.config.cjs, pinned in web/package-lock.json with the browser tests' driver) over the
#   page's scripts, its service worker and the Node scripts of its tests and benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
build=${BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8

cmake -S . -B "$build" -G Ninja >/dev/null
mapfile -t files < <(git ls-files '*.cpp' '*.c' ':!:fuzz/*')
fuzz_files=(fuzz/*.cpp)
fuzz_includes=(-I.)
# The gdk-pixbuf loader's target takes gdk-pixbuf's headers: clang-tidy is given them as system headers,
# which it does not check. It parses the Qt plugin's target with Qt's headers, which want
# position-independent code; cppcheck goes without them, as with the other libraries' headers.
read -r -a pixbuf_includes <<<"$(pkg-config --cflags-only-I gdk-pixbuf-2.0 2>/dev/null || true)"
fuzz_tidy_flags=("${fuzz_includes[@]}" "${pixbuf_includes[@]/#-I/-isystem}")
if pkg-config --exists Qt5Gui; then
  read -r -a qt_flags < <(pkg-config --cflags Qt5Gui)
  fuzz_tidy_flags+=("${qt_flags[@]}" -fPIC)
fi
# Shell scripts: by name, or by their first line.
shell_files=()
while IFS= read -r f; do
  case $f in
  *.sh) shell_files+=("$f") ;;
  *) head -n 1 "$f" | grep -qE '^#!.*[/ ](ba|da)?sh$' && shell_files+=("$f") ;;
  esac
done < <(git ls-files scripts tests bench .ci)

failed=0
echo "== cppcheck"
# Suppressed, and why:
#   useStlAlgorithm: short raw loops read better here than the algorithms it proposes.
#   unusedStructMember: test-case tables are read through GoogleTest's GetParam(), which it cannot see.
#   readdirCalled, getpwnamCalled: each is called on one thread only, and readdir_r is deprecated.
#   unreachableCode: cppcheck takes raise() to never return; the tests raise signals that are ignored
#     or caught, and go on.
#   constParameterCallback: Google Benchmark's functions take a State& by its signature.
suppressions=(--suppress=useStlAlgorithm --suppress=unusedStructMember --suppress=readdirCalled
              --suppress=getpwnamCalled --suppress=unreachableCode --suppress=constParameterCallback)
common=("--enable=warning,performance,portability,style" --std=c++20 --inline-suppr --error-exitcode=1 --quiet
        --library=googletest --library=posix "${suppressions[@]}")
filters=()
for f in "${files[@]}"; do filters+=("--file-filter=$f"); done
cppcheck "${common[@]}" -j "$jobs" --project="$build/compile_commands.json" "${filters[@]}" || failed=1
cppcheck "${common[@]}" "${fuzz_includes[@]}" "${fuzz_files[@]}" || failed=1

echo "== clang-tidy"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet >"$log" 2>&1 || failed=1
for f in "${fuzz_files[@]}"; do
  clang-tidy --quiet "$f" -- -std=c++20 "${fuzz_tidy_flags[@]}" >>"$log" 2>&1 || failed=1
done
# Only the findings; clang-tidy also counts the warnings it filtered out.
grep -v 'warnings\? generated\.$' "$log" || true

echo "== shellcheck (${#shell_files[@]} scripts)"
shellcheck -x "${shell_files[@]}" || failed=1

echo "== ESLint"
# The pinned modules, installed by the build's npm ci.
cmake --build "$build" --target planeview_web_test_modules >/dev/null
NODE_PATH=$build/web-test/node_modules "$build/web-test/node_modules/.bin/eslint" --max-warnings 0 \
  web/page web/worker tests/web bench/web || failed=1

if [ "$failed" -ne 0 ]; then
  echo "lint: findings above" >&2
  exit 1
fi
echo "lint: no findings"
