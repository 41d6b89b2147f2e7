#!/usr/bin/env bash
# install_test.sh CMAKE BUILD BINDIR MANDIR PREFIX: installs BUILD with DESTDIR into a temporary
# directory and checks that the three programs and their pages are where the settings say, that the
# installed programs run, that their pages have the sections of a manual page, pass mandoc's lint and
# name the programs as installed (PREFIX in front, also in the converters' example messages), and
# that no program named strip lands in the prefix's shared bin directory, where it would shadow the
# toolchain's.
set -euo pipefail
cmake=$1 build=$2 bindir=$3 mandir=$4 name_prefix=${5:-}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR="$stage" "$cmake" --install "$build" --prefix /usr/local >"$stage/install.log" || {
  cat "$stage/install.log" >&2; fail "cmake --install failed"; }
root=$stage/usr/local

# The prefix's shared bin directory never gets a plain strip.
[ ! -e "$root/bin/strip" ] || fail "bin/strip installed: it would shadow the toolchain's strip"

# section NAME PAGE: the lines of a page's section.
section() { awk -v want="$1" '/^\.SH /{ s = $0; sub(/^\.SH +"?/, "", s); sub(/"$/, "", s); next } s == want' "$2"; }

for program in strip rawtovis planeview; do
  installed=$root/$bindir/$name_prefix$program
  page=$root/$mandir/man1/$name_prefix$program.1
  [ -f "$installed" ] && [ -x "$installed" ] || fail "$installed missing or not executable"
  [ -f "$page" ] || fail "$page missing"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' EXAMPLES; do
    grep -q "^\.SH \"\?$section\"\?\$" "$page" || fail "$page lacks the section $section"
  done
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null) || fail "man cannot format $page"
  [ -z "$warnings" ] || fail "$page: $warnings"
  command -v mandoc >/dev/null || fail "mandoc is missing (scripts/install-deps.sh test installs it)"
  mandoc -Tlint -Wwarning "$page" >&2 || fail "mandoc -Tlint finds warnings in $page"
  # The page says the installed names: in the title, NAME, SYNOPSIS, and every command of EXAMPLES.
  name=$name_prefix$program
  grep -q "^\.TH ${name^^} " "$page" || fail "$page: the title is not ${name^^}"
  section NAME "$page" | grep -q "^$name \\\\-" || fail "$page: NAME does not start with $name"
  section SYNOPSIS "$page" | grep -qx "\.B $name" || fail "$page: SYNOPSIS does not name $name"
  section EXAMPLES "$page" | grep -qE "(^|[|;&(] *)$name( |\$)" || fail "$page: no example runs $name"
  if [ -n "$name_prefix" ]; then
    bare=$(section EXAMPLES "$page" | grep -E '(^|[|;&(] *)(strip|rawtovis|planeview)( |$)') &&
      fail "$page: examples run a program without its prefix: $bare"
  fi
  # Run as installed: the usage text and its status, which needs no files.
  status=0
  out=$("$installed" </dev/null) || status=$?
  [ "$status" -eq 2 ] || fail "$installed without arguments ended with $status, not 2"
  case $out in Usage:*) ;; *) fail "$installed printed no usage text" ;; esac
  # The converters name themselves in their messages as they were run: the page's example says so,
  # and the installed program does.
  if [ "$program" != planeview ]; then
    section DESCRIPTION "$page" | grep -q "^\.BR\? \"$name: " ||
      fail "$page: the example message in DESCRIPTION does not start with $name:"
    said=$("$installed" "$stage/missing" "$stage/out" 2>&1 >/dev/null) || true
    [ "$said" = "$name: $stage/missing: No such file or directory" ] || fail "$installed said '$said'"
  fi
done

# With the programs' own bin directory in PATH, man finds their pages beside it.
if [ "$bindir" = lib/planeview/bin ] && [ "$mandir" = lib/planeview/man ] && command -v man >/dev/null; then
  found=$(PATH="$root/$bindir:/usr/bin:/bin" MANPATH= man -w "${name_prefix}strip" 2>/dev/null) || true
  [ "$found" = "$root/$mandir/man1/${name_prefix}strip.1" ] || fail "man -w strip gave '$found'"
fi
echo "install test: programs in $bindir, pages in $mandir/man1, no bin/strip"
