#!/usr/bin/env bash
# sandbox_test.sh sandbox CPACK BUILD SAMPLES VERSION: root only, the package installed with dpkg -i.
# Thumbnails made where GNOME makes them: each thumbnailer run as gnome-desktop's thumbnail script runs
# it, through bubblewrap with /usr read-only, no display, no network, nothing of the user's, the input
# bound read-only under a name of its own and a fresh folder as /tmp for the output (the same bwrap
# arguments; gnome-desktop's seccomp filter on top of them is left out). Both thumbnailers of stream
# files: the package's own (planeview.thumbnailer: pv-planeview --thumbnail), whose 128 and 256
# thumbnails must equal the --tall snapshot scaled down by ImageMagick's box, and gdk-pixbuf-thumbnailer
# with the installed gdk-pixbuf loader, whose 640 thumbnail is the snapshot itself.
# Status 77 (skipped) with the reason where bwrap cannot run or the tools are missing.
set -euo pipefail
TEST_NAME="sandbox test"
# shellcheck source=tests/package/package_common.sh
source "$(dirname "$0")/package_common.sh"

for tool in bwrap convert identify compare; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh test installs bubblewrap and imagemagick)"
done
# sandbox_args OUTDIR: gnome-desktop's bwrap call, in the array args, with OUTDIR as /tmp.
sandbox_args() {
  local d
  args=(bwrap --ro-bind /usr /usr --ro-bind /etc/ld.so.cache /etc/ld.so.cache)
  # The folders that may be links into /usr.
  for d in bin lib64 lib sbin; do
    [ -e "/$d" ] || continue
    if [ "$(realpath "/$d")" = "/usr/$d" ]; then args+=(--symlink "/usr/$d" "/$d"); else args+=(--ro-bind "/$d" "/$d"); fi
  done
  args+=(--proc /proc --dev /dev --chdir / --setenv GIO_USE_VFS local --unshare-all --die-with-parent)
  args+=(--bind "$1" /tmp)
}
mkdir -p "$work/probe"
sandbox_args "$work/probe"
said=$("${args[@]}" /usr/bin/true 2>&1) || skip "bwrap cannot make a sandbox here: $said"

# gnome_thumbnail EXEC INPUT SIZE OUTPUT: the thumbnailer's Exec line with its fields filled in and run
# in the sandbox; its output copied to OUTPUT.
gnome_thumbnail() {
  local exec=$1 input=$2 size=$3 output=$4 outdir in out
  outdir=$(mktemp -d -p "$work")
  # The input keeps its extension, as gnome-desktop keeps it.
  in=/tmp/gnome-desktop-file-to-thumbnail.${input##*.} out=/tmp/gnome-desktop-thumbnailer.png
  sandbox_args "$outdir"
  args+=(--ro-bind "$input" "$in")
  local command=()
  read -r -a command <<<"$exec"
  local i
  for i in "${!command[@]}"; do
    command[i]=${command[i]//%s/$size} command[i]=${command[i]//%i/$in}
    command[i]=${command[i]//%u/file://$in} command[i]=${command[i]//%o/$out}
  done
  env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS timeout 60 "${args[@]}" "${command[@]}" \
    >"$work/thumbnailer.log" 2>&1 || { cat "$work/thumbnailer.log" >&2; fail "in the sandbox, '$exec' failed on $(basename "$input") at $size"; }
  [ -s "$outdir/gnome-desktop-thumbnailer.png" ] || fail "in the sandbox, '$exec' wrote no thumbnail of $(basename "$input")"
  cp "$outdir/gnome-desktop-thumbnailer.png" "$output"
}

# same_pixels A B WHAT: fails unless the two pictures have the same size and pixels.
same_pixels() {
  local differ
  differ=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  [ "$differ" = 0 ] || fail "$3 differs from what it should be: $differ pixels"
}

build_deb
install_deb
ours=$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/planeview.thumbnailer)
pixbuf_loader=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0 2>/dev/null)/libpixbufloader-vistrel.so

for f in camera.vis astronaut.vis; do
  pv-planeview --display=none --tall --save="$work/shots" "$samples/$f" </dev/null >/dev/null || fail "pv-planeview --save of $f failed"
  snapshot=$work/shots/${f%.vis}.png
  for entry in "128 128x90" "256 256x180"; do
    read -r size geometry <<<"$entry"
    gnome_thumbnail "$ours" "$samples/$f" "$size" "$work/ours.png"
    [ "$(identify -format '%wx%h' "$work/ours.png")" = "$geometry" ] || fail "the $size thumbnail of $f is not $geometry"
    # Gray stored as RGB(A): its red channel against the snapshot scaled by ImageMagick's box.
    convert "$work/ours.png" -alpha off -channel R -separate gray:"$work/ours.gray"
    convert "$snapshot" -scale "$geometry!" gray:"$work/scaled.gray"
    cmp -s "$work/ours.gray" "$work/scaled.gray" ||
      fail "pv-planeview's $size thumbnail of $f in the sandbox differs from the snapshot scaled down"
  done
  if [ -f "$pixbuf_loader" ] && [ -x /usr/bin/gdk-pixbuf-thumbnailer ]; then
    gnome_thumbnail "/usr/bin/gdk-pixbuf-thumbnailer -s %s %u %o" "$samples/$f" 640 "$work/pixbuf.png"
    same_pixels "$work/pixbuf.png" "$snapshot" "gdk-pixbuf-thumbnailer's 640 thumbnail of $f in the sandbox"
    gnome_thumbnail "/usr/bin/gdk-pixbuf-thumbnailer -s %s %u %o" "$samples/$f" 128 "$work/pixbuf.png"
    [ "$(identify -format '%wx%h' "$work/pixbuf.png")" = 128x90 ] || fail "gdk-pixbuf-thumbnailer's 128 thumbnail of $f is not 128x90"
  fi
done
echo "sandbox test: pv-planeview's and gdk-pixbuf-thumbnailer's thumbnails of camera.vis and astronaut.vis made in gnome-desktop's sandbox"
