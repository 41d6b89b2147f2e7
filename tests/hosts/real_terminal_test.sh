#!/bin/sh
# The terminal display in real terminal emulators under Xvfb, as a user sees it. Each case starts the
# terminal on a run of planeview over two pictures (saved with --save, which gives the expected frame),
# takes screenshots, types with xdotool, and ends with Return.
# Each terminal is started with its cell grid pinned to the window's top left corner (no border,
# padding or scrollbar before it), so that the picture, drawn from the first cell, must be at +0+0
# whatever the fonts make of the cells; find_picture checks it there, and says where the picture is
# when it is elsewhere. The tolerance is what the graphics allow: kitty images carry the exact pixels,
# sixel colours are percentages (so within 1 of 255).
#   xterm-sixels: xterm -ti vt340 with TERM=xterm: sixels found by asking; each picture on screen is
#                 the frame with its rows doubled, within 1 level
#   xterm-plain:  plain xterm: symbols, and the screen's text (printed by xterm itself) holds the
#                 file's name under the picture and nothing of the terminal's answers
#   mlterm:       mlterm: sixels, within 1 level
#   kitty:        kitty (software OpenGL): kitty graphics, the frame with its rows doubled, exactly; after
#                 the end the last picture stays, and the shell's next output comes under it
#   kitty-short:  kitty and a short file: after "ERR found" the rows read stay, the shell's output under
#                 them
#   tmux-sixels:  tmux with allow-passthrough on inside xterm -ti vt340: sixels through the passthrough;
#                 after the end no picture stays in the pane, the name line stays on its line and the
#                 shell's next line comes under it
#   tmux-kitty:   the same inside kitty, with kitty graphics through the passthrough
#   tmux-kitty-right, tmux-kitty-below, tmux-sixels-right, tmux-sixels-below: the same with the run in
#                 the right-hand pane of a window split side by side, or in the lower pane of one split
#                 top and bottom, in a terminal large enough for the picture to fit the pane whole:
#                 each picture at the pane's top left corner, in the terminal's pixels from tmux's
#                 report of where the pane is, and nothing but the background on the other pane
#                 (its border aside), while the pictures are shown and after the end
#   tmux-kitty-split, tmux-sixels-split: the window split side by side while the first picture is
#                 shown, the new right-hand pane active: the picture drawn again at the top left of
#                 the run's pane, now the left-hand one, and nothing but the background on the new pane;
#                 then the run's pane active again and the rest as in tmux-kitty
#   tmux-kitty-short: tmux inside kitty and a short file: the rows read stay, the name line and the
#                 messages under them in the pane
#   xterm-answers: xterm -ti vt340 and a file that cannot be opened: the answers to the start-up query
#                 are read before the program ends, and nothing of them is left for the shell
#   xterm-return: space, space and Return typed into xterm before the program starts (the terminal
#                 turns that Return into a line feed): over four files the run ends at the third
#   xterm-late:   xterm -ti vt340 with the first picture from a FIFO written only once the patience for
#                 the terminal's answers is over (as from a slow pipe or ssh): sixels all the same
#   kitty-sheet, xterm-sheet, tmux-kitty-sheet, tmux-sixels-sheet: planeview --sheet over six files
#                 (pictures, a short file, a missing one, a name longer than a tile) in kitty, xterm -ti
#                 vt340, and tmux inside each: every cell read is on the screen where its row and
#                 column put it in the terminal's cells (the pixels of the sheet's pages: kitty's
#                 exactly, sixels within 5, the grays they have); through tmux the names and marks are
#                 the pane's text under their cells, the long one cut to its tile; a key ends it with
#                 the page kept (through tmux its text only) and the shell's lines right under the last
#                 row, nothing scrolled; in kitty a narrower window first lays the page out again
# What the shell writes after the run marks it: a line of text, then a small kitty image of a colour no
# picture has (where the outer terminal is kitty). Once the marker is on the screen, the terminal has
# drawn all the program left.
# Usage: real_terminal_test.sh CASE PLANEVIEW SAMPLE.raw FIND_PICTURE
# Status 77 (skipped), with the reason, when Xvfb or the terminal is not installed or cannot start.
set -u
case=$1 planeview=$2 sample=$3 find_picture=$4

# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"

if [ -z "${PLANEVIEW_UNDER_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null 2>&1 || skip "xvfb-run is not installed (Debian package xvfb)"
    xvfb-run -a -s "-screen 0 1600x1200x24" true >/dev/null 2>&1 || skip "Xvfb cannot start here"
    PLANEVIEW_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1200x24" sh "$0" "$@"
fi

case $case in
xterm-*) program=xterm package=xterm ;;
tmux-kitty*) program=kitty package=kitty ;;
tmux-*) program=xterm package=xterm ;;
mlterm) program=mlterm package=mlterm ;;
kitty*) program=kitty package=kitty ;;
*) echo "FAIL: unknown case $case"; exit 1 ;;
esac
# The terminal's background where no picture is.
case $program in
kitty) background=black ;;
*) background=white ;;
esac
command -v "$program" >/dev/null 2>&1 || skip "$program is not installed (Debian package $package)"
for tool in xdotool import compare convert; do
    command -v $tool >/dev/null 2>&1 || skip "$tool is not installed (Debian packages xdotool, imagemagick)"
done
case $case in
tmux-*) command -v tmux >/dev/null 2>&1 || skip "tmux is not installed" ;;
esac
command -v base64 >/dev/null 2>&1 || skip "base64 is not installed (Debian package coreutils)"
here=$(cd "$(dirname "$0")" && pwd)
if [ "$case" = xterm-return ]; then
    command -v python3 >/dev/null 2>&1 || skip "python3 is not installed: it tells when the typed keys have arrived"
fi

work=$(mktemp -d)
title="planeview-real-$$"
terminal_pid=''
writer_pid=''
cleanup() {
    [ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null
    [ -n "$writer_pid" ] && kill "$writer_pid" 2>/dev/null
    tmux -L "$title" kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
# shellcheck source=tests/hosts/process_wait.sh
. "$here/process_wait.sh"

cp "$sample" "$work/camera.raw"
tr '\000-\177\200-\377' '\200-\377\000-\177' <"$sample" >"$work/shifted.raw"
# A picture cut short: 77 whole rows and a part.
head -c $((77 * 256 + 100)) "$sample" >"$work/short.raw"
files="camera.raw shifted.raw" first=camera.png run_options=--save=out
long=a-picture-with-a-name-longer-than-its-tile.raw
case $case in
*-short) files=short.raw first=short.png ;;
*-sheet)
    cp "$work/camera.raw" "$work/$long"
    cp "$work/shifted.raw" "$work/again.raw"
    files="camera.raw shifted.raw short.raw missing.raw $long again.raw" run_options=--sheet ;;
esac

# The pane of the run: the window's only one, or the right-hand or the lower one of two.
case $case in
*-right) split=-h ;;
*-below) split=-v ;;
*) split= ;;
esac
# The window split side by side while the first picture is shown, the new right-hand pane active.
case $case in
*-split) split_later=-h ;;
*) split_later= ;;
esac

# The marker: 24 x 24 pixels of one colour, sent wrapped for tmux's passthrough inside tmux.
marker_colour='#12ab34'
: >"$work/marker"
case $case in
kitty* | tmux-kitty*)
    pixels=$(i=0; while [ $i -lt 576 ]; do printf '\022\253\064'; i=$((i + 1)); done | base64 -w 0)
    printf '\033_Ga=T,f=24,s=24,v=24,i=7,q=2;%s\033\134' "$pixels" >"$work/marker.kitty"
    case $case in
    tmux-*) { printf '\033Ptmux;'; sed 's/\x1b/\x1b\x1b/g' "$work/marker.kitty"; printf '\033\134'; } >"$work/marker" ;;
    *) cp "$work/marker.kitty" "$work/marker" ;;
    esac ;;
xterm-sheet | tmux-sixels-sheet)
    # A sixel square of 7, 67 and 20 percent, which xterm shows as this colour.
    marker_colour='#11ab33'
    printf '\033Pq#1;2;7;67;20#1!24~-!24~-!24~-!24~\033\134' >"$work/marker.sixels"
    case $case in
    tmux-*) { printf '\033Ptmux;'; sed 's/\x1b/\x1b\x1b/g' "$work/marker.sixels"; printf '\033\134'; } >"$work/marker" ;;
    *) cp "$work/marker.sixels" "$work/marker" ;;
    esac ;;
esac

# The run inside the terminal: the status and the screen's end are written to files; the terminal
# stays open after it for the last screenshot.
if [ "$case" = xterm-return ]; then
    cat >"$work/run.sh" <<EOS
cd "$work"
cp camera.raw third.raw; cp shifted.raw fourth.raw
echo typing >typing
sh "$here/await_typed.sh" 3; echo \$? >typed
"$planeview" --display=terminal camera.raw shifted.raw third.raw fourth.raw
echo \$? >status
exec sleep 600
EOS
elif [ "$case" = xterm-answers ]; then
    # What is left unread in the terminal's input after the run goes to a file.
    cat >"$work/run.sh" <<EOS
cd "$work"
"$planeview" --display=terminal missing.raw
echo \$? >status
stty -icanon min 0 time 5; dd bs=256 count=1 2>/dev/null >left; stty icanon
touch done
exec sleep 600
EOS
else
    cat >"$work/run.sh" <<EOS
cd "$work"
echo "\${TMUX_PANE:-}" >pane
stty size >size
sh -c 'echo \$\$ >pid; exec "\$@"' sh "$planeview" --display=terminal $run_options $files
echo \$? >status
echo 'the shell'; cat marker
exec sleep 600
EOS
fi
if [ "$case" = xterm-late ]; then
    rm "$work/camera.raw"
    mkfifo "$work/camera.raw" || skip "no FIFO can be made here"
fi
if [ "${case#tmux-}" != "$case" ]; then
    # The first pane sets tmux up, then runs the run, or splits the window for it and waits.
    cat >"$work/first-pane.sh" <<EOS
tmux -L "$title" set -g allow-passthrough on
tmux -L "$title" set -g status off
EOS
    if [ -n "$split" ]; then
        printf '%s\n' "tmux -L '$title' split-window $split \"sh '$work/run.sh'\"" 'exec sleep 600' \
            >>"$work/first-pane.sh"
    else
        printf '%s\n' "exec sh '$work/run.sh'" >>"$work/first-pane.sh"
    fi
    cat >"$work/outer.sh" <<EOS
exec tmux -L "$title" -f /dev/null new-session -x 120 -y 40 "sh '$work/first-pane.sh'"
EOS
    inner=$work/outer.sh
else
    inner=$work/run.sh
fi

# Grids of more cells than the picture and its name take with any font of 6 x 12 pixels or more.
case $case in
tmux-sixels-right | tmux-sixels-below | tmux-sixels-split)
    # Two panes, each large enough for the picture at its own size with a font of 6 x 13 pixels.
    xterm -ti vt340 -b 0 -fn fixed -geometry 240x84 -title "$title" -e sh "$inner" &
    tolerance=1 ;;
xterm-sixels | tmux-sixels | xterm-answers | xterm-return | xterm-late | xterm-sheet | tmux-sixels-sheet)
    # xterm runs with TERM=xterm: only its answer tells of sixels.
    xterm -ti vt340 -b 0 -fn fixed -geometry 120x45 -title "$title" -e sh "$inner" &
    tolerance=1 ;;
tmux-kitty-right | tmux-kitty-below | tmux-kitty-split)
    LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o remember_window_size=no -o initial_window_width=1500 \
        -o initial_window_height=1150 -o placement_strategy=top-left -o window_padding_width=0 \
        --title "$title" sh "$inner" &
    tolerance=0 ;;
xterm-plain)
    # The printed screen is moved into place when whole.
    LC_ALL=C.UTF-8 xterm -u8 -b 0 -fn fixed -geometry 120x45 -title "$title" \
        -xrm "XTerm*printerCommand: cat >$work/screen.part && mv $work/screen.part $work/screen.txt" \
        -xrm 'XTerm*printAttributes: 0' \
        -xrm 'XTerm.vt100.translations: #override <Key>F12: print()' -e sh "$inner" &
    tolerance= ;;
mlterm)
    mlterm --sb=false --border=0 -g 120x45 --title "$title" -e sh "$inner" &
    tolerance=1 ;;
kitty* | tmux-kitty*)
    LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o remember_window_size=no -o initial_window_width=1000 \
        -o initial_window_height=700 -o placement_strategy=top-left -o window_padding_width=0 \
        --title "$title" sh "$inner" &
    tolerance=0 ;;
esac
terminal_pid=$!

win=$(timeout 20 xdotool search --sync --name "^$title\$" 2>/dev/null | head -n 1)
[ -n "$win" ] || skip "$program cannot start here (no window within 20 s)"
# Without a window manager keys go to the window under the pointer.
xdotool mousemove --window "$win" 40 40
press() { xdotool mousemove --window "$win" 40 40 key "$1"; }

# Checks (in kitty, whose grid fills the window's 700 pixel rows from the top) that the shell's line
# came under the picture's 450 pixel rows and the name line under them: the marker after it starts at
# least two lines below the picture's last row.
expect_shell_under_the_name() {
    line_height=$((700 / $(cut -d ' ' -f 1 "$work/size")))
    [ "$marker_top" -ge $((450 + 2 * line_height)) ] ||
        fail "the shell's line is not under the picture's name line (the marker at pixel row $marker_top, lines of $line_height)"
}

# Waits (up to 10 s) until the marker is on the screen, whole; its top pixel row in marker_top.
await_marker() {
    i=0
    while :; do
        if import -window "$win" "$work/shot.png" 2>/dev/null; then
            box=$(convert "$work/shot.png" -fill black +opaque "$marker_colour" -format '%@' info: 2>/dev/null)
            case $box in
            24x24+*) marker_top=${box##*+}; marker_left=${box#24x24+}; marker_left=${marker_left%%+*}; return 0 ;;
            esac
        fi
        i=$((i + 1))
        [ $i -le 50 ] || fail "the shell's marker did not come after the run (found $box)"
        sleep 0.2
    done
}

# The pane's text (tmux cases).
pane_text() { tmux -L "$title" capture-pane -p -t "$(cat "$work/pane")" >"$1" || fail "tmux cannot capture the pane"; }

# The number of the first line of file $2 that is exactly $1 (trailing blanks aside), 0 when none.
line_number() {
    awk -v want="$1" '{ sub(/ +$/, "") } $0 == want { print NR; found = 1; exit } END { if (!found) print 0 }' "$2"
}

# Waits (up to 10 s) until the pane shows the shell's line after the run.
await_shell_line() {
    i=0
    until pane_text "$work/after.txt" && [ "$(line_number 'the shell' "$work/after.txt")" -gt 0 ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "the shell's line did not come after the run"
        sleep 0.1
    done
}

# Checks the pane after the end: the line naming file $1 on line $2, and the lines $3 ... after it in
# that order, the last ($4 when given, else $3) on the line under the one before it.
expect_pane_lines() {
    pane_text "$work/after.txt"
    at=$2
    want=$1
    shift 2
    previous=$((at - 1))
    for next in "$want" "$@"; do
        n=$(line_number "$next" "$work/after.txt")
        [ "$n" -gt "$previous" ] ||
            fail "no line '$next' after line $previous of the pane after the end: $(sed '/^ *$/d' "$work/after.txt" | head -n 5)"
        [ "$next" != "$want" ] || [ "$n" -eq "$at" ] || fail "the line '$want' left line $at at the end (now $n)"
        last_gap=$((n - previous))
        previous=$n
    done
    [ "$last_gap" -eq 1 ] || fail "the shell's line is not right under the line before it"
}

# Waits (up to 10 s) until the window shows $1 (a 640 x 225 PNG) with rows doubled at the top left
# corner of the grid, within the case's tolerance.
await_picture() {
    convert "$1" -sample 100%x200% "$work/expected.png" || fail "cannot scale $1"
    # Through tmux the shell's marker lands where tmux last left the outer terminal's cursor, which may
    # be over the picture: its box, once seen, is no part of what the program left.
    mask=
    case $case in
    tmux-*) [ -z "${marker_left:-}" ] ||
        mask="rectangle $marker_left,$marker_top $((marker_left + 23)),$((marker_top + 23))" ;;
    esac
    [ -z "$mask" ] || convert "$work/expected.png" -fill black -draw "$mask" "$work/expected.png"
    i=0
    while :; do
        if import -window "$win" "$work/shot.png" 2>/dev/null; then
            [ -z "$mask" ] || convert "$work/shot.png" -fill black -draw "$mask" "$work/shot.png"
            found=$("$find_picture" "$work/shot.png" "$work/expected.png" "$picture_x" "$picture_y" \
                "$tolerance" 2>&1) && return 0
        fi
        i=$((i + 1))
        [ $i -le 50 ] ||
            fail "the $program window does not show $(basename "$1") with rows doubled within $tolerance of 255 at +$picture_x+$picture_y: $found"
        sleep 0.2
    done
}

# The picture's top left corner in the window's pixels: the grid's, or its pane's in a split window.
picture_x=0 picture_y=0
other_pane=
# Sets picture_x and picture_y to the top left corner of the run's pane, from tmux's report of where
# the pane is in the window's cells and the cells' size in pixels (the grid fills the window from its
# top left corner), and other_pane to the other pane's box up to the border between them. Fails when the
# pane is too small for the picture at its own size, its name line and the line kept free under it.
locate_pane() {
    await_file "$work/size" "the run did not start"
    report=$(tmux -L "$title" display-message -p -t "$(cat "$work/pane")" \
        '#{pane_left} #{pane_top} #{pane_width} #{pane_height} #{window_width} #{window_height}') ||
        fail "tmux does not say where the pane is"
    read -r pane_left pane_top pane_width pane_height window_width window_height <<EOS
$report
EOS
    geometry=$(xdotool getwindowgeometry --shell "$win") || fail "xdotool cannot tell the window's size"
    width=$(echo "$geometry" | sed -n 's/^WIDTH=//p') height=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
    cell_w=$((width / window_width)) cell_h=$((height / window_height))
    picture_x=$((pane_left * cell_w)) picture_y=$((pane_top * cell_h))
    { [ $((pane_width * cell_w)) -ge 640 ] && [ $(((pane_height - 2) * cell_h)) -ge 450 ]; } ||
        fail "a pane of $pane_width x $pane_height cells of $cell_w x $cell_h pixels is too small for the picture"
    if [ -n "$split_later" ]; then
        other_pane="$((width - (pane_width + 1) * cell_w))x$height+$(((pane_width + 1) * cell_w))+0"
    elif [ "$split" = -h ]; then
        other_pane="$(((pane_left - 1) * cell_w))x$height+0+0"
    else
        other_pane="${width}x$(((pane_top - 1) * cell_h))+0+0"
    fi
}

# Checks (in a split window) that the last screenshot shows nothing but the background on the other
# pane, the shell's marker aside (tmux passes it on wherever the outer cursor was); $1 says when.
expect_other_pane_clear() {
    [ -n "$other_pane" ] || return 0
    convert "$work/shot.png" -crop "$other_pane" +repage -fill "$background" -opaque "$marker_colour" \
        "$work/other.png" || fail "cannot cut the other pane out of the screenshot"
    convert "$work/other.png" -fill "$background" -colorize 100 "$work/other-background.png"
    off=$(compare -metric AE -fuzz 10% "$work/other.png" "$work/other-background.png" null: 2>&1)
    [ "$off" -lt 200 ] || fail "the other pane ($other_pane) is drawn over $1: $off pixels off the background"
}

# The bytes planeview has written so far.
written() { sed -n 's/^wchar: //p' "/proc/$(cat "$work/pid")/io"; }

# Splits the window while the first picture is shown, the new pane active, and waits (up to 10 s)
# until planeview has written its picture again for its narrower pane (as many bytes as it wrote before,
# the saved frame and its start-up question aside), then (up to 10 s more) until the picture is at the pane's top left
# corner and the new pane still clear. Then the run's pane is made the active one again, for the keys.
split_while_shown() {
    before=$(written)
    [ -n "$before" ] || skip "/proc does not tell what planeview has written"
    drawn=$((before - $(wc -c <"$work/out/camera.png") - 512))
    tmux -L "$title" split-window "$split_later" -t "$(cat "$work/pane")" 'exec sleep 600' ||
        fail "tmux cannot split the window"
    i=0
    until [ "$(written)" -ge $((before + drawn)) ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "planeview did not draw its picture again after the split ($before bytes before, $(written) now)"
        sleep 0.1
    done
    locate_pane
    i=0
    until await_picture "$work/out/camera.png" && (expect_other_pane_clear "after the split") >"$work/other.txt"; do
        i=$((i + 1)); [ $i -le 50 ] || fail "$(cat "$work/other.txt")"
        sleep 0.2
    done
    tmux -L "$title" select-pane -t "$(cat "$work/pane")" || fail "tmux cannot make the run's pane active"
}

await_file() {
    i=0
    until [ -s "$1" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "$2"
        sleep 0.1
    done
}

await_status() {
    await_file "$work/status" "the program did not end after Return"
    status=$(cat "$work/status")
    [ "$status" -eq 0 ] || fail "status $status after Return, expected 0"
}

# The screen's text, printed by xterm itself (F12 is bound to its print action).
screen_text() {
    rm -f "$work/screen.txt"
    press F12
    await_file "$work/screen.txt" "xterm printed no screen"
}

if [ "$case" = xterm-return ]; then
    await_file "$work/typing" "the run did not start"
    press space; press space; press Return
    await_file "$work/typed" "the keys typed were not awaited"
    [ "$(cat "$work/typed")" -eq 0 ] || fail "the keys typed did not reach the terminal's input"
    await_file "$work/status" "the run did not end: the typed-ahead Return counted as another key"
    [ "$(cat "$work/status")" -eq 0 ] || fail "status $(cat "$work/status") after Return, expected 0"
    echo "PASS: $case"
    exit 0
fi
if [ "$case" = xterm-answers ]; then
    i=0
    until [ -e "$work/done" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "the program did not end after a file that cannot be opened"
        sleep 0.1
    done
    [ "$(cat "$work/status")" -eq 1 ] || fail "status $(cat "$work/status") after an open failure, expected 1"
    [ ! -s "$work/left" ] || fail "the terminal's answers were left for the shell: $(od -An -c "$work/left" | tr -s ' ' | head -c 120)"
    echo "PASS: $case"
    exit 0
fi
if [ "$case" = xterm-late ]; then
    await_file "$work/pid" "the run did not start"
    pid=$(cat "$work/pid")
    i=0
    until waits_to_open "$pid"; do
        i=$((i + 1)); [ $i -le 100 ] || fail "planeview did not come to open the FIFO"
        sleep 0.1
    done
    # The terminal was asked before the FIFO was opened; the picture comes once the patience for the
    # answers (0.1 s from the question) is over. The pause is the late input under test, not a wait.
    sleep 0.15
    cat "$sample" >"$work/camera.raw" &
    writer_pid=$!
fi
if [ "${case%-sheet}" != "$case" ]; then
    # The cells as the sheet's pages draw them: cell k of the first page's first row at 8 + 168 k, 8
    # (160 x 113, in tiles of 168 pixels).
    # shellcheck disable=SC2086 # the file names as words
    (cd "$work" && "$planeview" --sheet --output=page.png $files) >/dev/null 2>&1
    [ -s "$work/page.png" ] || fail "planeview --sheet --output wrote no page"
    for k in 0 1 2 4 5; do
        convert "$work/page.png" -crop "160x113+$((8 + 168 * k))+8" +repage "$work/cell$k.png" ||
            fail "cannot cut cell $k out of the page"
    done
    case $case in
    *sixels* | xterm-*) tolerance=5 ;;
    esac
    # The terminal's cells, from its size in cells and the window's in pixels (the grid fills it from
    # the top left corner); from them the sheet's: a tile takes the columns of 168 pixels, the cells
    # the lines of 113, a row those, its names and its marks.
    await_file "$work/size" "the run did not start"
    rows=$(cut -d ' ' -f 1 "$work/size") columns=$(cut -d ' ' -f 2 "$work/size")
    geometry=$(xdotool getwindowgeometry --shell "$win") || fail "xdotool cannot tell the window's size"
    width=$(echo "$geometry" | sed -n 's/^WIDTH=//p') height=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
    cell_w=$((width / columns)) cell_h=$((height / rows))
    tile=$(((168 + cell_w - 1) / cell_w)) lines=$(((113 + cell_h - 1) / cell_h))
    across=$((columns / tile))
    [ "$across" -ge 2 ] || fail "$columns columns of $cell_w pixels take fewer than 2 tiles of $tile columns"
    row_lines=$((lines + 2))

    # The pane's line (from 1) of the name of cell $1 (from 0), and its tile in the row (from 0).
    names_line() { row=$(($1 / across)); echo $((row * row_lines + lines + 1)); }
    tile_of() { echo $(($1 % across)); }

    # Waits (up to 10 s) until cell $1 is on the screen where its row and column put it.
    await_cell() {
        row=$(($1 / across))
        x=$(($(tile_of "$1") * tile * cell_w)) y=$((row * row_lines * cell_h))
        i=0
        while :; do
            if import -window "$win" "$work/shot.png" 2>/dev/null; then
                found=$("$find_picture" "$work/shot.png" "$work/cell$1.png" "$x" "$y" "$tolerance" 2>&1) && return 0
            fi
            i=$((i + 1))
            [ $i -le 50 ] || fail "cell $1 of the sheet is not at +$x+$y (tiles of $tile columns, rows of $row_lines lines of $cell_w x $cell_h): $found"
            sleep 0.2
        done
    }
    for k in 0 1 2 4 5; do await_cell "$k"; done

    # Through tmux: each name on its row's names line from its tile's first column, within the tile,
    # the marks under them.
    # The text of tile $2 (counted from 0) on the pane's line $1 (from 1), blanks after it left out.
    tile_text() {
        sed -n "$1p" "$work/shown.txt" | cut -c "$(($2 * tile + 1))-$((($2 + 1) * tile))" | sed 's/ *$//'
    }
    case $case in
    tmux-*)
        # The last name on the pane: the rows before it are there too.
        i=0
        until pane_text "$work/shown.txt" && [ "$(tile_text "$(names_line 5)" "$(tile_of 5)")" = again.raw ]; do
            i=$((i + 1)); [ $i -le 100 ] || fail "the pane shows no names under the cells: $(sed '/^ *$/d' "$work/shown.txt" | head -n 3)"
            sleep 0.1
        done
        k=0
        for name in $files; do
            at=$(names_line "$k") column=$(tile_of "$k")
            shown=$(tile_text "$at" "$column")
            if [ "$name" = "$long" ]; then
                case $shown in
                a-pic*...*.raw) [ ${#shown} -eq $((tile - 1)) ] ;;
                *) false ;;
                esac || fail "the long name is '$shown' under its cell, not cut to the $((tile - 1)) columns of its tile"
            else
                [ "$shown" = "$name" ] || fail "'$shown' on line $at at tile $column, not $name"
            fi
            case $name in
            short.raw) mark='ERR found' ;;
            missing.raw) mark='not read' ;;
            *) mark= ;;
            esac
            [ "$(tile_text $((at + 1)) "$column")" = "$mark" ] ||
                fail "'$(tile_text $((at + 1)) "$column")' under $name, not '$mark'"
            k=$((k + 1))
        done ;;
    esac

    if [ "$case" = kitty-sheet ]; then
        # A narrower window while the page waits for its key: the page again, in rows as wide as the
        # terminal now takes.
        xdotool windowsize "$win" 560 500 || fail "xdotool cannot resize the window"
        i=0
        until [ "$(xdotool getwindowgeometry --shell "$win" | sed -n 's/^WIDTH=//p')" = 560 ]; do
            i=$((i + 1)); [ $i -le 50 ] || fail "the window did not take its new size"
            sleep 0.1
        done
        before=$across
        columns=$((560 / cell_w))
        across=$((columns / tile))
        [ "$across" -lt "$before" ] || fail "560 pixels take as many tiles as the window before"
        for k in 0 1 2 4 5; do await_cell "$k"; done
    fi
    press q
    await_file "$work/status" "the program did not end after the key at the end of the sheet"
    [ "$(cat "$work/status")" -eq 1 ] || fail "status $(cat "$work/status") after a sheet with failed files, expected 1"
    # The line under the last row (counted from 0): the names', or their marks' when the last row has
    # the short or the missing file (tiles 2 and 3). The messages, the summary and the shell's line
    # follow there: the first message on that line, the marker on the line after them, each taking
    # the lines its length does in the terminal's columns.
    last_row=$((5 / across))
    under=$(names_line 5)
    [ $((last_row * across)) -gt 3 ] || under=$((under + 1))
    text_lines=0
    for text in 'planeview: short.raw: short file: 77 of 225 rows' 'planeview: missing.raw: No such file or directory' \
        'planeview: 6 files, 2 failed (1 not read, 1 short); 6 cells shown on the terminal' 'the shell'; do
        text_lines=$((text_lines + (${#text} + columns - 1) / columns))
    done
    case $case in
    tmux-*)
        await_shell_line
        [ "$(line_number 'planeview: short.raw: short file: 77 of 225 rows' "$work/after.txt")" -eq $((under + 1)) ] ||
            fail "the messages do not start on line $((under + 1)), under the sheet's last row: $(sed '/^ *$/d' "$work/after.txt" | head -n 12)"
        [ "$(line_number 'the shell' "$work/after.txt")" -eq $((under + text_lines)) ] || fail "the shell's line is not under the summary"
        [ "$(tile_text $((lines + 1)) 0)" = camera.raw ] || fail "the first name left its line at the end"
        # The images go with the end: the first cell's place is the terminal's background. Up to 5 s
        # for tmux to redraw the pane.
        convert -size 160x113 xc:$background "$work/background.png"
        i=0
        while :; do
            import -window "$win" "$work/shot.png"
            convert "$work/shot.png" -crop "160x113+0+0" +repage "$work/crop.png"
            dark=$(compare -metric AE -fuzz 10% "$work/crop.png" "$work/background.png" null: 2>&1)
            [ "$dark" -lt 100 ] && break
            i=$((i + 1))
            [ $i -le 25 ] || fail "the first cell stayed in the pane after the end ($dark pixels off the background)"
            sleep 0.2
        done ;;
    *)
        await_marker
        [ "$marker_top" -eq $(((under + text_lines) * cell_h)) ] ||
            fail "the shell's marker at pixel row $marker_top, not on line $((under + text_lines)) (pixel row $(((under + text_lines) * cell_h))), under the sheet's last row and $text_lines lines of text"
        # Nothing scrolled or written over: the cells are where they were.
        for k in 0 5; do await_cell "$k"; done ;;
    esac
    echo "PASS: $case"
    exit 0
fi
await_file "$work/out/$first" "no first picture was drawn"
case $case in
xterm-plain)
    i=0
    until screen_text && grep -q '^camera\.raw' "$work/screen.txt"; do
        i=$((i + 1)); [ $i -le 20 ] || fail "no line naming camera.raw: $(tail -n 2 "$work/screen.txt")"
        sleep 0.2
    done
    # Symbols on every line above the name, and no trace of the answers to the query.
    [ "$(LC_ALL=C grep -c "$(printf '\342[\224\225\226]')" "$work/screen.txt")" -ge 30 ] ||
        fail "no picture of symbols on the screen"
    if LC_ALL=C grep -aqE '\?6[0-9];|[0-9];[0-9]+c|i=31|AAAA|Gi=' "$work/screen.txt"; then
        fail "answer bytes on the screen: $(LC_ALL=C grep -aoE '\?6[0-9];[^ ]*|i=31[^ ]*' "$work/screen.txt" | head -n 1)"
    fi
    press space
    i=0
    until screen_text && grep -q '^shifted\.raw' "$work/screen.txt"; do
        i=$((i + 1)); [ $i -le 20 ] || fail "space did not show the second picture"
        sleep 0.2
    done
    press Return
    await_status
    ;;
*-short)
    await_file "$work/status" "the program did not end after the short file"
    [ "$(cat "$work/status")" -eq 1 ] || fail "status $(cat "$work/status") after a short file, expected 1"
    # All the program left is drawn: the rows read are still where they were.
    await_marker
    await_picture "$work/out/short.png"
    case $case in
    tmux-*)
        pane_text "$work/after.txt"
        name_at=$(line_number short.raw "$work/after.txt")
        [ "$name_at" -gt 1 ] || fail "no name line under the picture in the pane"
        expect_pane_lines short.raw "$name_at" 'ERR found' 'planeview: short.raw: short file: 77 of 225 rows' \
            'the shell' ;;
    *) expect_shell_under_the_name ;;
    esac
    ;;
*)
    [ -z "$split" ] || locate_pane
    await_picture "$work/out/camera.png"
    expect_other_pane_clear "with the first picture"
    [ -z "$split_later" ] || split_while_shown
    press space
    await_file "$work/out/shifted.png" "space did not show the second picture"
    await_picture "$work/out/shifted.png"
    expect_other_pane_clear "with the second picture"
    case $case in
    tmux-*) pane_text "$work/shown.txt"; name_at=$(line_number shifted.raw "$work/shown.txt") ;;
    esac
    press Return
    await_status
    case $case in
    tmux-*)
        # The name line stays where it was, the shell's next line under it.
        await_shell_line
        expect_pane_lines shifted.raw "$name_at" 'the shell'
        # Nothing of the picture stays over the pane's text. Its place is the terminal's background.
        # Up to 5 s for tmux to redraw the pane.
        convert -size 640x450 xc:$background "$work/background.png"
        i=0
        while :; do
            import -window "$win" "$work/shot.png"
            convert "$work/shot.png" -crop "640x450+$picture_x+$picture_y" +repage "$work/crop.png"
            dark=$(compare -metric AE -fuzz 10% "$work/crop.png" "$work/background.png" null: 2>&1)
            [ "$dark" -lt 200 ] && break
            i=$((i + 1))
            [ $i -le 25 ] || fail "the picture stayed in the pane after the end ($dark pixels off the background)"
            sleep 0.2
        done
        expect_other_pane_clear "after the end"
        ;;
    kitty)
        await_marker
        await_picture "$work/out/shifted.png"
        expect_shell_under_the_name
        ;;
    esac
    ;;
esac
echo "PASS: $case"
