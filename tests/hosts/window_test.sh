#!/bin/sh
# The window display for real, under Xvfb: planeview shows two pictures; each screenshot must be the
# saved PNG with its rows doubled; space goes on, Return ends with status 0. A second run ends by closing
# the window (WM_DELETE_WINDOW), also with status 0.
# SIGTERM during the wait ends it by that signal. Keys without a character go on too (Right, F1), and
# modifier and lock keys alone do not. A short file's rows stay in the window until a key or a close,
# and the status is then 1.
# With standard output or error closed, a failure's message must not land in the window's connection:
# the run ends with status 1 within a few seconds.
# SDL wakes its own wait for events by an event sent to the window over a second connection to the X
# server, which keeps order only within a connection: with that event held back until after the window
# is destroyed (x11_late_wakeup_shim), the server answers BadWindow, and the run must still end with
# status 0 and nothing on standard error.
# An X server resets itself when its last client leaves, and drops a connection that comes meanwhile:
# in front of a server that does so at once (x11_resetting_proxy), the window still opens, since the
# program's probe of the server is no last client before the window library has connected.
# When the X server ends during the wait, or another program destroys the window (xdotool windowclose)
# or kills its connection (xdotool windowkill), the program says so under the name it was run as and
# ends with status 1.
# Resized, the window shows the picture scaled by the largest whole step that fits, centred, black around
# it, pixel for pixel at every size.
# The contact sheet (--sheet): each file's cell, as the PNG page has it, at its place in the window,
# the program then waiting for an event; an arrow and Return open the selected picture as the viewer
# shows it, Escape comes back to the sheet; a click selects a cell and a click on the selected one opens
# it; resized, the cells flow to as many across as fit, and the wheel scrolls; q ends with status 0, or 1
# when a file was not read, and so does closing the window; SIGTERM ends it by the signal, and a window
# destroyed by another program ends it with the viewer's message and status 1.
# Usage: window_test.sh keys|close|terminate|closed_streams|other_keys|hold|hold_close|sizes|late_wakeup|
#        server_gone|window_gone
#        PLANEVIEW SAMPLE.raw [X11_CLOSE_WINDOW [X11_LATE_WAKEUP_SHIM]]
#        window_test.sh reset_connection PLANEVIEW SAMPLE.raw X11_RESETTING_PROXY
#        window_test.sh sheet_cells|sheet_open|sheet_reflow|sheet_quit PLANEVIEW SAMPLE.raw FIND_PICTURE
#        window_test.sh sheet_close PLANEVIEW SAMPLE.raw FIND_PICTURE X11_CLOSE_WINDOW
# Status 77 (skipped) when Xvfb cannot start.
set -u
case=$1 planeview=$2 sample=$3 closer=${4:-} shim=${5:-}

# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"
if [ -z "${PLANEVIEW_UNDER_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null 2>&1 || skip "xvfb-run is not installed (Debian package xvfb)"
    xvfb-run -a -s "-screen 0 2048x1536x24" true >/dev/null 2>&1 || skip "Xvfb cannot start here"
    PLANEVIEW_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 2048x1536x24" sh "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# shellcheck source=tests/hosts/process_wait.sh
. "$(dirname "$0")/process_wait.sh"

cp "$sample" "$work/camera.raw"
# A second picture that differs everywhere: every sample moved by half the scale.
tr '\000-\177\200-\377' '\200-\377\000-\177' <"$sample" >"$work/shifted.raw"
# A third, every sample moved by a quarter of the scale; and a short file: 100 rows and a part of the
# next of that third.
tr '\000-\277\300-\377' '\100-\377\000-\077' <"$sample" >"$work/third.raw"
head -c $((256 * 100 + 17)) "$work/third.raw" >"$work/short.raw"

# Waits until window $1's title contains $2; no more than 10 s.
await_title() {
    i=0
    until xdotool getwindowname "$1" 2>/dev/null | grep -q -- "$2"; do
        i=$((i + 1)); [ $i -le 100 ] || fail "no window titled '$2'"
        sleep 0.1
    done
}

# Waits until window $1 shows the picture $2 exactly, pixel for pixel; no more than 5 s.
await_exact() {
    i=0
    while :; do
        import -window "$1" "$work/shot.png" 2>/dev/null &&
            differing=$(compare -metric AE "$work/shot.png" "$2" null: 2>&1) &&
            return 0
        i=$((i + 1))
        [ $i -le 50 ] || fail "window $1 does not show $2 ($differing pixels differ; $(identify -format '%wx%h' "$work/shot.png" 2>/dev/null))"
        sleep 0.1
    done
}

# Waits until window $1 shows $2 (a 640 x 225 PNG) with rows doubled, pixel for pixel; no more than 5 s.
await_picture() {
    convert "$2" -sample 100%x200% "$work/expected.png" || fail "cannot scale $2"
    await_exact "$1" "$work/expected.png"
}

# Waits up to 10 s for process $1 to end and sets status to its exit status.
await_exit() {
    i=0
    while kill -0 "$1" 2>/dev/null; do
        i=$((i + 1))
        if [ $i -gt 100 ]; then
            kill "$1"
            fail "the program did not end after $2"
        fi
        sleep 0.1
    done
    wait "$1"; status=$?
}

# Waits for the program to end after $1 and checks that it ended as a correct run does: status 0 and
# nothing on standard error.
await_clean_end() {
    await_exit $pid "$1"
    [ $status -eq 0 ] || fail "status $status after $1, expected 0; standard error: $(cat "$work/stderr")"
    [ ! -s "$work/stderr" ] || fail "standard error after $1: $(cat "$work/stderr")"
}

# Checks that standard error, after $1, holds the short file's message and nothing else.
expect_only_short_file_message() {
    [ "$(cat "$work/stderr")" = "planeview: $work/short.raw: short file: 100 of 225 rows" ] ||
        fail "standard error after $1 is not the short file's message alone: $(cat "$work/stderr")"
}

# Finds the window of the running program; no more than 10 s.
find_window() {
    timeout 10 xdotool search --sync --name '^planeview' | head -n 1
}

# Starts the program with options and files "$@" (the first file camera.raw), standard output into
# $work/stdout and standard error into $work/stderr; sets pid and win, and waits for the first
# picture's title.
start_viewing() {
    # shellcheck disable=SC2086 # the launcher's words
    ${launcher:-} "$planeview" --display=window --save="$work/out" "$@" >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    win=$(find_window) || win=
    [ -n "$win" ] || fail "no window appeared; standard error: $(cat "$work/stderr")"
    await_title "$win" camera.raw
}

# Checks that the run ended with status 1 and, on standard error, only "$1: $2" after $3.
expect_ended_with() {
    await_exit $pid "$3"
    [ $status -eq 1 ] || fail "status $status after $3, expected 1; standard error: $(cat "$work/stderr")"
    [ "$(cat "$work/stderr")" = "$1: $2" ] || fail "standard error after $3: $(cat "$work/stderr")"
}

# Shows the short file after camera.raw and checks that its rows stay in the window, after the
# message, while the program waits for a key.
start_holding() {
    start_viewing "$work/camera.raw" "$work/short.raw" "$work/shifted.raw"
    xdotool key --window "$win" space
    await_title "$win" short.raw
    await_picture "$win" "$work/out/short.png"
    await_waiting $pid || fail "the window closed after the short file instead of waiting for a key"
    await_picture "$win" "$work/out/short.png"
    grep -q 'ERR found' "$work/stdout" || fail "no 'ERR found' on standard output while the window waits"
}

# The sheet's layout, as sheet/sheet_grid.h and sheet/sheet_page.h give it: tiles of 168 x 142 after a
# margin of 4, each cell 4 more in.
tile_w=168 tile_h=142
# Sets x and y to cell $1's corner in a window $2 pixels wide.
cell_place() {
    across=$((($2 - 8) / tile_w)); [ $across -ge 1 ] || across=1
    x=$((8 + ($1 % across) * tile_w)) y=$((8 + ($1 / across) * tile_h))
}

# Sets width and height to window $1's size.
window_size() {
    geometry=$(xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: //p')
    width=${geometry%x*} height=${geometry#*x}
}

# The sheet's page of files "$@" as PNG, and each cell cut out of it: $work/cell-N.png from 0.
make_cells() {
    "$planeview" --sheet --output="$work/page.png" "$@" 2>/dev/null
    n=0
    for _ in "$@"; do
        cell_place $n 1016
        convert "$work/page.png" -crop "160x113+$x+$y" +repage "$work/cell-$n.png" || fail "cannot cut cell $n"
        n=$((n + 1))
    done
}

# Waits until window $1 shows cell $2 ($work/cell-$2.png) at its place for the window's width, $3
# pixels higher when given (scrolled); no more than 5 s.
await_cell() {
    i=0
    while :; do
        window_size "$1"
        cell_place "$2" "$width"
        y=$((y - ${3:-0}))
        import -window "$1" "$work/shot.png" 2>/dev/null &&
            found=$("$finder" "$work/shot.png" "$work/cell-$2.png" $x $y 0) && return 0
        i=$((i + 1))
        [ $i -le 50 ] || fail "window $1 ($width x $height) does not show cell $2 at +$x+$y: $found"
        sleep 0.1
    done
}

# Starts the sheet of files "$@" in the window, standard output and error into $work; sets pid and win,
# and waits for the title that names the first file selected.
start_sheet() {
    "$planeview" --sheet --display=window "$@" >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    win=$(find_window) || win=
    [ -n "$win" ] || fail "no sheet window appeared; standard error: $(cat "$work/stderr")"
    await_title "$win" "sheet - $1"
}

# Checks that the sheet ended with status $1 after $2 and that its summary, last on standard error,
# counts the cells shown.
expect_sheet_end() {
    await_exit $pid "$2"
    [ $status -eq "$1" ] || fail "status $status after $2, expected $1; standard error: $(cat "$work/stderr")"
    tail -n 1 "$work/stderr" | grep -q "cells shown in the window" ||
        fail "no summary of the sheet after $2: $(cat "$work/stderr")"
}

case $case in
sheet_*)
    command -v xdotool >/dev/null 2>&1 || skip "xdotool is not installed (Debian package xdotool)"
    command -v import >/dev/null 2>&1 || skip "import is not installed (Debian package imagemagick)"
    finder=$closer closer=$shim
    [ -x "$finder" ] || fail "no find_picture helper"
    ;;
esac

case $case in
sheet_cells)
    files="$work/camera.raw $work/shifted.raw $work/third.raw $work/short.raw"
    # shellcheck disable=SC2086 # the names as words
    make_cells $files
    # shellcheck disable=SC2086
    start_sheet $files
    for n in 0 1 2 3; do await_cell "$win" $n; done
    await_waiting $pid || fail "the sheet does not wait for an event once its cells are shown"
    xdotool key --window "$win" q 2>/dev/null
    expect_sheet_end 1 "q after a short file"
    grep -q "short.raw: short file: 100 of 225 rows" "$work/stderr" || fail "no message of the short file"
    ;;
sheet_open)
    files="$work/camera.raw $work/shifted.raw $work/third.raw"
    # shellcheck disable=SC2086
    make_cells $files
    # shellcheck disable=SC2086
    "$planeview" --batch --save="$work/out" $files 2>/dev/null || fail "cannot save the snapshots"
    # shellcheck disable=SC2086
    start_sheet $files
    await_cell "$win" 1
    xdotool key --window "$win" Right
    await_title "$win" "sheet - $work/shifted.raw"
    xdotool key --window "$win" Return
    await_title "$win" "^planeview - $work/shifted.raw\$"
    # As the viewer shows it at this size: rows doubled, scaled by whole steps, centred on black.
    window_size "$win"
    k=$((width / 640)); [ $((height / 450)) -lt $k ] && k=$((height / 450))
    convert "$work/out/shifted.png" -sample 100%x200% -sample "$((100 * k))%" -background black \
        -extent "${width}x${height}-$(((width - 640 * k) / 2))-$(((height - 450 * k) / 2))" "$work/opened.png" ||
        fail "cannot make the opened picture"
    await_exact "$win" "$work/opened.png"
    xdotool key --window "$win" Escape
    await_title "$win" "sheet - $work/shifted.raw"
    for n in 0 1 2; do await_cell "$win" $n; done
    # Return on the picture comes back too; then End selects the last cell.
    xdotool key --window "$win" Return
    await_title "$win" "^planeview - $work/shifted.raw\$"
    xdotool key --window "$win" Return
    await_title "$win" "sheet - $work/shifted.raw"
    xdotool key --window "$win" End
    await_title "$win" "sheet - $work/third.raw"
    # A click selects, a click on the selected cell opens it.
    cell_place 0 "$width"
    xdotool mousemove --window "$win" $((x + 80)) $((y + 50)) click 1
    await_title "$win" "sheet - $work/camera.raw"
    xdotool click 1
    await_title "$win" "^planeview - $work/camera.raw\$"
    xdotool key --window "$win" Escape
    await_title "$win" "sheet - $work/camera.raw"
    # A file gone since its cell was drawn: the sheet stays, and the title and a message say why.
    rm "$work/third.raw"
    xdotool key --window "$win" End
    await_title "$win" "sheet - $work/third.raw\$"
    xdotool key --window "$win" Return
    await_title "$win" "sheet - $work/third.raw: No such file or directory\$"
    grep -q "^planeview: $work/third.raw: No such file or directory\$" "$work/stderr" ||
        fail "no message for the file gone: $(cat "$work/stderr")"
    xdotool key --window "$win" Left
    await_title "$win" "sheet - $work/shifted.raw\$"
    xdotool key --window "$win" q 2>/dev/null
    expect_sheet_end 1 q
    tail -n 1 "$work/stderr" | grep -q "; 1 picture did not open$" ||
        fail "the summary does not count the picture that did not open: $(cat "$work/stderr")"
    ;;
sheet_reflow)
    set -- "$work/camera.raw" "$work/shifted.raw" "$work/third.raw"
    set -- "$@" "$@" "$@" "$@" "$@"
    make_cells "$@"
    start_sheet "$@"
    xdotool windowmove "$win" 0 0 windowsize "$win" 1016 718
    # Cell 6 starts the second row of six, and the third column of the second row of four.
    await_cell "$win" 6
    [ "$x,$y" = 8,150 ] || fail "cell 6 of a window 1016 wide is at +$x+$y"
    xdotool windowsize "$win" 700 500
    await_cell "$win" 6
    [ "$x,$y" = 344,150 ] || fail "cell 6 of a window 700 wide is at +$x+$y"
    await_cell "$win" 4
    # Four rows of four are taller than the window: a step of the wheel scrolls by half a row.
    xdotool mousemove --window "$win" 300 200 click 5
    await_cell "$win" 4 71
    xdotool key --window "$win" q 2>/dev/null
    expect_sheet_end 0 q
    ;;
sheet_quit)
    printf 'not a picture\n' >"$work/text.raw"
    make_cells "$work/camera.raw" "$work/shifted.raw"
    start_sheet "$work/camera.raw" "$work/shifted.raw"
    await_cell "$win" 1
    xdotool key --window "$win" Q 2>/dev/null
    expect_sheet_end 0 Q
    [ "$(cat "$work/stderr")" = "planeview: 2 files, none failed; 2 cells shown in the window" ] ||
        fail "standard error after Q: $(cat "$work/stderr")"
    start_sheet "$work/camera.raw" "$work/text.raw"
    await_cell "$win" 0
    xdotool key --window "$win" q 2>/dev/null
    expect_sheet_end 1 "q after an unreadable file"
    grep -q "text.raw: " "$work/stderr" || fail "no message of the unreadable file: $(cat "$work/stderr")"
    # SIGTERM while the sheet waits ends the program by the signal.
    start_sheet "$work/camera.raw"
    await_cell "$win" 0
    kill -TERM $pid
    await_exit $pid SIGTERM
    [ $status -eq 143 ] || fail "status $status after SIGTERM on the sheet, expected 143 (ended by the signal)"
    ;;
sheet_close)
    [ -x "$closer" ] || fail "no x11_close_window helper"
    make_cells "$work/camera.raw" "$work/shifted.raw"
    start_sheet "$work/camera.raw" "$work/shifted.raw"
    await_cell "$win" 1
    "$closer" "$win" || fail "cannot send WM_DELETE_WINDOW"
    expect_sheet_end 0 "closing the window"
    # Destroyed by another program, the window is lost as the viewer's is.
    start_sheet "$work/camera.raw" "$work/shifted.raw"
    await_cell "$win" 1
    xdotool windowclose "$win" || fail "xdotool windowclose failed"
    expect_ended_with planeview "the window on DISPLAY=$DISPLAY was destroyed by another program" \
        "xdotool windowclose on the sheet"
    ;;
keys)
    # Under the installed program's name, its modules found as in the build: the window's class must not
    # follow the file's name.
    mkdir -p "$work/viewer"
    cp "$planeview" "$work/viewer/pv-planeview"
    ln -s "$(dirname "$planeview")/../lib" "$work/lib"
    planeview=$work/viewer/pv-planeview
    start_viewing "$work/camera.raw" "$work/shifted.raw"
    await_picture "$win" "$work/out/camera.png"
    # The class that the desktop entry's StartupWMClass names.
    class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../../desktop/org.example.planeview.desktop")
    [ -n "$class" ] || fail "the desktop entry names no StartupWMClass"
    got=$(xprop -id "$win" WM_CLASS)
    [ "$got" = "WM_CLASS(STRING) = \"$class\", \"$class\"" ] || fail "the window's class is $got, not $class"
    xdotool key --window "$win" space
    await_title "$win" shifted.raw
    await_picture "$win" "$work/out/shifted.png"
    # Return ends the program on its press: the release may find the window gone.
    xdotool key --window "$win" Return 2>/dev/null
    await_clean_end Return
    ;;
close)
    [ -x "$closer" ] || fail "no x11_close_window helper"
    start_viewing --palette=z100 "$work/camera.raw" "$work/shifted.raw"
    await_picture "$win" "$work/out/camera.png"
    "$closer" "$win" || fail "cannot send WM_DELETE_WINDOW"
    await_clean_end "closing the window"
    [ ! -e "$work/out/shifted.png" ] || fail "closing went on to the next picture instead of ending"
    ;;
terminate)
    # SIGTERM during the key wait ends the program by the signal, not as if Return had been pressed.
    start_viewing "$work/camera.raw" "$work/shifted.raw"
    kill -TERM $pid
    await_exit $pid SIGTERM
    [ $status -eq 143 ] || fail "status $status after SIGTERM, expected 143 (ended by the signal)"
    [ ! -e "$work/out/shifted.png" ] || fail "SIGTERM went on to the next picture"
    ;;
closed_streams)
    # A short picture writes "ERR found" on standard output; an unwritable save directory writes its
    # message on standard error. Should the window stay for a key after the failure, Return ends it.
    head -c 1000 "$sample" >"$work/short.raw"
    : >"$work/plain"
    for closed in stdout stderr; do
        if [ $closed = stdout ]; then
            shown=short.raw
            "$planeview" --display=window "$work/short.raw" >&- &
        else
            shown=camera.raw
            "$planeview" --display=window --save="$work/plain/out" "$work/camera.raw" 2>&- &
        fi
        pid=$!
        # It ends by itself, or shows the file and comes to wait for a key: then Return ends it.
        i=0
        while is_running $pid && [ $i -lt 100 ]; do
            win=$(xdotool search --name "^planeview.*$shown" 2>/dev/null | head -n 1)
            if [ -n "$win" ] && await_waiting $pid; then
                xdotool key --window "$win" Return 2>/dev/null
                break
            fi
            i=$((i + 1))
            sleep 0.1
        done
        await_exit $pid "a failure with $closed closed"
        [ $status -eq 1 ] || fail "status $status with $closed closed, expected 1"
    done
    ;;
other_keys)
    start_viewing "$work/camera.raw" "$work/shifted.raw" "$work/third.raw"
    await_picture "$win" "$work/out/camera.png"
    # Modifiers and lock keys alone are no key (Caps Lock and Num Lock pressed twice, to leave them as
    # they were); had one counted, Right would pass shifted.raw and F1 end the run.
    xdotool key --window "$win" Shift_L Control_L Alt_L Super_L Caps_Lock Caps_Lock Num_Lock Num_Lock
    xdotool key --window "$win" Right
    await_title "$win" shifted.raw
    await_picture "$win" "$work/out/shifted.png"
    xdotool key --window "$win" F1
    await_title "$win" third.raw
    await_picture "$win" "$work/out/third.png"
    kill -0 $pid 2>/dev/null || fail "the run ended before a key after the last picture"
    xdotool key --window "$win" Return 2>/dev/null
    await_clean_end Return
    ;;
hold)
    start_holding
    # A click is no key: the program wakes for it and waits again.
    xdotool mousemove --window "$win" 320 200
    await_waiting $pid || fail "the held window did not wait after the pointer came in"
    wakes=$(wakes_of $pid)
    xdotool click 1
    await_waiting $pid "$wakes" || fail "a mouse click closed the held window"
    xdotool key --window "$win" space 2>/dev/null
    await_exit $pid "a key on the held window"
    [ $status -eq 1 ] || fail "status $status after the short file, expected 1"
    expect_only_short_file_message "a key on the held window"
    [ ! -e "$work/out/shifted.png" ] || fail "the run went on after the short file"
    ;;
hold_close)
    [ -x "$closer" ] || fail "no x11_close_window helper"
    start_holding
    "$closer" "$win" || fail "cannot send WM_DELETE_WINDOW"
    await_exit $pid "closing the held window"
    [ $status -eq 1 ] || fail "status $status after the short file, expected 1"
    expect_only_short_file_message "closing the held window"
    ;;
late_wakeup)
    [ -x "$closer" ] || fail "no x11_close_window helper"
    [ -f "$shim" ] || fail "no x11_late_wakeup_shim"
    launcher="env LD_PRELOAD=$shim PLANEVIEW_WAKEUP_LOG=$work/wakeups ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
    for ending in Return close; do
        rm -f "$work/wakeups"
        start_viewing "$work/camera.raw" "$work/shifted.raw"
        await_picture "$win" "$work/out/camera.png"
        xdotool key --window "$win" space
        await_title "$win" shifted.raw
        if [ $ending = Return ]; then
            xdotool key --window "$win" Return 2>/dev/null
        else
            "$closer" "$win" || fail "cannot send WM_DELETE_WINDOW"
        fi
        await_clean_end "$ending with the wake-up held back"
        [ "$(tail -n 1 "$work/wakeups" 2>/dev/null)" = "after destroy" ] ||
            fail "the last wake-up did not reach the server after the window was destroyed ($(tr '\n' ' ' <"$work/wakeups" 2>/dev/null))"
    done
    ;;
reset_connection)
    proxy=$closer
    [ -x "$proxy" ] || fail "no x11_resetting_proxy"
    if ! command -v xauth >/dev/null 2>&1; then
        echo "SKIP: xauth is not installed (Debian package xauth)"
        exit 77
    fi
    # The probe's connection is the program's first: were it closed before the window library's
    # connected, the proxy would reset the library's.
    "$proxy" >"$work/proxy" &
    proxy_pid=$!
    trap 'kill $proxy_pid 2>/dev/null; rm -rf "$work"' EXIT
    i=0
    until proxied=$(head -n 1 "$work/proxy") && [ -n "$proxied" ]; do
        i=$((i + 1))
        { [ $i -le 100 ] && is_running $proxy_pid; } || fail "the proxy did not start"
        sleep 0.1
    done
    # The proxy's display takes the real one's cookie.
    cookie=$(xauth list "$DISPLAY" | awk '{ print $3; exit }')
    [ -z "$cookie" ] || xauth add "$proxied" MIT-MAGIC-COOKIE-1 "$cookie" || fail "cannot add the cookie"
    launcher="env DISPLAY=$proxied"
    start_viewing "$work/camera.raw"
    await_picture "$win" "$work/out/camera.png"
    ! grep -qx reset "$work/proxy" || fail "the proxy reset a connection of the program's"
    xdotool key --window "$win" Return 2>/dev/null
    await_clean_end Return
    ;;
server_gone)
    # A server of this case's own, to end: Xvfb writes its display number once it listens.
    command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed (Debian package xvfb)"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    server=$!
    trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
    i=0
    until [ -s "$work/display" ]; do
        i=$((i + 1))
        { [ $i -le 100 ] && is_running $server; } || skip "a second Xvfb cannot start here"
        sleep 0.1
    done
    own=:$(cat "$work/display")
    # Named otherwise, so that the message must give the name the program was run as.
    ln -s "$planeview" "$work/pv-own"
    planeview=$work/pv-own
    DISPLAY=$own
    start_viewing "$work/camera.raw"
    kill $server
    expect_ended_with pv-own "the X server of DISPLAY=$own went away" "the X server ended"
    ;;
window_gone)
    ln -s "$planeview" "$work/pv-own"
    planeview=$work/pv-own
    for ending in windowclose windowkill; do
        start_viewing "$work/camera.raw"
        await_picture "$win" "$work/out/camera.png"
        xdotool "$ending" "$win" || fail "xdotool $ending failed"
        if [ $ending = windowclose ]; then
            expect_ended_with pv-own "the window on DISPLAY=$DISPLAY was destroyed by another program" \
                "xdotool $ending"
        else
            # The server closes the killed client's connection: to the program, its server is gone.
            expect_ended_with pv-own "the X server of DISPLAY=$DISPLAY went away" "xdotool $ending"
        fi
    done
    ;;
sizes)
    start_viewing "$work/camera.raw"
    await_picture "$win" "$work/out/camera.png"
    convert "$work/out/camera.png" -sample 100%x200% "$work/tall.png" || fail "cannot scale camera.png"
    # Whole steps 2, 1 and 3, margins of odd and even widths, and back to the smallest size.
    for size in 1280x900 1000x700 1923x1353 641x451 640x450; do
        w=${size%x*} h=${size#*x}
        k=$((w / 640)); [ $((h / 450)) -lt $k ] && k=$((h / 450))
        left=$(((w - 640 * k) / 2)) top=$(((h - 450 * k) / 2))
        convert "$work/tall.png" -sample "$((100 * k))%" -background black -extent "${w}x${h}-${left}-${top}" \
            "$work/sized.png" || fail "cannot make the picture of $size"
        xdotool windowmove "$win" 0 0 windowsize "$win" "$w" "$h"
        await_exact "$win" "$work/sized.png"
    done
    xdotool key --window "$win" Return 2>/dev/null
    await_clean_end Return
    ;;
*)
    fail "unknown case $case"
    ;;
esac
echo "PASS: $case"
