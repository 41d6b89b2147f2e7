#!/usr/bin/env bash
# The bytes of planeview's thumbnails below 640 pixels (--thumbnail=128, 256 and 512, either palette)
# against another build's (BEFORE=path/to/planeview, required), over the four samples and nine drawn
# pictures (ImageMagick's built-in images and plasma fractals, as gray 256 x 225 streams through
# rawtovis), with the pixels that ImageMagick and gdk-pixbuf read from both compared; and the time a
# thumbnail, one process after another over the 13 inputs, best of RUNS rounds, beside /bin/true.
#   BEFORE=OLD/build/viewer/planeview bench/thumbnail_sizes.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
runs=${RUNS:-5}
planeview=$build/viewer/planeview
rawtovis=$build/rawtovis/rawtovis
before=${BEFORE:?set BEFORE to the planeview to compare with}
{ [ -x "$planeview" ] && [ -x "$rawtovis" ] && [ -x "$before" ]; } ||
  { echo "build first: $planeview, $rawtovis; and BEFORE=$before" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert makes the drawn inputs and reads the files" >&2; exit 1; }
samples=$(cd "$(dirname "$0")/../samples" && pwd)

work=$(mktemp -d "${TMPDIR:-/var/tmp}/planeview-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/new" "$work/old"
cp "$samples"/* "$work/in/"
for name in rose logo wizard granite netscape; do
  convert "$name:" -colorspace gray -resize '256x225!' -depth 8 "gray:$work/$name.raw"
  "$rawtovis" "$work/$name.raw" "$work/in/$name.vis"
done
for seed in 1 2 3; do
  convert -seed "$seed" -size 256x225 plasma:fractal -colorspace gray -depth 8 "gray:$work/plasma$seed.raw"
  "$rawtovis" "$work/plasma$seed.raw" "$work/in/plasma$seed.vis"
done
convert -size 225x256 gradient:white-black -rotate 90 -depth 8 "gray:$work/gradient.raw"
"$rawtovis" "$work/gradient.raw" "$work/in/gradient.vis"
inputs=("$work"/in/*.vis "$work"/in/*.raw)

# us_per_thumbnail PLANEVIEW SIZE PALETTE: the best of $runs rounds over the inputs, a process each.
us_per_thumbnail() {
  local best=""
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    for input in "${inputs[@]}"; do "$1" --palette="$3" --thumbnail="$2" "$input" "$work/t.png"; done
    t1=$(date +%s%N)
    local us=$(((t1 - t0) / 1000 / ${#inputs[@]}))
    if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  echo "$best"
}

same_pixels=yes
printf '%-12s %10s %10s %6s %6s %6s %14s %14s\n' thumbnail bytes before ratio least most "us (before)" "camera"
for size in 128 256 512; do
  for colours in gray z100; do
    new_total=0 old_total=0 ratios=()
    for input in "${inputs[@]}"; do
      name=$(basename "${input%.*}")-$size-$colours.png
      "$planeview" --palette="$colours" --thumbnail="$size" "$input" "$work/new/$name"
      "$before" --palette="$colours" --thumbnail="$size" "$input" "$work/old/$name"
      new=$(stat -c %s "$work/new/$name") old=$(stat -c %s "$work/old/$name")
      new_total=$((new_total + new)) old_total=$((old_total + old))
      ratios+=("$(awk -v a="$new" -v b="$old" 'BEGIN { printf "%.2f", a / b }')")
      for form in gray rgb; do
        cmp -s <(convert "$work/old/$name" "$form:-") <(convert "$work/new/$name" "$form:-") ||
          { echo "ImageMagick reads other pixels ($form) from $name" >&2; same_pixels=no; }
      done
      if command -v gdk-pixbuf-thumbnailer >/dev/null; then
        gdk-pixbuf-thumbnailer -s "$size" "$work/old/$name" "$work/old.pixbuf.png"
        gdk-pixbuf-thumbnailer -s "$size" "$work/new/$name" "$work/new.pixbuf.png"
        cmp -s <(convert "$work/old.pixbuf.png" rgba:-) <(convert "$work/new.pixbuf.png" rgba:-) ||
          { echo "gdk-pixbuf reads other pixels from $name" >&2; same_pixels=no; }
      fi
    done
    sorted=$(printf '%s\n' "${ratios[@]}" | sort -n)
    camera=$(awk -v a="$(stat -c %s "$work/new/camera-$size-$colours.png")" \
      -v b="$(stat -c %s "$work/old/camera-$size-$colours.png")" 'BEGIN { printf "%.2f", a / b }')
    printf '%-12s %10d %10d %6s %6s %6s %6s (%5s) %14s\n' "$size $colours" "$new_total" "$old_total" \
      "$(awk -v a="$new_total" -v b="$old_total" 'BEGIN { printf "%.3f", a / b }')" "$(head -n 1 <<<"$sorted")" \
      "$(tail -n 1 <<<"$sorted")" "$(us_per_thumbnail "$planeview" "$size" "$colours")" \
      "$(us_per_thumbnail "$before" "$size" "$colours")" "$camera"
  done
done
best_true=""
for _ in $(seq "$runs"); do
  t0=$(date +%s%N)
  for _ in "${inputs[@]}"; do /bin/true; done
  t1=$(date +%s%N)
  us=$(((t1 - t0) / 1000 / ${#inputs[@]}))
  if [ -z "$best_true" ] || [ "$us" -lt "$best_true" ]; then best_true=$us; fi
done
echo "${#inputs[@]} inputs; /bin/true: $best_true us a process; the same pixels in every reader: $same_pixels"
[ "$same_pixels" = yes ]
