#!/usr/bin/env bash
# eog_test.sh MODULE PLANEVIEW FIND_PICTURE SAMPLES DESKTOP: a real viewer showing a stream file through
# the build's gdk-pixbuf loader. Under Xvfb, in a D-Bus session and a home of its own, eog opens
# camera.vis (named camera.data, so that its type comes from its first bytes) with a loaders cache of
# the system's loaders and the build's, and the media type from desktop/planeview.xml. On a screen
# larger than the picture eog shows it 1:1; the test finds the picture in screenshots of the whole
# screen, wherever eog put it, and it must equal the --tall snapshot pixel for pixel. Waits are bounded.
# Status 77 (skipped) with the reason where eog, Xvfb or the tools are missing.
set -euo pipefail
module=$1 planeview=$2 find_picture=$3 samples=$4 desktop=$5
# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"
fail() { echo "FAIL: $*"; exit 1; }

if [ -z "${PLANEVIEW_UNDER_XVFB:-}" ]; then
  for tool in eog xvfb-run dbus-run-session xdotool import update-mime-database pkg-config; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh test installs eog, xvfb, dbus-daemon, xdotool, imagemagick, shared-mime-info, pkg-config)"
  done
  query=$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0) || skip "gdk-pixbuf-2.0 is not known to pkg-config"
  xvfb-run -a -s "-screen 0 1600x1200x24" true >/dev/null 2>&1 || skip "Xvfb cannot start here"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The system's loaders (eog's icons are SVG) and the build's.
  "$query" "$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)"/*.so "$module" >"$work/loaders.cache" 2>/dev/null
  grep -q vistrel "$work/loaders.cache" || fail "gdk-pixbuf-query-loaders does not take $module"
  mkdir -p "$work/share/mime/packages" "$work/home"
  cp "$desktop/planeview.xml" "$work/share/mime/packages/"
  update-mime-database "$work/share/mime"
  cp "$samples/camera.vis" "$work/camera.data"
  "$planeview" --display=none --tall --save="$work/shots" "$samples/camera.vis" </dev/null >/dev/null
  # A home of its own for eog and for whatever the session bus starts for it.
  export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config
  export XDG_DATA_HOME=$work/home/.local/share XDG_DATA_DIRS=$work/share:/usr/share
  export GDK_PIXBUF_MODULE_FILE=$work/loaders.cache GSETTINGS_BACKEND=memory GTK_USE_PORTAL=0 NO_AT_BRIDGE=1
  status=0
  PLANEVIEW_UNDER_XVFB=1 EOG_WORK=$work timeout 120 xvfb-run -a -s "-screen 0 1600x1200x24" \
    dbus-run-session -- bash "$0" "$@" || status=$?
  exit "$status"
fi

# Under Xvfb, in the session.
eog "$EOG_WORK/camera.data" >"$EOG_WORK/eog.log" 2>&1 &
viewer=$!
trap 'kill "$viewer" 2>/dev/null; wait "$viewer" 2>/dev/null || true' EXIT
timeout 30 xdotool search --sync --onlyvisible --pid "$viewer" --name camera >/dev/null ||
  fail "eog showed no window within 30 s: $(cat "$EOG_WORK/eog.log")"
# The picture, once drawn, found in the screenshot and checked where it is.
found=
for _ in $(seq 100); do
  import -window root "$EOG_WORK/screen.png"
  said=$("$find_picture" "$EOG_WORK/screen.png" "$EOG_WORK/shots/camera.png" 0 0 0) && { found="0 0"; break; }
  place=$(sed -n 's/.*the picture is at +\([0-9]*\)+\([0-9]*\) instead.*/\1 \2/p' <<<"$said")
  [ -n "$place" ] && { found=$place; break; }
  sleep 0.1
done
[ -n "$found" ] || fail "eog's window never showed the --tall snapshot of camera.vis pixel for pixel: $said"
read -r x y <<<"$found"
"$find_picture" "$EOG_WORK/screen.png" "$EOG_WORK/shots/camera.png" "$x" "$y" 0 >/dev/null ||
  fail "the picture at +$x+$y is not the snapshot"
echo "eog test: eog shows camera.data as its --tall snapshot, 1:1 at +$x+$y"
exit 0
