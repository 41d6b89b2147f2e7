#!/usr/bin/env bash
# The bash completion of the three programs, under installed names (pv-...):
#   table:  loaded by bash-completion's own loader from a completions directory by the command's name,
#           each case completed through the function that `complete -p` names, with the words as bash
#           splits them; the values offered for --display, --graphics, --input and --palette, and the
#           options, are the ones planeview --help lists, and rawtovis's --input values the ones
#           rawtovis --help lists
#   tab:    an interactive bash in a tmux pane, Tab pressed after partial words: the line as bash
#           completes it
# Usage: completion_test.sh table|tab COMPLETION_SCRIPT PLANEVIEW RAWTOVIS
# Status 77 (skipped) when bash-completion (or, for tab, tmux) is not installed.
set -u
export LC_ALL=C
mode=$1 script=$2 planeview=$3 rawtovis=$4
# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"

loader=/usr/share/bash-completion/bash_completion
[ -r "$loader" ] || skip "bash-completion is not installed ($loader)"

work=$(mktemp -d)
socket="planeview-completion-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A completions directory as an install under the prefix pv- leaves it, and files to complete.
mkdir -p "$work/completions" "$work/files/pics" "$work/files/out"
for program in strip rawtovis planeview; do cp "$script" "$work/completions/pv-$program"; done
touch "$work/files/camera.vis" "$work/files/camera.raw" "$work/files/pics/a.raw"

if [ "$mode" = table ]; then
    # Each case: the words as bash splits them (COMP_WORDBREAKS holds '='), '|', the replies sorted.
    cat >"$work/cases" <<'EOF'
pv-strip --he|--help
pv-strip -|-- --help --version
pv-strip camera.vis --ver|--version
pv-strip cam|camera.raw camera.vis
pv-strip camera.vis -- -|
pv-strip -- cam|camera.raw camera.vis
pv-rawtovis camera.raw c|camera.raw camera.vis
pv-rawtovis --v|--version
pv-rawtovis --i|--input=
pv-rawtovis -|-- --help --input= --version
pv-rawtovis --input = j|jpeg
pv-rawtovis --input w|webp
pv-rawtovis --input = raw c|camera.raw camera.vis
pv-strip --i|
pv-planeview --disp|--display=
pv-planeview --display =|auto none terminal window
pv-planeview --display = t|terminal
pv-planeview --display t|terminal
pv-planeview --graphics =|auto iterm2 kitty sixels symbols
pv-planeview --input = s|stream
pv-planeview --input = p|pgm png
pv-planeview --b|--batch
pv-planeview --jobs = |
pv-planeview --palette =|gray z100
pv-planeview --save =|out pics
pv-planeview --save = p|pics
pv-planeview --no|--no-limit
pv-planeview --display = none --ta|--tall
pv-planeview --palette z100 --r|--replace
pv-planeview --thumbnail = 1|1024 128
pv-planeview --thumbnail = 128 c|camera.raw camera.vis
pv-planeview camera.vis --d|
pv-planeview camera.vis c|camera.raw camera.vis
pv-planeview -- --d|
pv-planeview pics/|pics/a.raw
EOF
    # The values and options planeview --help lists.
    help=$("$planeview" --help) || fail "planeview --help failed"
    for option in display graphics input palette; do
        values=$(printf '%s\n' "$help" | sed -n "s/^  --$option=\([a-z0-9|]*\).*/\1/p" | tr '|' '\n' | sort | tr '\n' ' ')
        [ -n "$values" ] || fail "planeview --help lists no values for --$option"
        echo "pv-planeview --$option =|${values% }" >>"$work/cases"
    done
    options=$(printf '%s\n' "$help" | grep -oE '^  (-[a-z], )?--[a-z-]*=?' | sed -E 's/^  (-[a-z], )?//' | sort | tr '\n' ' ')
    echo "pv-planeview --|-- ${options% }" >>"$work/cases"
    help=$("$rawtovis" --help) || fail "rawtovis --help failed"
    values=$(printf '%s\n' "$help" | sed -n "s/^  --input=\([a-z|]*\).*/\1/p" | tr '|' '\n' | sort | tr '\n' ' ')
    [ -n "$values" ] || fail "rawtovis --help lists no values for --input"
    echo "pv-rawtovis --input =|${values% }" >>"$work/cases"

    cd "$work/files" || fail "no fixture directory"
    BASH_COMPLETION_USER_DIR=$work XDG_DATA_DIRS=/nonexistent bash --norc --noprofile -c '
        . "$1"
        status=0
        while IFS="|" read -r words expected; do
            read -ra COMP_WORDS <<<"$words"
            [[ $words == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE=$words COMP_POINT=${#words}
            command=${COMP_WORDS[0]}
            # The loader sources completions/COMMAND on first use, as it does for a Tab.
            complete -p "$command" >/dev/null 2>&1 || __load_completion "$command" ||
                { echo "FAIL: no completion found for $command"; exit 1; }
            spec=$(complete -p "$command")
            function=${spec#*-F }; function=${function%% *}
            COMPREPLY=()
            "$function" "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
            got=$(printf "%s\n" "${COMPREPLY[@]}" | sed "/^\$/d" | sort | tr "\n" " ")
            if [[ "${got% }" != "$expected" ]]; then
                echo "FAIL: $words: got \"${got% }\", expected \"$expected\""
                status=1
            fi
        done <"$2"
        exit $status' completion "$loader" "$work/cases" || exit 1
    echo "PASS: $(wc -l <"$work/cases") cases"
    exit 0
fi

[ "$mode" = tab ] || fail "unknown mode $mode"
command -v tmux >/dev/null 2>&1 || skip "tmux is not installed"
pane() { tmux -L "$socket" -f /dev/null "$@"; }
cat >"$work/bashrc" <<EOF
. "$loader"
PS1='$ '
cd "$work/files"
EOF
pane new-session -d -x 120 -y 20 \
    "env BASH_COMPLETION_USER_DIR=$work XDG_DATA_DIRS=/nonexistent bash --noprofile --rcfile $work/bashrc -i" ||
    fail "tmux cannot start a session"

# expect_line LINE PART...: types each part and then Tab, waiting a moment for bash; then waits (up to
# 5 s) for the pane's last line to be LINE (trailing spaces aside), and clears the line. A part typed
# after a completion shows whether bash added a space.
expect_line() {
    local want=$1 part i=0 line
    shift
    for part in "$@"; do
        pane send-keys -l -- "$part"
        pane send-keys Tab
        sleep 0.2
    done
    while :; do
        line=$(pane capture-pane -p | sed '/^ *$/d' | tail -n 1 | sed 's/ *$//')
        [ "$line" = "$want" ] && break
        i=$((i + 1)); [ $i -le 50 ] || fail "after typing $* with Tabs the line is '$line', expected '$want'"
        sleep 0.1
    done
    pane send-keys C-u
}

i=0
until pane capture-pane -p | grep -q '^\$'; do
    i=$((i + 1)); [ $i -le 50 ] || fail "bash did not start in the pane"
    sleep 0.1
done
# No space after "--display=", one after a whole value or file name.
expect_line '$ pv-planeview --display=terminal' "pv-planeview --disp" "te"
expect_line '$ pv-planeview --input=stream x' "pv-planeview --input=s" "x"
expect_line '$ pv-planeview --save=out/' "pv-planeview --save=o"
expect_line '$ pv-strip --help camera.vis' "pv-strip --he" "camera.v"
expect_line '$ pv-rawtovis camera.raw --version' "pv-rawtovis camera.r" "--vers"
# After "--" only file names.
expect_line '$ pv-strip -- --he' "pv-strip -- --he"
echo "PASS: tab"
