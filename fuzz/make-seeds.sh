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

# Row rendering: a byte for the row count (2 + n % 3) and the row's form (high bit: 16-bit), the first
# screen row, then samples.
for row in 0 40 90 200; do
  { printf "\\002\\$(printf %o "$row")\\0"; slice camera-tall.raw $((row * 256)) 1024; } | seed row_render_fuzz "camera-tall-row-$row"
done
for value in 000 200 374 377; do
  { printf '\0\0\0'; repeat "\\$value" 512; } | seed row_render_fuzz "flat-$value"
done
{ printf '\001\337\0'; slice camera-tall.raw 1000 768; } | seed row_render_fuzz bottom-rows
{ printf '\201\377\376'; slice camera-tall.raw 5000 768; } | seed row_render_fuzz above-the-screen
{ printf '\202\177\377'; slice camera-tall.raw 9000 256; } | seed row_render_fuzz row-number-wraps

# Pattern split: arguments as typed.
i=0
for arg in '*.raw' 'b:\pics\*.raw' 'b:*.RAW' 'sub/*.raw' 'c?t.raw' '*/in.raw' 'a:b:c*' '[*' '.*' \
           'pics.raw/*' 'cat.raw' "$(printf 'very-long-directory-name-%.0s' 1 2 3 4)/*.raw" 'x\y/z\*?'; do
  printf '%s' "$arg" | seed path_split_fuzz "arg-$i"
  i=$((i + 1))
done

# Graymap headers: ours, commented, broken, cut, at the limit.
printf 'P5\n256 225\n255\n' | seed pgm_header_fuzz plain
{ printf 'P5\n256          \n255\n'; slice camera-tall.raw 0 600; } | seed pgm_header_fuzz rewritable
printf 'P5 # a scanner\n256\t2\r\n# late\n255\n\200\201' | seed pgm_header_fuzz comments
printf 'P5 640 480 65535 ' | seed pgm_header_fuzz other-shape
printf 'P5 256 225 255' | seed pgm_header_fuzz cut-before-the-whitespace
printf 'P5 99999999999 1 255\n' | seed pgm_header_fuzz too-wide
{ printf 'P5\n#'; repeat c 4079; printf '\n256 225\n255\n'; } | seed pgm_header_fuzz longest-header

# Terminal answers: a four-byte split seed, then what terminals send (kitty OK, sizes, attributes),
# with keys among them and pieces of answers.
answers() { printf '\033_Gi=31;OK\033\\\033[6;13;6t\033[4;520;720t\033[?62;4;22c'; }
{ printf '\0\0\0\1'; answers; } | seed terminal_answers_fuzz xterm-sixels
{ printf '\0\0\1\2'; printf 'a \033'; answers; printf 'q\r'; } | seed terminal_answers_fuzz keys-around
{ printf '\0\0\0\3'; printf '\033_Gi=31;ENOENT:bad\033\\\033[?1;2c'; } | seed terminal_answers_fuzz kitty-error
{ printf '\0\0\0\4'; printf '\033_Gi=31;\033[6;1;1tOK\033\\\033[?64c'; } | seed terminal_answers_fuzz answer-inside-a-string
{ printf '\0\0\0\5'; printf '\033[6;13'; } | seed terminal_answers_fuzz cut

# Keys: a four-byte split seed, then keys as terminals send them.
{ printf '\0\0\0\1'; printf 'a\r \303\251\342\202\254\360\237\230\200'; } | seed key_parser_fuzz characters
{ printf '\0\0\0\2'; printf '\033[A\033OP\033[[A\033[15~\033\033[B\033x\033'; } | seed key_parser_fuzz sequences
{ printf '\0\0\1\3'; printf '\033[?62;4c\033]11;rgb:0/0/0\007\033P1$r0m\033\\q'; } | seed key_parser_fuzz answers
{ printf '\0\0\0\4'; printf '\033\303\251\340\200\200\355\240\200\377'; } | seed key_parser_fuzz bad-utf8

# Shown names and snapshot names: names with controls, UTF-8, dots and slashes.
i=0
for name in 'pics/cat.raw' "$(printf 'a\033]2;x\007.raw')" "$(printf '\302\233[2J\303\251\t\\')" \
            "$(printf 'bad\377\300\200\355\240\200.vis')" '.hidden.raw' 'dir/...' 'pics/' \
            "$(printf 'n%.0s' $(seq 260)).raw" "$(printf '\303\251%.0s' $(seq 130))"; do
  printf '%s' "$name" | seed escape_controls_fuzz "name-$i"
  printf '%s' "$name" | seed snapshot_name_fuzz "name-$i"
  i=$((i + 1))
done

# X display values (first byte even) and server scripts (odd: mode, then reply bytes).
i=0
for display in ':0' ':0.1' 'unix:12' 'localhost:3.0' '[::1]:5' 'tcp/127.0.0.1:7' '/tmp/.X11-unix/X0:0' \
               'host::0' ':x' ':-1' ':0.' 'decnet/x:0'; do
  { printf '\0'; printf '%s' "$display"; } | seed x11_probe_fuzz "display-$i"
  i=$((i + 1))
done
# Server scripts: X (high bit clear) or Wayland (set), what the server does (0 silent, 1 answers and
# stays, 2 answers and closes, 3-6 closes or resets), piece size, answer: whole, part of one, longer.
for mode in 0 1 2 3 4 5 6; do
  { printf '\001'; printf "\\$mode"; printf '\003\001\0\013\0\0\0\0\0'; } | seed x11_probe_fuzz "x-server-$mode"
  { printf '\001'; printf "\\$(printf %o $((128 + mode)))"; printf '\002\001\0\0\0\0\0\014\0\0\0\0\0'; } |
    seed x11_probe_fuzz "wayland-server-$mode"
done
{ printf '\001\001\001\001\0\013\0\0\0\1\0'; } | seed x11_probe_fuzz x-part-of-a-reply
{ printf '\001\001\004\0\0\0\0\0\0\002\0'; printf 'abcdefgh'; } | seed x11_probe_fuzz x-reply-with-units
# The web core: a count byte (1 + n % 2 pictures), then per picture a byte (read-as choice in bits 0-1, name ending in
# bits 2-4, bit 7: repeated to a whole raw picture), two bytes of length, the bytes.
{ printf '\0\0\0\0'; slice camera.vis 0 4000; } | seed web_core_fuzz stream-auto
{ printf '\0\200\0\0'; slice camera-tall.raw 20000 3000; } | seed web_core_fuzz raw-whole
{ printf '\0\010'; printf '\021\0'; printf 'P5 256 3 255\n'; slice camera-tall.raw 0 768; } | seed web_core_fuzz pgm-auto
{ printf '\001\001\005\0@AB\1\2\002'; slice camera.vis 100 900; } | seed web_core_fuzz two-pictures
{ printf '\001\003\011\0P5 255 1 2\n\004\002\0@A\000'; slice camera.vis 0 500; } | seed web_core_fuzz refused-then-short

# PNG photos: a first byte for the part (low six bits mod 3: 0 any bytes, 1 a picture written as a PNG,
# 2 that PNG damaged) and the layout (high two bits: gray, colour, colour with alpha), then width and
# height (1 + n % 64), the damage, the pixels. PNGs from ImageMagick when it is there.
{ printf '\001\007\004'; slice camera-tall.raw 30000 200; } | seed png_photo_fuzz gray-8x5
{ printf '\101\077\077'; slice camera-tall.raw 10000 4096; } | seed png_photo_fuzz colour-64x64
{ printf '\201\011\005'; printf '\377\200\000\000\000\377\000\200\022\064\126\377'; } | seed png_photo_fuzz alpha-9x5
{ printf '\002\020\010\100\377\000'; slice camera-tall.raw 500 300; } | seed png_photo_fuzz damaged
{ printf '\002\003\003\000\000\200'; } | seed png_photo_fuzz cut-in-half
printf '\000\211PNG\r\n\032\n' | seed png_photo_fuzz signature-alone
if command -v convert >/dev/null 2>&1; then
  { printf '\0'; convert -size 12x7 gradient: -depth 16 png:- 2>/dev/null; } | seed png_photo_fuzz gradient-16-bit
  { printf '\0'; convert -size 9x9 xc:red -alpha set -channel A -evaluate set 50% png:- 2>/dev/null; } |
    seed png_photo_fuzz red-half-transparent
  { printf '\0'; convert -size 20x3 pattern:checkerboard -type palette png:- 2>/dev/null; } | seed png_photo_fuzz palette
fi

# gdk-pixbuf loader: a four-byte split seed, a byte of choices, then the file: a whole picture through
# run codes, its start cut short, and the choices of no error pointer and of a size of 0.
{ printf '\0\0\0\7\0'; cat "$samples/camera-runs.vis"; } | seed gdk_pixbuf_loader_fuzz camera-runs
{ printf '\0\0\1\3\0'; slice camera.vis 0 5000; } | seed gdk_pixbuf_loader_fuzz camera-cut
{ printf '\0\0\0\1\1'; slice camera.vis 0 300; } | seed gdk_pixbuf_loader_fuzz no-error-pointer
{ printf '\0\0\0\2\2'; slice camera.vis 0 300; } | seed gdk_pixbuf_loader_fuzz size-zero
printf '\0\0\0\0\0@echo off\r\n' | seed gdk_pixbuf_loader_fuzz not-a-stream
# Qt image plugin: stream files as they are; a whole picture of runs, one cut within a row, the
# signature alone, control bytes after it.
seed qt_plugin_fuzz camera-runs <"$samples/camera-runs.vis"
slice camera.vis 0 5000 | seed qt_plugin_fuzz camera-start
slice camera.vis 0 300 | seed qt_plugin_fuzz first-row-cut
printf '@A' | seed qt_plugin_fuzz signature-alone
{ printf '@@'; repeat '\103' 300; slice camera.vis 1 600; } | seed qt_plugin_fuzz controls-then-samples
# Command lines: the arguments after the program's name, each ended by a NUL.
args() { printf '%s\0' "$@"; }
args --batch --jobs=4 a.raw b.raw | seed command_line_fuzz batch
args --thumbnail=128 --palette=z100 in.raw out.png | seed command_line_fuzz thumbnail
args --display none --save pics --input=pgm -- -x.raw | seed command_line_fuzz values-apart
args --graphics=kitty --tall --replace --no-limit '*.raw' | seed command_line_fuzz flags
args --jobs=0 --thumbnail=99999999999 --displ=x | seed command_line_fuzz bad-values
args --jobs=1024 --thumbnail=100000 x | seed command_line_fuzz largest-counts
args in.vis - | seed command_line_fuzz two-names
args --he -x --vers=1 | seed command_line_fuzz abbreviations
