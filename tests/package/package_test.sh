#!/usr/bin/env bash
# package_test.sh contents|lintian|install CPACK BUILD SAMPLES VERSION: builds the Debian package of
# BUILD with cpack in a temporary directory, then
#   contents: checks its name, its files (the programs as /usr/bin/pv-*, never a strip of ours in a
#             shared bin, their compressed pages saying the installed names, their bash completions
#             under the same names, the copyright file with the licence, the changelog, the desktop
#             files, the build's host modules in /usr/lib/planeview/modules, its gdk-pixbuf loader in
#             gdk-pixbuf's folder of loaders, the Qt image plugin in Qt's imageformats folder) and that
#             Depends names the package of every shared library the programs and the modules load, and
#             neither gdk-pixbuf nor Qt, which Enhances names instead;
#   lintian:  runs lintian on it, failing on any error or warning (the package carries no overrides);
#   install:  installs it with dpkg -i, runs the installed programs on a sample against the build's own
#             (pv-planeview in a terminal too, drawing through the terminal's module),
#             checks that their usage, messages and --version say the installed names, finds a page
#             with man and a completion with bash-completion's loader, sees the gdk-pixbuf loader
#             registered in gdk-pixbuf's loaders cache by its trigger and gdk-pixbuf-thumbnailer draw a
#             stream file as the snapshot, that Qt finds the installed image plugin in its own folder
#             (the build's plugin test, run without QT_PLUGIN_PATH), and removes the package again (the
#             loader leaves the cache).
#             Root only; a lock keeps two runs on one machine apart, and a planeview package installed before is left alone (skipped).
# Status 77 (skipped) with the reason where the tools or the rights are missing.
set -euo pipefail
TEST_NAME="package test"
# shellcheck source=tests/package/package_common.sh
source "$(dirname "$0")/package_common.sh"
# shellcheck source=tests/hosts/process_wait.sh
source "$(dirname "$0")/../hosts/process_wait.sh"
if [ "$mode" = lintian ]; then
  command -v lintian >/dev/null || skip "lintian is not installed (scripts/install-deps.sh test installs it)"
fi

build_deb
[ "$(dpkg-deb -f "$deb" Package)" = planeview ] || fail "the package is not named planeview"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

programs=(strip rawtovis planeview)
# The host modules this build made.
modules=()
for m in "$build"/lib/planeview/modules/*.so; do [ -e "$m" ] && modules+=("$(basename "$m")"); done
# The gdk-pixbuf loader, where this build has one: its place in the package.
pixbuf_loader=
if [ -e "$build/lib/gdk-pixbuf/loaders/libpixbufloader-vistrel.so" ]; then
  pixbuf_loader=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)/libpixbufloader-vistrel.so
fi
# The Qt image plugin, when this build made it, and where Qt 5 looks for image plugins.
qt_plugin=
[ -e "$build/loaders/qt/plugins/imageformats/planeview-vis.so" ] &&
  qt_plugin=/usr/$(sed -n 's/^PLANEVIEW_INSTALL_QT_PLUGINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")/planeview-vis.so

if [ "$mode" = lintian ]; then
  # Every tag shown, down to the pedantic ones; errors and warnings fail.
  status=0
  lintian --fail-on error,warning --display-info --pedantic "$deb" >"$work/lintian.log" 2>&1 || status=$?
  grep -v '^running with root privileges' "$work/lintian.log" || true
  [ "$status" -eq 0 ] || fail "lintian finds errors or warnings in $(basename "$deb") (status $status)"
  echo "package test: lintian accepts $(basename "$deb")"
  exit 0
fi

if [ "$mode" = contents ]; then
  dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/files"
  expected=$( (for p in "${programs[@]}"; do echo "/usr/bin/pv-$p"; echo "/usr/share/man/man1/pv-$p.1.gz"
                echo "/usr/share/bash-completion/completions/pv-$p"; done
              echo /usr/share/doc/planeview/copyright
              echo /usr/share/doc/planeview/changelog.gz
              echo /usr/share/mime/packages/planeview.xml
              echo /usr/share/thumbnailers/planeview.thumbnailer
              echo /usr/share/applications/org.example.planeview.desktop
              echo /usr/share/icons/hicolor/scalable/apps/org.example.planeview.svg
              echo /usr/share/metainfo/org.example.planeview.metainfo.xml
              for m in "${modules[@]}"; do echo "/usr/lib/planeview/modules/$m"; done
              [ -z "$pixbuf_loader" ] || echo "$pixbuf_loader"
              [ -z "$qt_plugin" ] || echo "$qt_plugin") | sort)
  [ "$(cat "$work/files")" = "$expected" ] || fail "files in the package:
$(cat "$work/files")
expected:
$expected"

  dpkg-deb -x "$deb" "$work/root"
  objects=()
  for p in "${programs[@]}"; do objects+=("$work/root/usr/bin/pv-$p"); done
  for m in "${modules[@]}"; do objects+=("$work/root/usr/lib/planeview/modules/$m"); done
  # The loaders are stripped too; their libraries are their hosts' (below), not the package's needs.
  for object in "${objects[@]}" ${pixbuf_loader:+"$work/root$pixbuf_loader"} ${qt_plugin:+"$work/root$qt_plugin"}; do
    ! readelf -S "$object" | grep -q -e '\.symtab' -e '\.comment' ||
      fail "$(basename "$object") is not stripped: $(readelf -S "$object" | grep -o -e '\.symtab' -e '\.comment' | tr '\n' ' ')"
  done
  # The licence, as the LICENSE file has it.
  copyright=$work/root/usr/share/doc/planeview/copyright
  grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
  grep -qx 'Copyright: 2026 the planeview developers' "$copyright" || fail "the copyright file names no holder"
  sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$work/licence"
  licence=$samples/../LICENSE  # at the top of the source tree, beside samples/
  tail -n +3 "$licence" | cmp -s - "$work/licence" ||
    fail "the copyright file's licence text differs from LICENSE: $(tail -n +3 "$licence" | diff - "$work/licence")"
  zcat "$work/root/usr/share/doc/planeview/changelog.gz" | head -1 | grep -q "^planeview ($version) " ||
    fail "the changelog's newest entry is not for $version"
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

  # Depends names the package of each library the programs and the modules need directly.
  depends=$(dpkg-deb -f "$deb" Depends)
  for object in "${objects[@]}"; do
    p=$(basename "$object")
    for soname in $(readelf -d "$object" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      path=$(ldd "$object" | awk -v so="$soname" '$1 == so { print $3 }')
      [ -n "$path" ] || fail "$p: ldd does not find $soname"
      owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null ||
              dpkg -S "${path#/usr}" 2>/dev/null) || fail "no Debian package holds $path"
      owner=${owner%%:*}
      case ", $depends," in
        *", $owner "* | *", $owner,"*) ;;
        *) fail "$p needs $soname of $owner, which Depends ($depends) does not name" ;;
      esac
    done
  done
  # gdk-pixbuf and Qt load the loader and the plugin and bring their own libraries: the programs must
  # not come to need them, and Enhances names each that the build has.
  enhances=$(dpkg-deb -f "$deb" Enhances)
  case $depends in *gdk-pixbuf*) fail "Depends names gdk-pixbuf: $depends" ;; esac
  case $depends in *libqt5*) fail "Depends names Qt, which only the Qt image plugin needs: $depends" ;; esac
  if [ -n "$qt_plugin" ]; then
    case ", $enhances," in *", libqt5gui5,"*) ;; *) fail "Enhances is '$enhances', without libqt5gui5" ;; esac
  fi
  if [ -n "$pixbuf_loader" ]; then
    case ", $enhances," in *", libgdk-pixbuf-2.0-0,"*) ;; *) fail "Enhances is '$enhances', without libgdk-pixbuf-2.0-0" ;; esac
  fi
  echo "package test: $(basename "$deb"): programs and pages as pv-*, Depends: $depends"
  exit 0
fi

[ "$mode" = install ] || fail "unknown mode $mode"
install_deb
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
for m in "${modules[@]}"; do
  [ -f "/usr/lib/planeview/modules/$m" ] || fail "/usr/lib/planeview/modules/$m is not installed"
done
# A PNG photo (the snapshot itself), read through the installed PNG module.
if [[ " ${modules[*]} " == *" planeview-png.so "* ]]; then
  pv-planeview --display=none --save="$work/again" "$work/shots/camera.png" </dev/null >/dev/null 2>"$work/again.log" ||
    fail "pv-planeview cannot read a PNG photo: $(cat "$work/again.log")"
  [ -f "$work/again/camera.png" ] || fail "pv-planeview saved nothing of a PNG photo"
fi
# A JPEG and a WebP of it, through the installed modules: pv-planeview draws them, pv-rawtovis frames
# them into the same stream as the PNG's own where the pixels are the same (the lossless WebP).
if [[ " ${modules[*]} " == *" planeview-jpeg.so "* && " ${modules[*]} " == *" planeview-webp.so "* ]] &&
  command -v convert >/dev/null; then
  convert "$work/shots/camera.png" -quality 90 "$work/camera.jpg"
  convert "$work/shots/camera.png" -define webp:lossless=true "$work/camera.webp"
  for photo in camera.jpg camera.webp; do
    pv-planeview --display=none --save="$work/photos" --replace "$work/$photo" </dev/null >/dev/null 2>"$work/photo.log" ||
      fail "pv-planeview cannot read $photo: $(cat "$work/photo.log")"
    pv-rawtovis "$work/$photo" "$work/$photo.vis" 2>"$work/photo.log" || fail "pv-rawtovis cannot read $photo: $(cat "$work/photo.log")"
  done
  pv-rawtovis "$work/shots/camera.png" "$work/camera.png.vis" || fail "pv-rawtovis cannot read a PNG photo"
  cmp -s "$work/camera.png.vis" "$work/camera.webp.vis" || fail "pv-rawtovis frames the lossless WebP otherwise than its PNG"
fi
# In a terminal (script(1) makes one), symbols drawn through the installed terminal's module; Return,
# typed once the program waits for a key, ends the run.
if [[ " ${modules[*]} " == *" planeview-chafa.so "* ]] && command -v script >/dev/null; then
  return_when_waiting() {
    local _
    for _ in $(seq 100); do [ -s "$work/viewer.pid" ] && break; sleep 0.1; done
    await_waiting "$(cat "$work/viewer.pid" 2>/dev/null)" || return 1
    printf '\r'
  }
  shown=$(return_when_waiting | TERM=xterm-256color timeout 20 script -qfec \
            "sh -c 'echo \$\$ >$work/viewer.pid; exec pv-planeview --display=terminal --graphics=symbols $work/camera.raw'" \
            /dev/null 2>&1) ||
    fail "pv-planeview in a terminal failed or did not come to wait for a key: $shown"
  case $shown in *camera.raw*) ;; *) fail "pv-planeview in a terminal showed no picture named camera.raw: $shown" ;; esac
fi
# Qt finds the installed image plugin in its own folder: the build's plugin test, without the build's
# plugin folder.
if [ -n "$qt_plugin" ] && [ -x "$build/tests/loaders/qt_plugin_test" ]; then
  [ -f "$qt_plugin" ] || fail "$qt_plugin is not installed"
  env -u QT_PLUGIN_PATH QT_QPA_PLATFORM=offscreen "$build/tests/loaders/qt_plugin_test" \
    --gtest_filter='qt_plugin.is_found*:qt_plugin.reads_by*' >"$work/qt.log" 2>&1 ||
    { cat "$work/qt.log" >&2; fail "Qt does not read a stream file through the installed plugin"; }
fi
# Each names itself as installed.
for p in "${programs[@]}"; do
  usage=$("pv-$p" </dev/null) && fail "pv-$p without arguments ended with status 0"
  case $usage in "Usage: pv-$p "*) ;; *) fail "pv-$p's usage says: $usage" ;; esac
  said=$("pv-$p" --version) || fail "pv-$p --version failed"
  case $said in "pv-$p $version" | "pv-$p (planeview) $version") ;; *) fail "pv-$p --version said '$said'" ;; esac
done
said=$(pv-planeview --bogus 2>&1) && fail "pv-planeview --bogus ended with status 0"
[ "$said" = "pv-planeview: unknown option '--bogus'; pv-planeview --help tells more" ] || fail "pv-planeview said '$said'"
said=$(pv-strip "$work/missing.vis" "$work/out.raw" 2>&1 >/dev/null) && fail "pv-strip of a missing file succeeded"
[ "$said" = "pv-strip: $work/missing.vis: No such file or directory" ] || fail "pv-strip said '$said'"
if [ -r /usr/share/bash-completion/bash_completion ]; then
  spec=$(BASH_COMPLETION_USER_DIR=/nonexistent bash --norc --noprofile -c \
    '. /usr/share/bash-completion/bash_completion; __load_completion pv-planeview && complete -p pv-planeview') ||
    fail "bash-completion loads no completion for pv-planeview"
  [ "$spec" = "complete -F _planeview_viewer pv-planeview" ] || fail "completion of pv-planeview: $spec"
fi
if command -v man >/dev/null; then
  found=$(man -w pv-strip) || fail "man finds no page for pv-strip"
  [ "$found" = /usr/share/man/man1/pv-strip.1.gz ] || fail "man -w pv-strip gave $found"
fi

# The loader, registered by libgdk-pixbuf's trigger on its folder, draws a stream file for any program
# that uses gdk-pixbuf, the type told by the file's content alone.
pixbuf_cache=$(pkg-config --variable=gdk_pixbuf_cache_file gdk-pixbuf-2.0 2>/dev/null || true)
if [ -n "$pixbuf_loader" ]; then
  grep -qx "\"$pixbuf_loader\"" "$pixbuf_cache" || fail "$pixbuf_cache does not name $pixbuf_loader after the install"
  if command -v gdk-pixbuf-thumbnailer >/dev/null && command -v compare >/dev/null; then
    cp "$samples/camera.vis" "$work/camera-stream"
    (unset GDK_PIXBUF_MODULE_FILE; gdk-pixbuf-thumbnailer -s 640 "$work/camera-stream" "$work/pixbuf.png") ||
      fail "gdk-pixbuf-thumbnailer cannot draw a stream file with the installed loader"
    pv-planeview --display=none --tall --save="$work/tall" "$work/camera.vis" </dev/null >/dev/null
    differ=$(compare -metric AE "$work/pixbuf.png" "$work/tall/camera.png" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "gdk-pixbuf's picture of camera.vis differs from the --tall snapshot in $differ pixels"
  fi
fi

dpkg_locked -r planeview >"$work/remove.log" || { cat "$work/remove.log" >&2; fail "dpkg -r failed"; }
installed_here=0
if [ -n "$pixbuf_loader" ]; then
  ! grep -q vistrel "$pixbuf_cache" || fail "$pixbuf_cache still names the loader after dpkg -r"
fi
for p in "${programs[@]}"; do
  [ ! -e "/usr/bin/pv-$p" ] || fail "/usr/bin/pv-$p is still there after dpkg -r"
done
[ ! -e /usr/lib/planeview/modules ] || fail "/usr/lib/planeview/modules is still there after dpkg -r"
[ -z "$qt_plugin" ] || [ ! -e "$qt_plugin" ] || fail "$qt_plugin is still there after dpkg -r"
echo "package test: installed $(basename "$deb"), ran pv-strip, pv-rawtovis and pv-planeview, removed it"
