# shellcheck shell=sh
# Sourced by the shell tests. skip REASON...: the test cannot run on this host (a tool missing, a server
# that cannot start): "SKIP: REASON" and status 77; with PLANEVIEW_NO_SKIP=1, where every tool must be
# there, "FAIL: cannot run (PLANEVIEW_NO_SKIP=1): REASON" and status 1 instead. It ends the test from
# the shell itself, not from a subshell.
skip() {
    if [ "${PLANEVIEW_NO_SKIP:-0}" = 1 ]; then
        echo "FAIL: cannot run (PLANEVIEW_NO_SKIP=1): $*"
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}
