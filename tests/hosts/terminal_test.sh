#!/bin/sh
# The terminal display for real, in a detached tmux pane: the picture appears as symbols from the top
# left with its file's name under it, keys are read in raw mode without echo, one key press at a time,
# and the pane's terminal settings (stty -g) are the same after the program as before it.
#   enter:     space shows the second picture, Enter ends with status 0
#   interrupt: Ctrl-C during the key wait ends the program (status 130) and the picture stays
#   resize:    shrinking the pane during the key wait redraws the picture smaller
#   right:     Right (three bytes) over three files shows the second and waits
#   typeahead: three spaces sent at once over four files: each counts, the fourth shows and waits
#   stop:      Ctrl-Z under an interactive sh gives the shell its settings back; fg goes raw again and
#              redraws; Enter then ends with status 0
#   kitty:     --graphics=kitty inside tmux: the image goes out wrapped for tmux's passthrough, the outer
#              cursor moved to the pane's top left corner inside the wrapper (saved and restored); at the
#              end it is deleted (tmux would leave it over other text), and the name line stays on its
#              line with the shell's next line under it
# Failures, and what the user sees after them:
#   unopened:  a file that cannot be opened: the message and the file's name with the reason stay on the
#              screen, and nothing is left unread for the shell
#   short:     a short file: "ERR found" and the line naming the file stay under the picture
#   kitty_short: the same with --graphics=kitty inside tmux: the image is not deleted, and the name
#              line, the messages and the shell's next line stay under it
#   missing:   a picture, space, then a file that cannot be opened: the name line stays as it was, the
#              message and the file's name with the reason on lines of their own under it
#   missing_sixels: the same with sixels forced through tmux in an 80 x 24 pane that the picture fills:
#              the picture's lines are erased (tmux knows nothing of the image), and the name line and
#              the messages stay whole although the messages scroll the pane
#   cut:       a pattern of 25 pictures, then Return: the line saying that 19 were taken stays under the
#              picture (the picture's clearing of the screen took its first writing)
#   return:    space, space and Return typed before the program starts (the terminal turns Return into a
#              line feed): over four files the run ends at the third, status 0
#   fill:      an 80 x 24 pane that the picture fills: nothing scrolls at the end
#   wide:      a name of 40 CJK characters (80 columns) in a 60-column pane: cut to 59 columns, on one
#              line, the picture from the top line
#   piped:     standard output a file, not the terminal: the program refuses with the reason and status
#              1, writes nothing into the file and asks the terminal nothing
# Usage: terminal_test.sh CASE PLANEVIEW SAMPLE.raw
# Status 77 (skipped) when tmux is not installed.
set -u
case=$1 planeview=$2 sample=$3

# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"
command -v tmux >/dev/null 2>&1 || skip "tmux is not installed"

work=$(mktemp -d)
socket="planeview-test-$$"
pane() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'pane kill-server 2>/dev/null; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    echo "--- pane:"; pane capture-pane -p 2>/dev/null | head -n 20
    exit 1
}
# shellcheck source=tests/hosts/process_wait.sh
. "$(dirname "$0")/process_wait.sh"

# Four pictures that differ everywhere: the sample, and its samples moved by a half, a quarter and
# three quarters of the scale.
cp "$sample" "$work/camera.raw"
tr '\000-\177\200-\377' '\200-\377\000-\177' <"$sample" >"$work/shifted.raw"
tr '\000-\277\300-\377' '\100-\377\000-\077' <"$sample" >"$work/third.raw"
tr '\000-\077\100-\377' '\300-\377\000-\277' <"$sample" >"$work/fourth.raw"
options=
# A picture cut short (77 whole rows and a part), and a name 80 columns wide.
head -c $((77 * 256 + 100)) "$sample" >"$work/short.raw"
wide=$(printf '%s' "画像" | awk '{ for (i = 0; i < 20; i++) printf "%s", $0 }').raw
cp "$sample" "$work/$wide"
width=100 height=40 before_run='' after_run='' redirect=''
case $case in
kitty) files="camera.raw"; options=--graphics=kitty; after_run="echo 'the shell'" ;;
kitty_short) files="short.raw"; options=--graphics=kitty; after_run="echo 'the shell'" ;;
right) files="camera.raw shifted.raw third.raw" ;;
typeahead) files="camera.raw shifted.raw third.raw fourth.raw" ;;
unopened) files="missing.raw" ;;
short) files="short.raw" ;;
missing) files="camera.raw missing.raw" ;;
missing_sixels) files="camera.raw missing.raw"; options=--graphics=sixels; width=80 height=24 ;;
cut)
    for n in 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25; do
        cp "$sample" "$work/cut$n.raw"
    done
    files="'cut*.raw'" ;;
return)
    command -v python3 >/dev/null 2>&1 || {
        echo "SKIP: python3 is not installed: it tells when the typed keys have arrived"
        exit 77
    }
    files="camera.raw shifted.raw third.raw fourth.raw"
    before_run="touch '$work/typing'; sh '$(cd "$(dirname "$0")" && pwd)/await_typed.sh' 3; echo \$? >'$work/typed'" ;;
fill) files="camera.raw"; width=80 height=24 ;;
wide) files="$wide"; width=60 height=20 ;;
piped) files="camera.raw"; redirect=">'$work/picture.out'" ;;
*) files="camera.raw shifted.raw" ;;
esac

# The run: settings before and after, the program's process id, and the status. Its shell outlives a
# Ctrl-C (a trap, not an ignore, so that the program gets the default action) to report the status.
# What is left unread in the terminal's input after the run goes to a file.
cat >"$work/run.sh" <<EOS
trap : INT
cd "$work"
stty -g >"$work/before"
$before_run
sh -c 'echo \$\$ >"$work/pid"; exec "\$@"' sh "$planeview" --display=terminal $options $files $redirect
echo \$? >"$work/status"
$after_run
stty -g >"$work/after"
stty -icanon min 0 time 3; dd bs=256 count=1 2>/dev/null >"$work/left"; stty "\$(cat "$work/before")"
touch "$work/done"
EOS
# The pane waits for the go, so that its output is logged from the first byte. For the stop case it
# is an interactive shell with job control, where the run is typed as a user would.
if [ "$case" = stop ]; then
    printf '%s\n' "while [ ! -e '$work/go' ]; do sleep 0.05; done" "PS1='$ ' exec sh -i" >"$work/pane.sh"
else
    printf '%s\n' 'trap : INT' "while [ ! -e '$work/go' ]; do sleep 0.05; done" "sh '$work/run.sh'" "exec sleep 600" >"$work/pane.sh"
fi
pane new-session -d -x $width -y $height "sh $work/pane.sh" || fail "tmux cannot start a session"
pane pipe-pane -o "cat >>$work/output" || fail "tmux cannot log the pane"
touch "$work/go"
if [ "$case" = stop ]; then
    i=0
    until pane capture-pane -p | grep -q '^\$'; do
        i=$((i + 1)); [ $i -le 100 ] || fail "no prompt of the interactive shell"
        sleep 0.1
    done
    pane send-keys "sh $work/run.sh" Enter
fi

# Lines of the pane holding block or box-drawing symbols (UTF-8 E2 94..E2 96).
symbol_lines() {
    pane capture-pane -p | LC_ALL=C grep -c "$(printf '\342[\224\225\226]')"
}

# Waits (up to 10 s) until the pane shows a picture of at least $1 symbol lines starting on its first
# line, all at most $2 columns wide, different from the capture in file $3 (if given).
await_picture() {
    i=0
    while :; do
        pane capture-pane -p >"$work/capture"
        lines=$(LC_ALL=C grep -c "$(printf '\342[\224\225\226]')" "$work/capture")
        first=$(head -n 1 "$work/capture" | LC_ALL=C grep -c "$(printf '\342[\224\225\226]')")
        widest=$(sed 's/ *$//' "$work/capture" | LC_ALL=C.UTF-8 wc -L)
        if [ "$lines" -ge "$1" ] && [ "$first" -eq 1 ] && [ "$widest" -le "$2" ] &&
            { [ -z "${3:-}" ] || ! cmp -s "$work/capture" "$3"; }; then
            return 0
        fi
        i=$((i + 1)); [ $i -le 100 ] || fail "no picture of $1+ symbol lines within $2 columns (got $lines lines, $widest wide)"
        sleep 0.1
    done
}

# Waits (up to 10 s) until the pane's last line that holds text names file $1.
await_name() {
    i=0
    until [ "$(pane capture-pane -p | sed '/^ *$/d' | tail -n 1 | sed 's/ *$//')" = "$1" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "the picture of $1 is not named under it"
        sleep 0.1
    done
}

# Checks that the program, all keys sent taken, waits for the next with the picture of file $1 shown.
expect_waiting() {
    await_waiting "$(cat "$work/pid")" ||
        fail "the program did not come to wait for a key (status $(cat "$work/status" 2>/dev/null))"
    await_name "$1"
}

# How often the program has cleared the screen so far.
screen_clears() {
    LC_ALL=C grep -o "$(printf '\033')\[2J" "$work/output" | wc -l
}

pane_settings() {
    # shellcheck disable=SC2020 # spaces and semicolons both end a setting
    stty -a <"$(pane display-message -p '#{pane_tty}')" | tr ' ;' '\n\n' >"$work/settings"
}

# Checks that the terminal is in raw mode without echo while the program waits.
expect_raw_mode() {
    pane_settings
    grep -qx -- '-icanon' "$work/settings" || fail "canonical mode still on during the key wait"
    grep -qx -- '-echo' "$work/settings" || fail "echo still on during the key wait"
    grep -qx -- 'isig' "$work/settings" || fail "signals off during the key wait: Ctrl-C would be a key"
}

# Waits (up to 10 s) for the program's status (and the look at what it left unread).
await_status() {
    i=0
    until [ -s "$work/status" ] && [ -e "$work/done" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "the program did not end after $1"
        sleep 0.1
    done
    status=$(cat "$work/status")
}

expect_settings_restored() {
    cmp -s "$work/before" "$work/after" ||
        fail "terminal settings changed: before $(cat "$work/before"), after $(cat "$work/after")"
}

# The number of the pane's first line that is exactly $1 (0 when none), in the capture file $2.
line_number() {
    awk -v want="$1" '{ sub(/ +$/, "") } $0 == want { print NR; found = 1; exit } END { if (!found) print 0 }' "$2"
}

# Waits (up to 10 s) until the shell's line after the run is in the pane and in its log: all the program
# wrote came before it.
await_shell_line() {
    i=0
    until pane capture-pane -p | grep -qx 'the shell *' && LC_ALL=C grep -aq 'the shell' "$work/output"; do
        i=$((i + 1)); [ $i -le 100 ] || fail "the shell's line did not come after the run"
        sleep 0.1
    done
}

# Checks that the capture file $1 holds the lines $2, $3, ... in that order, each a line of its own.
expect_lines_in_order() {
    file=$1; shift
    previous=0
    for want in "$@"; do
        n=$(line_number "$want" "$file")
        [ "$n" -gt "$previous" ] || fail "no line '$want' after line $previous once the program ended"
        previous=$n
    done
}

expect_nothing_left_unread() {
    [ ! -s "$work/left" ] || fail "bytes left for the shell to read: $(od -An -c "$work/left" | tr -s ' ' | head -c 200)"
}

case $case in
piped)
    await_status "the refusal"
    [ "$status" -eq 1 ] || fail "status $status with standard output a file, expected 1"
    [ ! -s "$work/picture.out" ] || fail "$(wc -c <"$work/picture.out") bytes written into the file"
    expect_nothing_left_unread
    pane capture-pane -p >"$work/capture"
    expect_lines_in_order "$work/capture" \
        'planeview: cannot show in the terminal: standard output is not a terminal'
    expect_settings_restored
    echo "PASS: $case"; exit 0 ;;
unopened)
    await_status "the open failure"
    [ "$status" -eq 1 ] || fail "status $status after a file that cannot be opened, expected 1"
    expect_nothing_left_unread
    pane capture-pane -p >"$work/capture"
    expect_lines_in_order "$work/capture" 'cant open inputfile--exiting!!' \
        'planeview: missing.raw: No such file or directory'
    expect_settings_restored
    echo "PASS: $case"; exit 0 ;;
kitty_short)
    await_status "the short file"
    [ "$status" -eq 1 ] || fail "status $status after a short file, expected 1"
    await_shell_line
    wrapped_kitty="$(printf '\033Ptmux;\033\033_G')"
    # The image in its wrapper after a move of the outer cursor to the pane's top left corner, saved.
    placed_kitty="$(printf '\033Ptmux;\033\0337\033\033[1;1H\033\033_G')"
    LC_ALL=C grep -Fq "${placed_kitty}a=T,f=100" "$work/output" || fail "no kitty image wrapped for tmux was sent"
    # Nothing deletes the image after it was sent.
    LC_ALL=C awk -v image="${placed_kitty}a=T" -v deletion="${wrapped_kitty}a=d" '
        index($0, image) { sent = 1; $0 = substr($0, index($0, image)) }
        sent && index($0, deletion) { deleted = 1 }
        END { exit !deleted }' "$work/output" && fail "the kitty image of the short file was deleted at the end"
    pane capture-pane -p >"$work/capture"
    [ "$(line_number short.raw "$work/capture")" -gt 1 ] || fail "the name line is not under the picture"
    expect_lines_in_order "$work/capture" short.raw 'ERR found' 'planeview: short.raw: short file: 77 of 225 rows' \
        'the shell'
    expect_settings_restored
    echo "PASS: $case"; exit 0 ;;
short)
    await_status "the short file"
    [ "$status" -eq 1 ] || fail "status $status after a short file, expected 1"
    pane capture-pane -p >"$work/capture"
    [ "$(symbol_lines)" -ge 10 ] || fail "the picture did not stay on the screen"
    expect_lines_in_order "$work/capture" short.raw 'ERR found' 'planeview: short.raw: short file: 77 of 225 rows'
    expect_nothing_left_unread
    expect_settings_restored
    echo "PASS: $case"; exit 0 ;;
missing)
    await_picture 10 100
    await_name camera.raw
    pane send-keys space
    await_status "space and a file that cannot be opened"
    [ "$status" -eq 1 ] || fail "status $status after a file that cannot be opened, expected 1"
    pane capture-pane -p >"$work/capture"
    [ "$(symbol_lines)" -ge 10 ] || fail "the picture did not stay on the screen"
    expect_lines_in_order "$work/capture" camera.raw 'cant open inputfile--exiting!!' \
        'planeview: missing.raw: No such file or directory'
    expect_settings_restored
    echo "PASS: $case"; exit 0 ;;
missing_sixels)
    await_name camera.raw
    pane send-keys space
    await_status "space and a file that cannot be opened"
    [ "$status" -eq 1 ] || fail "status $status after a file that cannot be opened, expected 1"
    pane capture-pane -p >"$work/capture"
    expect_lines_in_order "$work/capture" camera.raw 'cant open inputfile--exiting!!' \
        'planeview: missing.raw: No such file or directory'
    expect_settings_restored
    echo "PASS: $case"; exit 0 ;;
cut)
    await_picture 10 100
    pane send-keys Enter
    await_status "Return"
    [ "$status" -eq 0 ] || fail "status $status after Return, expected 0"
    pane capture-pane -p >"$work/capture"
    expect_lines_in_order "$work/capture" 'planeview: 25 names, the first 19 taken (--batch or --no-limit takes all)'
    expect_settings_restored
    echo "PASS: $case"; exit 0 ;;
return)
    i=0
    until [ -e "$work/typing" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "the run did not start"
        sleep 0.05
    done
    pane send-keys space space Enter
    await_status "space, space and Return typed ahead"
    [ "$(cat "$work/typed")" -eq 0 ] || fail "the keys typed did not reach the terminal's input"
    [ "$status" -eq 0 ] || fail "status $status after Return, expected 0"
    ! LC_ALL=C grep -q fourth.raw "$work/output" || fail "the typed-ahead Return counted as another key: fourth.raw shown"
    LC_ALL=C grep -q third.raw "$work/output" || fail "the typed-ahead spaces did not show third.raw"
    expect_settings_restored
    echo "PASS: $case"; exit 0 ;;
fill)
    await_picture 10 80
    await_name camera.raw
    pane capture-pane -p >"$work/shown"
    [ "$(sed -n 1p "$work/shown" | LC_ALL=C grep -c "$(printf '\342[\224\225\226]')")" -eq 1 ] ||
        fail "the picture does not start on the first line"
    pane send-keys Enter
    await_status Enter
    [ "$status" -eq 0 ] || fail "status $status after Enter, expected 0"
    pane capture-pane -p >"$work/after-run"
    cmp -s "$work/shown" "$work/after-run" ||
        fail "the screen moved at the end: $(diff "$work/shown" "$work/after-run" | head -n 4)"
    expect_settings_restored
    echo "PASS: $case"; exit 0 ;;
wide)
    await_picture 10 60
    expected=
    for n in 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do expected="$expected画像"; done
    expected="$expected画"  # 29 characters of 2 columns: 58 of the 59 that fit
    i=0
    until [ "$(pane capture-pane -p | sed '/^ *$/d' | tail -n 1 | sed 's/ *$//')" = "$expected" ]; do
        i=$((i + 1))
        [ $i -le 100 ] || fail "the name is not cut to 59 columns on one line: $(pane capture-pane -p | sed '/^ *$/d' | tail -n 2)"
        sleep 0.1
    done
    pane send-keys Enter
    await_status Enter
    [ "$status" -eq 0 ] || fail "status $status after Enter, expected 0"
    expect_settings_restored
    echo "PASS: $case"; exit 0 ;;
esac

if [ "$case" = kitty ]; then
    # A detached session has no outer terminal to take images: what matters is what was sent.
    await_name camera.raw
    pane capture-pane -p >"$work/shown"
    name_line=$(line_number camera.raw "$work/shown")
    wrapped_kitty="$(printf '\033Ptmux;\033\033_G')"
    # The image in its wrapper after a move of the outer cursor to the pane's top left corner, saved.
    placed_kitty="$(printf '\033Ptmux;\033\0337\033\033[1;1H\033\033_G')"
    i=0
    until LC_ALL=C grep -Fq "${placed_kitty}a=T,f=100" "$work/output"; do
        i=$((i + 1)); [ $i -le 100 ] || fail "no kitty image wrapped for tmux was sent"
        sleep 0.1
    done
    pane send-keys Enter
    await_status Enter
    [ "$status" -eq 0 ] || fail "status $status after Enter, expected 0"
    await_shell_line
    tail -c 100 "$work/output" | LC_ALL=C grep -aq "${wrapped_kitty}a=d,d=I" ||
        fail "the kitty image was not deleted at the end"
    # The name line where it was, the shell's next line under it.
    pane capture-pane -p >"$work/capture"
    [ "$(line_number camera.raw "$work/capture")" -eq "$name_line" ] ||
        fail "the name line left line $name_line at the end"
    [ "$(line_number 'the shell' "$work/capture")" -eq $((name_line + 1)) ] ||
        fail "the shell's next line is not under the name line (line $(line_number 'the shell' "$work/capture"))"
    expect_settings_restored
    echo "PASS: $case"
    exit 0
fi
await_picture 10 100
await_name camera.raw
pane capture-pane -e -p | grep -q "$(printf '\033')\[38;" || fail "the symbols carry no colours"
expect_raw_mode

case $case in
enter)
    cp "$work/capture" "$work/first"
    pane send-keys space
    await_picture 10 100 "$work/first"
    await_name shifted.raw
    expect_raw_mode
    pane send-keys Enter
    await_status Enter
    [ "$status" -eq 0 ] || fail "status $status after Enter, expected 0"
    ;;
interrupt)
    pane send-keys C-c
    await_status Ctrl-C
    [ "$status" -eq 130 ] || fail "status $status after Ctrl-C, expected 130 (killed by SIGINT)"
    [ "$(symbol_lines)" -ge 10 ] || fail "the picture did not stay on the screen"
    ;;
resize)
    clears_before=$(screen_clears)
    pane resize-window -x 30 -y 12
    i=0
    until [ "$(screen_clears)" -gt "$clears_before" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "no redraw after the resize"
        sleep 0.1
    done
    await_picture 6 30
    pane send-keys Enter
    await_status Enter
    [ "$status" -eq 0 ] || fail "status $status after Enter, expected 0"
    ;;
right)
    pane send-keys Right
    await_name shifted.raw
    expect_waiting shifted.raw
    pane send-keys Enter
    await_status Enter
    [ "$status" -eq 0 ] || fail "status $status after Enter, expected 0"
    ;;
typeahead)
    pane send-keys space space space
    await_name fourth.raw
    expect_waiting fourth.raw
    pane send-keys Enter
    await_status Enter
    [ "$status" -eq 0 ] || fail "status $status after Enter, expected 0"
    ;;
stop)
    clears_before=$(screen_clears)
    pane send-keys C-z
    # Stopped: the shell has the terminal back as it was before the run.
    i=0
    until pane_settings && grep -qx -- 'icanon' "$work/settings"; do
        i=$((i + 1))
        [ $i -le 100 ] || fail "the terminal stayed raw after Ctrl-Z: $(tr '\n' ' ' <"$work/settings")"
        sleep 0.1
    done
    stty -g <"$(pane display-message -p '#{pane_tty}')" >"$work/stopped"
    cmp -s "$work/before" "$work/stopped" ||
        fail "settings during the stop: $(cat "$work/stopped"), before: $(cat "$work/before")"
    [ ! -s "$work/status" ] || fail "Ctrl-Z ended the program"
    pane send-keys fg Enter
    i=0
    until [ "$(screen_clears)" -gt "$clears_before" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "no redraw after fg"
        sleep 0.1
    done
    await_picture 10 100
    await_name camera.raw
    expect_raw_mode
    pane send-keys Enter
    await_status Enter
    [ "$status" -eq 0 ] || fail "status $status after fg and Enter, expected 0"
    ;;
*)
    fail "unknown case $case"
    ;;
esac
expect_settings_restored
echo "PASS: $case"
