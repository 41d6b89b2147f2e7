#!/bin/sh
# Remakes docs/window.png (the window under Xvfb, grabbed with ImageMagick), docs/terminal-sixels.png
# (xterm -ti vt340 under Xvfb, 120 x 40 cells), docs/terminal.png (a tmux pane of 100 x 40 cells,
# captured with its colours and drawn by render_pane.py), docs/web.png and docs/web-phone.png (the web page in headless
# Chromium, web_screenshot.cjs; needs the build's web page and test driver).
# Usage: docs/screenshots.sh BUILD-DIR   (needs xvfb, xdotool, imagemagick, xterm, tmux, python3)
set -eu
build=$1
docs=$(cd "$(dirname "$0")" && pwd)
planeview=$build/viewer/planeview
sample=$docs/../samples/camera-tall.raw
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/window.sh" <<EOS
"$planeview" --display=window "$sample" & pid=\$!
win=\$(timeout 10 xdotool search --sync --name '^planeview - ')
sleep 0.5
import -window "\$win" "$docs/window.png"
xdotool key --window "\$win" Return 2>/dev/null || true
wait \$pid
EOS
xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/window.sh"

cat >"$work/xterm.sh" <<EOS
xterm -ti vt340 -fn fixed -geometry 120x40 -title planeview-shot -e sh -c '"$planeview" --display=terminal "$sample"; sleep 30' & pid=\$!
win=\$(timeout 10 xdotool search --sync --name '^planeview-shot\$')
sleep 1.5
import -window "\$win" "$docs/terminal-sixels.png"
kill \$pid
EOS
xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/xterm.sh"

socket=planeview-shot-$$
tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 40 "'$planeview' --display=terminal '$sample'; sleep 30"
sleep 1.5
tmux -L "$socket" capture-pane -e -p -N >"$work/pane.txt"
tmux -L "$socket" send-keys Enter
tmux -L "$socket" kill-server
rows=$(LC_ALL=C grep -c "$(printf '\342[\224\225\226]')" "$work/pane.txt")
{
    echo "viewbox 0 0 1600 $((rows * 32))"
    echo "fill black rectangle 0,0 1599,$((rows * 32 - 1))"
    head -n "$rows" "$work/pane.txt" | python3 "$docs/render_pane.py"
} >"$work/pane.mvg"
convert -size "1600x$((rows * 32))" "mvg:$work/pane.mvg" -resize 50% -depth 8 "$docs/terminal.png"

NODE_PATH="$build/web-test/node_modules" node "$docs/web_screenshot.cjs" "$build/web"
