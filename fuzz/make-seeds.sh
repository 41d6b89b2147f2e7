#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets into DIR/<target>/: slices of the bundled samples and the
# small cases the formats name (run codes, markers, worked pictures, drive and directory patterns).
set -euo pipefail
out=${1:?usage: make-seeds.sh DIR}
samples=$(cd "$(dirname "$0")/../samples" && pwd)

# seed TARGET NAME: standard input becomes DIR/TARGET/NAME.
seed() { mkdir -p "$out/$1" && cat >"$out/$1/$2"; }
# slice FILE OFFSET LENGTH: that part of a sample.
slice() { dd if="$samples/$1" iflag=skip_bytes,count_bytes skip="$2" count="$3" status=none; }
# repeat BYTE COUNT (BYTE as octal escape).
repeat() { dd if=/dev/zero bs="$2" count=1 status=none | tr "\\0" "$1"; }

# Decoder: a four-byte split seed, then stream bytes.
for s in 0 1 2 3; do
  { printf "\\0\\0\\0\\$s"; slice camera.vis 0 3000; } | seed decoder_fuzz "camera-start-$s"
done
{ printf '\0\0\1\0'; slice astronaut.vis 28000 1500; } | seed decoder_fuzz astronaut-middle
{ printf '\0\0\2\0'; slice camera.vis 56000 1828; } | seed decoder_fuzz camera-end
printf '\0\0\0\7\005\203\005\223\202\005\200\005\220@A?B@A\001B\002' | seed decoder_fuzz runs-and-markers
printf '\0\0\0\011\203\005\012\204\077\377\237\360\217\300\100\101\102\103\177' | seed decoder_fuzz run-before-sample

# Round trip: a four-byte split seed, then raw samples.
{ printf '\0\0\0\0'; slice camera-tall.raw 0 1000; } | seed round_trip_fuzz camera-tall-1000
{ printf '\0\0\0\5'; slice camera-tall.raw 46000 513; } | seed round_trip_fuzz camera-tall-513
{ printf '\0\0\1\1'; slice camera-tall.raw 90000 256; } | seed round_trip_fuzz camera-tall-256
{ printf '\0\0\0\3'; printf '\377\200\003'; } | seed round_trip_fuzz three-samples
printf '\0\0\0\0' | seed round_trip_fuzz empty

# Row rendering: two bytes for the first screen row, then rows of 256 samples.
for row in 0 40 90 200; do
  { printf "\\0\\$(printf %o "$row")"; slice camera-tall.raw $((row * 256)) 1024; } | seed row_render_fuzz "camera-tall-row-$row"
done
for value in 000 200 374 377; do
  { printf '\0\0'; repeat "\\$value" 512; } | seed row_render_fuzz "flat-$value"
done
{ printf '\0\337'; slice camera-tall.raw 1000 768; } | seed row_render_fuzz bottom-rows
{ printf '\377\376'; slice camera-tall.raw 5000 512; } | seed row_render_fuzz above-the-screen

# Pattern split: arguments as typed.
i=0
for arg in '*.raw' 'b:\pics\*.raw' 'b:*.RAW' 'sub/*.raw' 'c?t.raw' '*/in.raw' 'a:b:c*' '[*' '.*' \
           'pics.raw/*' 'cat.raw' "$(printf 'very-long-directory-name-%.0s' 1 2 3 4)/*.raw" 'x\y/z\*?'; do
  printf '%s' "$arg" | seed path_split_fuzz "arg-$i"
  i=$((i + 1))
done
