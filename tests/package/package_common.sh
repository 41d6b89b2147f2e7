# shellcheck shell=bash disable=SC2034 # the variables set here are the sourcing test's
# Sourced by the package tests. Sets mode cpack build samples version from the arguments
# MODE CPACK BUILD SAMPLES VERSION and $work, a temporary directory removed at the end (with the package
# itself when this run installed it); gives fail, skip, dpkg_locked, build_deb and install_deb.
# TEST_NAME names the test in its messages. PLANEVIEW_NO_SKIP=1 turns a skip into a failure (CI runs the
# package's checks so, where their tools must be there).
mode=$1 cpack=$2 build=$3 samples=$4 version=$5

work=$(mktemp -d)
installed_here=0
cleanup() {
  if [ "$installed_here" -eq 1 ]; then
    dpkg_locked -r planeview >"$work/remove.log" 2>&1 || { echo "$TEST_NAME: dpkg -r planeview failed:" >&2; cat "$work/remove.log" >&2; }
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$TEST_NAME: $*" >&2; exit 1; }
# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"

# dpkg, waiting while another dpkg or apt-get holds its lock (the machine may be shared).
dpkg_locked() {
  local _
  for _ in $(seq 60); do
    if dpkg "$@" >"$work/dpkg.log" 2>&1; then cat "$work/dpkg.log"; return 0; fi
    grep -q 'lock' "$work/dpkg.log" || { cat "$work/dpkg.log" >&2; return 1; }
    sleep 2
  done
  cat "$work/dpkg.log" >&2
  return 1
}

# Builds the package of $build with cpack into $work; sets deb to its path.
build_deb() {
  local tool arch
  for tool in dpkg dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh test installs dpkg-dev)"
  done
  arch=$(dpkg --print-architecture)
  deb=$work/planeview_${version}_${arch}.deb
  "$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2; fail "cpack failed"; }
  [ -f "$deb" ] || fail "no planeview_${version}_${arch}.deb; cpack wrote: $(cd "$work" && echo *.deb)"
}

# Installs $deb with dpkg -i, root only; one installing run at a time on this machine, whichever build
# or checkout it comes from, and a planeview package installed before is left alone (skipped). The
# package is removed at the end.
install_deb() {
  [ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
  exec 9>/run/lock/planeview-package-test.lock
  flock -w 600 9 || fail "another package test holds /run/lock/planeview-package-test.lock"
  if dpkg-query -W -f='${Status}' planeview 2>/dev/null | grep -q 'installed'; then
    skip "a planeview package is installed on this machine already; the test leaves it alone"
  fi
  installed_here=1
  dpkg_locked -i "$deb" >"$work/install.log" || { cat "$work/install.log" >&2; fail "dpkg -i failed"; }
}
