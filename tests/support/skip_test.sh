#!/bin/sh
# The skip helpers of each language: skip (shell), PLANEVIEW_SKIP (C++, through skip_case) and skip()
# of tests/web/browser.cjs. Each skips with status 77 and "SKIP: REASON", and under PLANEVIEW_NO_SKIP=1
# fails with status 1 and the reason.
# Usage: skip_test.sh SKIP_CASE
set -u
skip_case=$1
support=$(dirname "$0")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect NAME STATUS PATTERN COMMAND...: COMMAND ends with STATUS and its output holds PATTERN (grep -F).
expect() {
    name=$1 want=$2 pattern=$3
    shift 3
    out=$("$@" 2>&1)
    got=$?
    [ "$got" -eq "$want" ] || fail "$name: status $got, expected $want: $out"
    printf '%s\n' "$out" | grep -qF -- "$pattern" || fail "$name: no '$pattern' in: $out"
}

expect "shell skip" 77 "SKIP: no such tool" env -u PLANEVIEW_NO_SKIP sh -c ". '$support/skip.sh'; skip no such tool; exit 0"
expect "shell skip, NO_SKIP=0" 77 "SKIP: no such tool" env PLANEVIEW_NO_SKIP=0 sh -c ". '$support/skip.sh'; skip no such tool; exit 0"
expect "shell failure" 1 "FAIL: cannot run (PLANEVIEW_NO_SKIP=1): no such tool" \
    env PLANEVIEW_NO_SKIP=1 sh -c ". '$support/skip.sh'; skip no such tool; exit 0"

expect "C++ skip" 0 "[  SKIPPED ] 1 test" env -u PLANEVIEW_NO_SKIP "$skip_case"
expect "C++ failure" 1 "cannot run (PLANEVIEW_NO_SKIP=1): no such tool, 3 MiB needed" env PLANEVIEW_NO_SKIP=1 "$skip_case"
env -u PLANEVIEW_NO_SKIP "$skip_case" | grep -qF "went on" && fail "C++ skip went on after PLANEVIEW_SKIP"
env PLANEVIEW_NO_SKIP=1 "$skip_case" | grep -qF "went on" && fail "C++ failure went on after PLANEVIEW_SKIP"

if command -v node >/dev/null 2>&1; then
    browser=$(cd "$support/../web" && pwd)/browser.cjs
    script="process.exitCode = require('$browser').skip('no such tool')"
    expect "node skip" 77 "SKIP: no such tool" env -u PLANEVIEW_NO_SKIP node -e "$script"
    expect "node failure" 1 "FAIL: cannot run (PLANEVIEW_NO_SKIP=1): no such tool" env PLANEVIEW_NO_SKIP=1 node -e "$script"
else
    echo "node is not installed: the page tests' skip() not checked"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS: skip helpers"
