#!/usr/bin/env bash
# package_test.sh contents|install CPACK BUILD SAMPLES VERSION: builds the Debian package of BUILD with
# cpack in a temporary directory, then
#   contents: checks its name, its files (the programs as /usr/bin/pv-*, never a strip of ours in a
#             shared bin, their compressed pages saying the installed names) and that Depends names the
#             package of every shared library the programs load;
#   install:  installs it with dpkg -i, runs the installed programs on a sample against the build's own,
#             finds a page with man, and removes the package again. Root only; a lock keeps two runs on
#             one machine apart, and a planeview package installed before is left alone (skipped).
# Status 77 (skipped) with the reason where the tools or the rights are missing.
set -euo pipefail
mode=$1 cpack=$2 build=$3 samples=$4 version=$5

work=$(mktemp -d)
installed_here=0
cleanup() {
  if [ "$installed_here" -eq 1 ]; then
    dpkg_locked -r planeview >"$work/remove.log" 2>&1 || { echo "package test: dpkg -r planeview failed:" >&2; cat "$work/remove.log" >&2; }
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

# dpkg, waiting while another dpkg or apt-get holds its lock (the machine may be shared).
dpkg_locked() {
  local i
  for i in $(seq 60); do
    if dpkg "$@" >"$work/dpkg.log" 2>&1; then cat "$work/dpkg.log"; return 0; fi
    grep -q 'lock' "$work/dpkg.log" || { cat "$work/dpkg.log" >&2; return 1; }
    sleep 2
  done
  cat "$work/dpkg.log" >&2
  return 1
}

for tool in dpkg dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh test installs dpkg-dev)"
done
arch=$(dpkg --print-architecture)
deb=$work/planeview_${version}_${arch}.deb
"$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2; fail "cpack failed"; }
[ -f "$deb" ] || fail "no planeview_${version}_${arch}.deb; cpack wrote: $(cd "$work" && echo *.deb)"
[ "$(dpkg-deb -f "$deb" Package)" = planeview ] || fail "the package is not named planeview"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

programs=(strip rawtovis planeview)

if [ "$mode" = contents ]; then
  dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/files"
  expected=$(for p in "${programs[@]}"; do echo "/usr/bin/pv-$p"; echo "/usr/share/man/man1/pv-$p.1.gz"; done | sort)
  [ "$(cat "$work/files")" = "$expected" ] || fail "files in the package:
$(cat "$work/files")
expected:
$expected"

  dpkg-deb -x "$deb" "$work/root"
  for p in "${programs[@]}"; do
    page=$work/root/usr/share/man/man1/pv-$p.1.gz
    zcat "$page" >"$work/page.1"
    mandoc -Tlint -Wwarning "$work/page.1" >&2 || fail "mandoc -Tlint finds warnings in pv-$p.1.gz"
    grep -q "^pv-$p \\\\-" "$work/page.1" || fail "pv-$p.1.gz: NAME does not say pv-$p"
    grep -qx "\.B pv-$p" "$work/page.1" || fail "pv-$p.1.gz: SYNOPSIS does not say pv-$p"
    if [ "$p" != planeview ]; then
      grep -q "^\.BR \"pv-$p: " "$work/page.1" || fail "pv-$p.1.gz: the example message does not say pv-$p"
    fi
  done

  # Depends names the package of each library the programs need directly.
  depends=$(dpkg-deb -f "$deb" Depends)
  for p in "${programs[@]}"; do
    program=$work/root/usr/bin/pv-$p
    for soname in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      path=$(ldd "$program" | awk -v so="$soname" '$1 == so { print $3 }')
      [ -n "$path" ] || fail "pv-$p: ldd does not find $soname"
      owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null ||
              dpkg -S "${path#/usr}" 2>/dev/null) || fail "no Debian package holds $path"
      owner=${owner%%:*}
      case ", $depends," in
        *", $owner "* | *", $owner,"*) ;;
        *) fail "pv-$p needs $soname of $owner, which Depends ($depends) does not name" ;;
      esac
    done
  done
  echo "package test: $(basename "$deb"): programs and pages as pv-*, Depends: $depends"
  exit 0
fi

[ "$mode" = install ] || fail "unknown mode $mode"
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
# One installing run at a time on this machine, whichever build or checkout it comes from.
exec 9>/run/lock/planeview-package-test.lock
flock -w 600 9 || fail "another package test holds /run/lock/planeview-package-test.lock"
if dpkg-query -W -f='${Status}' planeview 2>/dev/null | grep -q 'installed'; then
  skip "a planeview package is installed on this machine already; the test leaves it alone"
fi

installed_here=1
dpkg_locked -i "$deb" >"$work/install.log" || { cat "$work/install.log" >&2; fail "dpkg -i failed"; }
for p in "${programs[@]}"; do
  [ -x "/usr/bin/pv-$p" ] || fail "/usr/bin/pv-$p is not installed"
done
[ "$(command -v pv-strip)" = /usr/bin/pv-strip ] || fail "pv-strip is not found on PATH"

# The installed programs give what the build's give.
"$build/strip/strip" "$samples/camera.vis" "$work/built.raw"
pv-strip "$samples/camera.vis" "$work/camera.raw" || fail "pv-strip failed"
cmp -s "$work/built.raw" "$work/camera.raw" || fail "pv-strip's raw image differs from the build's strip"
pv-rawtovis "$work/camera.raw" "$work/camera.vis" || fail "pv-rawtovis failed"
cmp -s "$samples/camera.vis" "$work/camera.vis" || fail "pv-rawtovis does not give the sample back"
"$build/viewer/planeview" --display=none --save="$work/built" "$work/camera.raw" </dev/null >/dev/null
pv-planeview --display=none --save="$work/shots" "$work/camera.raw" </dev/null >/dev/null ||
  fail "pv-planeview failed"
cmp -s "$work/built/camera.png" "$work/shots/camera.png" || fail "pv-planeview's snapshot differs from the build's"
if command -v man >/dev/null; then
  found=$(man -w pv-strip) || fail "man finds no page for pv-strip"
  [ "$found" = /usr/share/man/man1/pv-strip.1.gz ] || fail "man -w pv-strip gave $found"
fi

dpkg_locked -r planeview >"$work/remove.log" || { cat "$work/remove.log" >&2; fail "dpkg -r failed"; }
installed_here=0
for p in "${programs[@]}"; do
  [ ! -e "/usr/bin/pv-$p" ] || fail "/usr/bin/pv-$p is still there after dpkg -r"
done
echo "package test: installed $(basename "$deb"), ran pv-strip, pv-rawtovis and pv-planeview, removed it"
