#!/usr/bin/env bash
# Runs the README's recipes (each the sh block after a "<!-- recipe: NAME -->" line) in a scratch
# directory, with the built programs first on PATH under the names the README's install gives them
# (pv-strip, pv-rawtovis, pv-planeview), and checks what they write. The photo recipes run
# where their tools are installed and are skipped, with the reason, where not.
# The ImageMagick recipe's samples, and rawtovis's stream of a photo, are also checked against the render
# core's own photo framing (FRAME_PHOTO, tests/render/frame_photo) on the same decoded pixels.
#   readme_recipes_test.sh README PLANEVIEW_DIR STRIP_DIR RAWTOVIS_DIR SAMPLES_DIR FRAME_PHOTO
set -euo pipefail
readme=$1
samples=$5
frame_photo=$6
# No window and no terminal: the interactive recipes read their keys from /dev/null and end.
unset DISPLAY WAYLAND_DISPLAY

work=$(mktemp -d "${TMPDIR:-/tmp}/planeview-recipes-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$2/planeview" "$work/bin/pv-planeview"
ln -s "$3/strip" "$work/bin/pv-strip"
ln -s "$4/rawtovis" "$work/bin/pv-rawtovis"
export PATH="$work/bin:$PATH"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# recipe NAME: the recipe's commands, as the README shows them.
recipe() {
  awk -v marker="<!-- recipe: $1 -->" '
    $0 == marker { found = 1; next }
    found && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }' "$readme"
}

# run NAME DIR [FROM TO]: runs the recipe in DIR, with the photo FROM that it names replaced by TO when
# given; its output is kept in DIR/log.
run() {
  local commands
  commands=$(recipe "$1")
  [ -z "${3:-}" ] || commands=${commands//$3/$4}
  [ -n "$commands" ] || { fail "$1: no such recipe in $readme"; return 1; }
  (cd "$2" && bash -euo pipefail -c "$commands" </dev/null >log 2>&1) || { fail "$1: status $?"; cat "$2/log" >&2; return 1; }
}

# png_size FILE: "WIDTH HEIGHT" from the PNG's header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

# distinct_bytes FILE: how many byte values occur in it.
distinct_bytes() { od -An -v -tu1 -w1 "$1" | sort -u | wc -l; }

# check_stream NAME FILE: a stream file of one 256 x 225 picture that planeview draws whole.
check_stream() {
  [ "$(head -c 2 "$2")" = "@A" ] || fail "$1: $2 does not start with @A"
  pv-strip "$2" "$2.raw" >/dev/null || fail "$1: strip $2"
  [ "$(wc -c <"$2.raw")" -eq 57600 ] || fail "$1: $2 holds $(wc -c <"$2.raw") samples, not 57600"
  [ "$(distinct_bytes "$2.raw")" -ge 16 ] || fail "$1: $2 is nearly flat, not a photo"
  pv-planeview --display=none --save="$2.out" "$2" </dev/null >/dev/null || fail "$1: planeview $2"
  check_centred "$1" "$2.out/photo.png"
}

# check_centred NAME PNG: the picture sits in the middle of the screen: the unlit columns on its left
# and right (none where the photo fills the width) differ by at most 2.
check_centred() {
  command -v convert >/dev/null || return 0
  local box width left
  box=$(convert "$2" -format '%@' info:)  # the lit part: WxH+X+Y
  width=${box%%x*}
  left=${box#*+}
  left=${left%%+*}
  local right=$((640 - left - width))
  { [ $((left - right)) -le 2 ] && [ $((right - left)) -le 2 ]; } ||
    fail "$1: the picture is off centre: $left unlit columns on the left, $right on the right"
}

# frame PHOTO RAW: the render core's framing of the photo's pixels, as ImageMagick decodes them.
frame() {
  local size
  size=$(convert "$1" -auto-orient -format '%w %h' info:)
  convert "$1" -auto-orient -depth 8 "rgb:$1.rgb"
  # shellcheck disable=SC2086
  "$frame_photo" $size rgb "$1.rgb" "$2" || { fail "framing: frame_photo $size"; return 1; }
}

# check_framing DIR PHOTO: the recipe's photo.raw of DIR/PHOTO against the render core's framing of the
# same pixels: equal but for ties at 16 bits, which are one level apart (at most one sample in a
# thousand).
check_framing() {
  frame "$1/$2" "$1/framed.raw" || return
  local report
  report=$(paste <(od -An -v -tu1 -w1 "$1/photo.raw") <(od -An -v -tu1 -w1 "$1/framed.raw") | awk '
    { d = $1 > $2 ? $1 - $2 : $2 - $1; if (d > most) most = d; if (d) n++ }
    END { printf "%d %d", n, most }')
  local differing=${report% *} most=${report#* }
  echo "photo-imagemagick on $2: $differing of 57600 samples differ from the framing, by at most $most"
  [ "$most" -le 1 ] || fail "framing: samples $most levels apart from the recipe's"
  [ "$differing" -le 57 ] || fail "framing: $differing samples apart from the recipe's"
}

# A folder of each kind of file, and a PNG of an earlier run to be replaced.
folder=$work/folder
mkdir -p "$folder/pics" "$folder/png"
cp "$samples/camera.vis" "$folder/pics/"
pv-strip "$samples/camera.vis" "$folder/pics/raw-camera.raw" >/dev/null
{ printf 'P5\n256 225\n255\n'; cat "$folder/pics/raw-camera.raw"; } >"$folder/pics/camera-pgm.pgm"
echo earlier >"$folder/png/camera.png"
# Two pictures of one stem: the second takes the next name, whatever --replace says.
pv-strip "$samples/astronaut.vis" "$folder/pics/camera.raw" >/dev/null
if run folder-to-png "$folder"; then
  names=$(cd "$folder/png" && printf '%s ' *)
  [ "$names" = "camera-2.png camera-pgm.png camera.png raw-camera.png " ] || fail "folder-to-png: png/ holds $names"
  grep -q "^pv-planeview: 4 files, none failed; 4 snapshots in png\$" "$folder/log" ||
    fail "folder-to-png: no summary: $(cat "$folder/log")"
  grep -q "^pv-planeview: pics/camera\.[rv][ai][ws]: saved as png/camera-2.png, since png/camera.png holds " "$folder/log" ||
    fail "folder-to-png: the second camera is not named: $(cat "$folder/log")"
  # The patterns' matches come in the directory's order: either camera may be the first.
  camera=$folder/png/camera.png
  cmp -s "$camera" "$folder/png/raw-camera.png" || camera=$folder/png/camera-2.png
  if cmp -s "$folder/png/camera.png" "$folder/png/camera-2.png"; then fail "folder-to-png: the two cameras are one picture"; fi
  for png in "$folder"/png/*.png; do
    [ "$(png_size "$png")" = "640 450" ] || fail "folder-to-png: $png is $(png_size "$png")"
  done
  cmp -s "$camera" "$folder/png/raw-camera.png" || fail "folder-to-png: stream and raw differ"
  cmp -s "$camera" "$folder/png/camera-pgm.png" || fail "folder-to-png: stream and PGM differ"
fi

# A photo of a modern shape and size, in colour.
photo=$work/photo.jpg
if command -v convert >/dev/null; then
  convert logo: -resize 1600x1200 "$photo"
elif command -v ppmpat >/dev/null && command -v pnmtojpeg >/dev/null; then
  ppmpat -gingham3 1600 1066 | pnmtojpeg >"$photo"
fi

if [ ! -f "$photo" ]; then
  echo "skipped photo-rawtovis: neither ImageMagick nor netpbm is installed to make a photo"
else
  mkdir "$work/rawtovis" && cp "$photo" "$work/rawtovis/"
  if run photo-rawtovis "$work/rawtovis"; then
    check_stream photo-rawtovis "$work/rawtovis/photo.vis"
    # The stream of the framing of ImageMagick's decoding of the photo, byte for byte.
    if command -v convert >/dev/null && frame "$photo" "$work/rawtovis/framed.raw"; then
      pv-rawtovis "$work/rawtovis/framed.raw" "$work/rawtovis/framed.vis"
      cmp -s "$work/rawtovis/photo.vis" "$work/rawtovis/framed.vis" ||
        fail "photo-rawtovis: photo.vis is not the stream of the photo's framing"
    fi
  fi
  # The same over a PNG with a background colour, which the programs do not paint in.
  if command -v convert >/dev/null; then
    mkdir "$work/rawtovis-background" && convert wizard: "$work/rawtovis-background/wizard.png"
    if run photo-rawtovis "$work/rawtovis-background" photo.jpg wizard.png &&
      frame "$work/rawtovis-background/wizard.png" "$work/rawtovis-background/framed.raw"; then
      pv-rawtovis "$work/rawtovis-background/framed.raw" "$work/rawtovis-background/framed.vis"
      cmp -s "$work/rawtovis-background/photo.vis" "$work/rawtovis-background/framed.vis" ||
        fail "photo-rawtovis: the PNG with a background colour is not framed as ImageMagick decodes it"
    fi
  fi
fi

if ! command -v convert >/dev/null; then
  echo "skipped photo-imagemagick: ImageMagick (convert) is not installed"
else
  mkdir "$work/magick" && convert "$photo" "$work/magick/photo.tif"
  if run photo-imagemagick "$work/magick"; then
    check_stream photo-imagemagick "$work/magick/photo.vis"
    check_framing "$work/magick" photo.tif
  fi
  # A photo with a background colour (a PNG's bKGD chunk), which ImageMagick would fill the frame with
  # were the recipe's black set too late.
  mkdir "$work/magick-background" && convert wizard: "$work/magick-background/wizard.png"
  if run photo-imagemagick "$work/magick-background" photo.tif wizard.png; then
    check_framing "$work/magick-background" wizard.png
  fi
fi

if ! command -v jpegtopnm >/dev/null || [ ! -f "$photo" ]; then
  echo "skipped photo-netpbm: netpbm is not installed"
else
  mkdir "$work/netpbm" && cp "$photo" "$work/netpbm/"
  if run photo-netpbm "$work/netpbm"; then
    [ "$(head -c 2 "$work/netpbm/photo.pgm")" = "P5" ] || fail "photo-netpbm: photo.pgm is no PGM"
    check_stream photo-netpbm "$work/netpbm/photo.vis"
  fi
fi

if [ ! -f "$photo" ]; then
  echo "skipped photo-planeview: neither ImageMagick nor netpbm is installed to make a photo"
else
  mkdir "$work/png" && cp "$photo" "$work/png/"
  if run photo-planeview "$work/png"; then
    [ "$(png_size "$work/png/shots/photo.png")" = "640 450" ] || fail "photo-planeview: shots/photo.png is $(png_size "$work/png/shots/photo.png")"
    check_centred photo-planeview "$work/png/shots/photo.png"
    # The same picture as the ImageMagick recipe's stream file, within what the stream's two dropped low
    # bits (and the framing's ties) change.
    if [ -f "$work/magick/photo.vis" ]; then
      pv-planeview --batch --tall --save="$work/png/recipe" "$work/magick/photo.vis" 2>/dev/null ||
        fail "photo-planeview: planeview of the recipe's stream"
      # compare's status is 1 when the pictures differ at all; its measure is what counts.
      difference=$(compare -metric MAE "$work/png/shots/photo.png" "$work/png/recipe/photo.png" null: 2>&1 || true)
      difference=${difference##*(}
      difference=${difference%)*}
      awk -v d="$difference" 'BEGIN { exit !(d < 0.03) }' ||
        fail "photo-planeview: differs from the ImageMagick recipe's picture by $difference of full scale"
    fi
  fi
fi

# The manual pages' ImageMagick recipes are the README's, for their own file names: the README's runs
# above.
man_dir=$(dirname "$readme")/man
readme_convert=$(recipe photo-imagemagick | sed -n '/^convert /,/gray:/p' | tr -s ' \\\n' ' ')
for page in planeview.1 rawtovis.1; do
  # The page's convert command, its lines joined, roff's escapes undone, its file names the README's.
  man_convert=$(sed -n '/^convert .*auto.*orient/,/gray:/p' "$man_dir/$page" |
    sed -e 's/\\-/-/g' -e 's/\\(aq/'"'"'/g' -e 's/\\e//g' -e 's/'"'"'anim.gif\[0\]'"'"'/photo.tif/' -e 's/anim\.raw/photo.raw/' |
    tr -s ' \\\n' ' ')
  [ -z "$man_convert" ] || [ "$man_convert" = "$readme_convert" ] ||
    fail "$page: its ImageMagick recipe is not the README's: '$man_convert' against '$readme_convert'"
done

[ "$failures" -eq 0 ] || exit 1
echo "readme recipes: ok"
