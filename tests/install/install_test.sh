#!/usr/bin/env bash
# install_test.sh CMAKE BUILD BINDIR MANDIR PREFIX [COMPLETIONSDIR]: installs BUILD with DESTDIR into a
# temporary directory and checks that the three programs, their pages and their bash completions are
# where the settings say, that the installed programs run and name themselves as installed (usage,
# messages, --version), that their pages have the sections of a manual page, pass mandoc's lint, name
# the programs as installed (PREFIX in front, also in the example messages) and are found by apropos
# by what the programs do, that bash-completion's loader finds the completions of the prefixed names,
# that no program or completion named strip lands in a shared directory, where it would shadow the
# toolchain's, and that the host modules are in <prefix>/lib/planeview/modules, where the installed
# planeview finds the terminal's module from its bin directory.
set -euo pipefail
cmake=$1 build=$2 bindir=$3 mandir=$4 name_prefix=${5:-}
completionsdir=${6:-}
if [ -z "$completionsdir" ]; then
  completionsdir=share/bash-completion/completions
  [ -n "$name_prefix" ] || completionsdir=lib/planeview/bash-completion/completions
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR="$stage" "$cmake" --install "$build" --prefix /usr/local >"$stage/install.log" || {
  cat "$stage/install.log" >&2; fail "cmake --install failed"; }
root=$stage/usr/local

# The prefix's shared bin directory never gets a plain strip, nor bash-completion's directory a
# completion that binutils' strip would take.
[ ! -e "$root/bin/strip" ] || fail "bin/strip installed: it would shadow the toolchain's strip"
[ ! -e "$root/share/bash-completion/completions/strip" ] ||
  fail "share/bash-completion/completions/strip installed: binutils' strip would complete as ours"

# section NAME PAGE: the lines of a page's section.
section() { awk -v want="$1" '/^\.SH /{ s = $0; sub(/^\.SH +"?/, "", s); sub(/"$/, "", s); next } s == want' "$2"; }

for program in strip rawtovis planeview; do
  installed=$root/$bindir/$name_prefix$program
  page=$root/$mandir/man1/$name_prefix$program.1
  { [ -f "$installed" ] && [ -x "$installed" ]; } || fail "$installed missing or not executable"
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
  # Run as installed: the usage text and its status, which needs no files, and --version, both under
  # the installed name.
  status=0
  out=$("$installed" </dev/null) || status=$?
  [ "$status" -eq 2 ] || fail "$installed without arguments ended with $status, not 2"
  case $out in "Usage: $name "*) ;; *) fail "$installed printed no usage text under its name: $out" ;; esac
  version=$("$installed" --version) || fail "$installed --version failed"
  case $version in "$name "[0-9]* | "$name (planeview) "[0-9]*) ;; *) fail "$installed --version said '$version'" ;; esac
  completion=$root/$completionsdir/$name
  [ -f "$completion" ] || fail "$completion missing"
  # The converters name themselves in their messages as they were run: the page's example says so,
  # and the installed program does.
  if [ "$program" != planeview ]; then
    section DESCRIPTION "$page" | grep -q "^\.BR\? \"$name: " ||
      fail "$page: the example message in DESCRIPTION does not start with $name:"
    said=$("$installed" "$stage/missing" "$stage/out" 2>&1 >/dev/null) || true
    [ "$said" = "$name: $stage/missing: No such file or directory" ] || fail "$installed said '$said'"
  fi
done

# The build's host modules, installed where planeview looks for them from its bin directory.
for module in "$build"/lib/planeview/modules/*.so; do
  [ -e "$module" ] || continue
  [ -f "$root/lib/planeview/modules/$(basename "$module")" ] || fail "$(basename "$module") is not in lib/planeview/modules"
done
if [ -e "$build/lib/planeview/modules/planeview-chafa.so" ] && command -v script >/dev/null; then
  raw=$stage/picture.raw
  head -c 57600 /dev/zero >"$raw"
  # Return is typed once the picture's name line is there, not after a guessed time: a key that came
  # while the program still asked the terminal its questions would be taken for no answer.
  mkfifo "$stage/keys"
  TERM=xterm-256color timeout 20 script -qfec \
    "$root/$bindir/${name_prefix}planeview --display=terminal --graphics=symbols $raw" /dev/null \
    <"$stage/keys" >"$stage/shown" 2>&1 &
  viewer=$!
  exec 3>"$stage/keys"
  waited=0
  until grep -q picture.raw "$stage/shown" 2>/dev/null || [ $waited -ge 150 ]; do
    sleep 0.1; waited=$((waited + 1))
  done
  printf '\r' >&3
  exec 3>&-
  status=0
  wait $viewer || status=$?
  shown=$(cat "$stage/shown")
  [ $status -eq 0 ] || fail "the installed planeview cannot show a picture in a terminal (status $status): $shown"
  case $shown in *picture.raw*) ;; *) fail "the installed planeview showed no picture in a terminal: $shown" ;; esac
fi

# With the programs' own bin directory in PATH, man finds their pages beside it.
if [ "$bindir" = lib/planeview/bin ] && [ "$mandir" = lib/planeview/man ] && command -v man >/dev/null; then
  found=$(PATH="$root/$bindir:/usr/bin:/bin" MANPATH='' man -w "${name_prefix}strip" 2>/dev/null) || true
  [ "$found" = "$root/$mandir/man1/${name_prefix}strip.1" ] || fail "man -w strip gave '$found'"
fi
# apropos finds the pages by what the programs do, once mandb has indexed them.
if command -v mandb >/dev/null && command -v apropos >/dev/null; then
  mandb -q "$root/$mandir" >/dev/null 2>&1 || fail "mandb cannot index $root/$mandir"
  for topic in digitizer "stream file" "raw image" viewer; do
    found=$(MANPATH="$root/$mandir" apropos "$topic" 2>/dev/null | awk '{ print $1 }' | sort | tr '\n' ' ') || true
    case $topic in
      digitizer) want="${name_prefix}planeview ${name_prefix}rawtovis ${name_prefix}strip " ;;
      viewer) want="${name_prefix}planeview " ;;
      *) want="${name_prefix}planeview ${name_prefix}rawtovis ${name_prefix}strip " ;;
    esac
    [ "$found" = "$want" ] || fail "apropos '$topic' found '$found', expected '$want'"
  done
fi

# bash-completion's loader finds a prefixed program's completion by its name under the prefix's share
# directory (as it does under /usr/local and /usr), and the completion registers the installed names.
loader=/usr/share/bash-completion/bash_completion
if [ -n "$name_prefix" ] && [ "$completionsdir" = share/bash-completion/completions ] && [ -r "$loader" ]; then
  for program in strip rawtovis planeview; do
    spec=$(XDG_DATA_DIRS="$root/share" BASH_COMPLETION_USER_DIR=/nonexistent bash --norc --noprofile -c \
      '. "$1"; __load_completion "$2" && complete -p "$2"' load "$loader" "$name_prefix$program" 2>/dev/null) ||
      fail "bash-completion does not load a completion for $name_prefix$program from $root/share"
    case $spec in "complete -F _planeview_"*" $name_prefix$program") ;; *) fail "completion of $name_prefix$program: $spec" ;; esac
  done
fi
echo "install test: programs in $bindir, pages in $mandir/man1, completions in $completionsdir, no bin/strip"
