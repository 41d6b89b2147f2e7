#!/bin/sh
# planeview - with a stream file piped in: the picture read from standard input, the keys from the
# controlling terminal (a detached tmux pane), or none at all.
#   terminal: in the pane, cat x.vis | planeview - second.raw: the piped picture drawn with "-" under
#             it, raw mode on the pane's terminal, space shows the second, Enter ends with status 0, and
#             the pane's settings are as before
#   none-tty: the same with --display=none --save: the run waits for keys typed in the pane, and the
#             snapshot of "-" is the one of the stream file by its name
#   none:     no controlling terminal (setsid): no keys to wait for, the run goes on as after a space
#             and saves both
# Usage: standard_input_test.sh terminal|none-tty|none PLANEVIEW SAMPLE.vis SAMPLE.raw
# Status 77 (skipped) when tmux or setsid is missing.
set -u
# shellcheck source=tests/hosts/process_wait.sh
. "$(dirname "$0")/../hosts/process_wait.sh"
case=$1 planeview=$2 stream=$3 raw=$4
# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"

work=$(mktemp -d)
socket="planeview-stdin-$$"
pane() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'pane kill-server 2>/dev/null; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    if [ "$case" != none ]; then
        echo "--- pane:"; pane capture-pane -p 2>/dev/null | head -n 20
    fi
    exit 1
}

cp "$stream" "$work/picture.vis"
cp "$raw" "$work/second.raw"
# The reference: the stream file by its name.
"$planeview" --display=none --save="$work/by-name" "$work/picture.vis" </dev/null ||
    fail "planeview of the stream file by its name failed"

if [ "$case" = none ]; then
    command -v setsid >/dev/null 2>&1 || skip "setsid is not installed"
    # timeout: a wait for a key that never comes would otherwise hang the test.
    # shellcheck disable=SC2002 # standard input a pipe, not the file
    cat "$work/picture.vis" | setsid -w timeout 20 "$planeview" --display=none --save="$work/out" - "$work/second.raw" \
        >"$work/out.txt" 2>"$work/err.txt"
    status=$?
    [ "$status" -eq 0 ] || fail "status $status without a terminal: $(cat "$work/out.txt" "$work/err.txt")"
    { [ ! -s "$work/out.txt" ] && [ ! -s "$work/err.txt" ]; } || fail "output: $(cat "$work/out.txt" "$work/err.txt")"
    cmp -s "$work/out/-.png" "$work/by-name/picture.png" || fail "the snapshot of - is not that of the stream file"
    [ -s "$work/out/second.png" ] || fail "the second picture was not saved"
    echo "PASS: $case"
    exit 0
fi

command -v tmux >/dev/null 2>&1 || skip "tmux is not installed"
display=--display=terminal
[ "$case" = none-tty ] && display="--display=none --save=$work/out"
cat >"$work/run.sh" <<EOS
cd "$work"
stty -g >"$work/before"
cat picture.vis | sh -c 'echo \$\$ >"$work/pid"; exec "\$@"' sh "$planeview" $display - second.raw
status=\$?
stty -g >"$work/after"
echo \$status >"$work/status"
EOS
printf '%s\n' "while [ ! -e '$work/go' ]; do sleep 0.05; done" "sh '$work/run.sh'" "exec sleep 600" >"$work/pane.sh"
pane new-session -d -x 100 -y 40 "sh $work/pane.sh" || fail "tmux cannot start a session"
touch "$work/go"

# Waits (up to 10 s) until the pane's last line that holds text is $1.
await_last_line() {
    i=0
    until [ "$(pane capture-pane -p | sed '/^ *$/d' | tail -n 1 | sed 's/ *$//')" = "$1" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "the pane's last line is not '$1'"
        sleep 0.1
    done
}

# Waits (up to 10 s) until the pane's terminal is raw, as it is during the key wait.
await_raw_mode() {
    i=0
    # shellcheck disable=SC2020 # spaces and semicolons both end a setting
    until stty -a <"$(pane display-message -p '#{pane_tty}')" | tr ' ;' '\n\n' | grep -qx -- '-icanon'; do
        i=$((i + 1)); [ $i -le 100 ] || fail "the pane's terminal is not in raw mode during the key wait"
        sleep 0.1
    done
}

await_status() {
    i=0
    # The status is written last, once the settings after the run are complete.
    until [ -s "$work/status" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "the program did not end after $1"
        sleep 0.1
    done
    status=$(cat "$work/status")
}

if [ "$case" = terminal ]; then
    await_last_line "-"
    await_raw_mode
    pane send-keys space
    await_last_line "second.raw"
else
    # Raw from the start (the display takes the terminal when it opens); the snapshot once drawn.
    await_raw_mode
    i=0
    until [ -e "$work/out/-.png" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "the picture from standard input was not saved"
        sleep 0.1
    done
    # Settled in the wait for a key: by then a run that goes on without one would have saved the second.
    await_waiting "$(cat "$work/pid")" ||
        fail "the program did not come to wait for a key (status $(cat "$work/status" 2>/dev/null))"
    [ ! -e "$work/out/second.png" ] || fail "the second picture came without a key"
    pane send-keys space
    i=0
    until [ -e "$work/out/second.png" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "space in the pane did not show the second picture"
        sleep 0.1
    done
    cmp -s "$work/out/-.png" "$work/by-name/picture.png" || fail "the snapshot of - is not that of the stream file"
fi
await_raw_mode
pane send-keys Enter
await_status Enter
[ "$status" -eq 0 ] || fail "status $status after Enter, expected 0"
cmp -s "$work/before" "$work/after" ||
    fail "terminal settings changed: before $(cat "$work/before"), after $(cat "$work/after")"
echo "PASS: $case"
