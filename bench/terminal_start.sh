#!/usr/bin/env bash
# planeview's start on a terminal: from the program's start to the last byte of its first picture, on a
# pseudo-terminal that answers as a real terminal does and reads at once (a local terminal at its
# fastest; bench/terminal/terminal_start.cpp), for each kind of terminal. Each is set against cat of
# the very bytes planeview wrote, through the same terminal in the same run: the cost of starting a
# program and moving the bytes, which no viewer can go below. Best and median of RUNS (default 20).
# BEFORE=path/to/another/planeview adds its best time on the same terminals, for a before and after.
#   bench/terminal_start.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
runs=${RUNS:-20}
planeview=$build/viewer/planeview
timer=$build/bench/terminal/terminal_start
for program in "$planeview" "$timer"; do
  [ -x "$program" ] || { echo "build first: $program" >&2; exit 1; }
done
picture=$(cd "$(dirname "$0")/../samples" && pwd)/camera-tall.raw
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

before=${BEFORE:-}
printf '| terminal (TERM, what it answers) | graphics | bytes | best | median | cat of the bytes | ratio |%s\n' \
  "${before:+ before |}"
printf '| --- | --- | --- | --- | --- | --- | --- |%s\n' "${before:+ --- |}"
while read -r term answer graphics label; do
  read -r best median bytes < <(TERM=$term "$timer" "$answer" "$runs" "$planeview" --display=terminal "$picture")
  # The same bytes into a file, for cat to write. The inner shell expands its own arguments.
  # shellcheck disable=SC2016
  TERM=$term "$timer" "$answer" 1 sh -c '"$0" --display=terminal "$1" >"$2"' "$planeview" "$picture" \
    "$work/bytes" >/dev/null
  read -r cat_best _ _ < <(TERM=$term "$timer" none "$runs" cat "$work/bytes")
  ratio=$(awk -v a="$best" -v b="$cat_best" 'BEGIN { printf "%.1f", a / b }')
  then=""
  if [ -n "$before" ]; then
    read -r before_best _ _ < <(TERM=$term "$timer" "$answer" "$runs" "$before" --display=terminal "$picture")
    then=" $before_best ms |"
  fi
  printf '| %s | %s | %s | %s ms | %s ms | %s ms | %s |%s\n' "$label" "$graphics" "$bytes" "$best" "$median" \
    "$cat_best" "$ratio" "$then"
done <<'EOS'
xterm sixels sixels xterm -ti vt340 (TERM=xterm, attribute 4)
xterm-kitty kitty kitty kitty (TERM=xterm-kitty, kitty answer OK)
xterm-256color plain symbols plain xterm (TERM=xterm-256color, no images)
xterm-256color none symbols a terminal that answers nothing
EOS
