#!/usr/bin/env bash
# desktop_test.sh desktop|thumbnails CPACK BUILD SAMPLES VERSION: the Debian package's desktop files.
#   desktop:    from the package unpacked into a temporary root: the desktop entry clean under
#               desktop-file-validate, the AppStream metadata under appstreamcli validate, the files
#               naming one another as they must (program, icon, media type, desktop id), and the media
#               type as the desktop finds it (xdg-mime and gio over that root's shared-mime-info
#               database): by the .vis name and by the first bytes, and not for other files; the desktop
#               entry as the application for it.
#   thumbnails: root only, the package installed with dpkg -i: xdg-mime names the type of a stream file
#               and the desktop entry as its application; then Debian's tumbler, started by D-Bus in a
#               dbus-run-session of its own and asked over D-Bus for the normal (128) and large (256)
#               thumbnails of two stream files, one flavour after the other, writes them into the user's thumbnail cache, and their
#               pixels equal the --save --tall snapshot scaled down the same way by ImageMagick.
# Status 77 (skipped) with the reason where the tools or the rights are missing.
set -euo pipefail
TEST_NAME="desktop test"
# shellcheck source=tests/package/package_common.sh
source "$(dirname "$0")/package_common.sh"

type=image/x-vistrel
app_id=org.example.planeview
share=usr/share

need() {  # need TOOL PACKAGE
  command -v "$1" >/dev/null || skip "$1 is not installed (package $2; scripts/install-deps.sh test installs it)"
}

# mime_type FILE: the media type of FILE as the desktop's tools tell it (xdg-mime asks gio on XFCE).
mime_type() { XDG_CURRENT_DESKTOP=XFCE xdg-mime query filetype "$1"; }

# The sample stream files and others that must not take the type, in $work/files.
make_files() {
  mkdir -p "$work/files"
  cp "$samples/camera.vis" "$samples/astronaut.vis" "$work/files/"
  cp "$samples/camera.vis" "$work/files/CAMERA.VIS"
  cp "$samples/camera.vis" "$work/files/camera-no-name"                      # '@' and the row marker 'A'
  { printf '@\020\020\020'; head -c 256 /dev/zero; } >"$work/files/samples-no-name"  # '@' and samples
  printf '@echo off\r\n' >"$work/files/script-no-name"                      # '@' and a control code
  head -c 57600 "$samples/camera-tall.raw" >"$work/files/camera.raw"
}

if [ "$mode" = desktop ]; then
  need desktop-file-validate desktop-file-utils
  need appstreamcli appstream
  need update-mime-database shared-mime-info
  need update-desktop-database desktop-file-utils
  need xdg-mime xdg-utils
  need gio libglib2.0-bin
  build_deb
  root=$work/root
  dpkg-deb -x "$deb" "$root"

  desktop=$root/$share/applications/$app_id.desktop
  metainfo=$root/$share/metainfo/$app_id.metainfo.xml
  thumbnailer=$root/$share/thumbnailers/planeview.thumbnailer
  said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate rejects $app_id.desktop: $said"
  [ -z "$said" ] || fail "desktop-file-validate has hints or warnings for $app_id.desktop: $said"
  said=$(appstreamcli validate --no-net --pedantic --explain "$metainfo" 2>&1) ||
    fail "appstreamcli validate rejects $app_id.metainfo.xml: $said"
  case $said in *"Validation was successful"*) ;; *) fail "appstreamcli validate: $said" ;; esac

  # The files name one another: what they name is in the package.
  key() { sed -n "s/^$1=//p" "$2"; }
  # Stream files alone, by content too, and every file a file manager hands over.
  [ "$(key Exec "$desktop")" = "pv-planeview --input=stream --no-limit %F" ] ||
    fail "the desktop entry runs '$(key Exec "$desktop")'"
  [ -x "$root/usr/bin/$(key TryExec "$desktop")" ] || fail "TryExec names no program of the package"
  [ -f "$root/$share/icons/hicolor/scalable/apps/$(key Icon "$desktop").svg" ] || fail "the desktop entry's icon is not in the package"
  [ "$(key MimeType "$desktop")" = "$type;" ] || fail "the desktop entry is for '$(key MimeType "$desktop")'"
  [ "$(key MimeType "$thumbnailer")" = "$type;" ] || fail "the thumbnailer is for '$(key MimeType "$thumbnailer")'"
  read -r program _ <<<"$(key Exec "$thumbnailer")"
  [ -x "$root/usr/bin/$program" ] || fail "the thumbnailer runs $program, which the package does not hold"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the AppStream metadata launches no $app_id.desktop"
  grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "the AppStream metadata names no $type"
  grep -q "<mime-type type=\"$type\">" "$root/$share/mime/packages/planeview.xml" || fail "planeview.xml defines no $type"

  # The databases that the packages' triggers build on an install, built over the unpacked root.
  export XDG_DATA_DIRS=$root/$share:/usr/share XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
  export HOME=$work/home
  said=$(update-mime-database "$root/$share/mime" 2>&1) || fail "update-mime-database: $said"
  [ -z "$said" ] || fail "update-mime-database has complaints: $said"
  update-desktop-database "$root/$share/applications" || fail "update-desktop-database failed"
  make_files
  while read -r name expected; do
    got=$(mime_type "$work/files/$name")
    if [ "$expected" = "$type" ]; then
      [ "$got" = "$type" ] || fail "$name is typed $got, not $type"
    else
      [ "$got" != "$type" ] || fail "$name is typed $type"
    fi
  done <<EOF
camera.vis $type
CAMERA.VIS $type
camera-no-name $type
samples-no-name $type
script-no-name other
camera.raw other
EOF
  got=$(XDG_CURRENT_DESKTOP=XFCE xdg-mime query default "$type")
  [ "$got" = "$app_id.desktop" ] || fail "the application for $type is '$got', not $app_id.desktop"
  echo "desktop test: desktop entry and AppStream metadata valid; $type by name and content; opened by $app_id.desktop"
  exit 0
fi

[ "$mode" = thumbnails ] || fail "unknown mode $mode"
need dbus-run-session dbus-daemon
need gdbus libglib2.0-bin
need gio libglib2.0-bin
need xdg-mime xdg-utils
need convert imagemagick
service=/usr/share/dbus-1/services/org.xfce.Tumbler.Thumbnailer1.service
[ -f "$service" ] || skip "tumbler is not installed (no $service; scripts/install-deps.sh test installs it)"
build_deb
install_deb
[ -x /usr/bin/pv-planeview ] || fail "/usr/bin/pv-planeview is not installed"

# A user of their own: no thumbnails, settings or desktop data from the machine's users.
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_DATA_HOME=$work/home/.local/share
export XDG_CONFIG_HOME=$work/home/.config XDG_DATA_DIRS=/usr/local/share:/usr/share
mkdir -p "$HOME"
unset DBUS_SESSION_BUS_ADDRESS
make_files

got=$(mime_type "$work/files/camera.vis")
[ "$got" = "$type" ] || fail "xdg-mime query filetype names camera.vis $got once the package is installed"
got=$(XDG_CURRENT_DESKTOP=XFCE xdg-mime query default "$type")
[ "$got" = "$app_id.desktop" ] || fail "xdg-mime query default $type gives '$got'"

# The thumbnails asked for: flavour, size, the thumbnail's width and height.
flavours=("normal 128 128 90" "large 256 256 180")
# camera-no-name is a stream file typed by its content alone, which the thumbnailer must read as one.
files=(camera.vis astronaut.vis camera-no-name)
uris=() types=() hashes=()
for f in "${files[@]}"; do
  uri=file://$work/files/$f
  uris+=("'$uri'") types+=("'$type'") hashes+=("$(printf '%s' "$uri" | md5sum | cut -d' ' -f1)")
done
uri_list="[$(IFS=,; echo "${uris[*]}")]" type_list="[$(IFS=,; echo "${types[*]}")]"

# In the session: the service, started by D-Bus on the first call, is asked for one flavour at a time
# (tumbler may drop one of two requests for the same files made at once); the first call waits up to
# 120 s for the service to start (on a busy machine that takes tens of seconds, beyond gdbus's own 25),
# and each flavour's thumbnails are given at most 60 s after its call; its own log (G_MESSAGES_DEBUG)
# says what it ran and what failed. The last argument, the request to unqueue, is typed: before the
# service is up gdbus cannot look its signature up, and an untyped 0 goes as an int32 that the call
# refuses. A thumbnail counts once it has its own name, the MD5 of its URI: tumbler writes each to a
# temporary name beside it first and renames it when done.
cat >"$work/session.sh" <<EOF
set -u
dest=org.freedesktop.thumbnails.Thumbnailer1
for flavour in normal large; do
  gdbus call --session --timeout 120 --dest \$dest --object-path /org/freedesktop/thumbnails/Thumbnailer1 \
    --method \$dest.Queue "$uri_list" "$type_list" \$flavour default 'uint32 0' || exit 1
  deadline=\$((SECONDS + 60))
  for hash in ${hashes[*]}; do
    until [ -f "$XDG_CACHE_HOME/thumbnails/\$flavour/\$hash.png" ]; do
      [ \$SECONDS -lt \$deadline ] || { echo "no \$flavour thumbnail \$hash.png within 60 s"; exit 1; }
      sleep 0.1
    done
  done
done
EOF
G_MESSAGES_DEBUG="tumblerd tumbler-desktop-thumbnailer" timeout 300 dbus-run-session -- bash "$work/session.sh" \
  >"$work/session.log" 2>&1 || { cat "$work/session.log" >&2; fail "the D-Bus session or its calls to tumbler failed"; }

for i in "${!files[@]}"; do
  f=${files[i]} hash=${hashes[i]}
  uri=file://$work/files/$f
  rm -rf "$work/shots"
  pv-planeview --display=none --input=stream --tall --save="$work/shots" "$work/files/$f" </dev/null >/dev/null ||
    fail "pv-planeview --save of $f failed"
  for entry in "${flavours[@]}"; do
    read -r flavour _ width height <<<"$entry"
    thumb=$XDG_CACHE_HOME/thumbnails/$flavour/$hash.png
    [ -f "$thumb" ] || {
      grep -e 'Handling' -e 'signal' -e 'rror' "$work/session.log" >&2 || true
      fail "tumbler wrote no $flavour thumbnail of $f ($thumb); its log is above"; }
    [ "$(identify -format '%wx%h' "$thumb")" = "${width}x$height" ] ||
      fail "the $flavour thumbnail of $f is $(identify -format '%wx%h' "$thumb"), not ${width}x$height"
    [ "$(identify -format '%[Thumb::URI]' "$thumb")" = "$uri" ] || fail "the $flavour thumbnail of $f has no Thumb::URI $uri"
    # tumbler stores gray as RGB(A): its red channel against the snapshot scaled by ImageMagick's box.
    convert "$thumb" -alpha off -channel R -separate gray:"$work/thumb.gray"
    convert "$work/shots/${f%.vis}.png" -scale "${width}x$height!" gray:"$work/expected.gray"
    cmp -s "$work/thumb.gray" "$work/expected.gray" ||
      fail "the $flavour thumbnail of $f differs from its snapshot scaled to ${width}x$height ($(cmp -l "$work/thumb.gray" "$work/expected.gray" | wc -l) bytes)"
  done
done
echo "desktop test: xdg-mime types camera.vis as $type; tumbler wrote normal and large thumbnails of ${files[*]}, each the snapshot scaled down"
