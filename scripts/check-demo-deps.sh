#!/usr/bin/env bash
# Shows that the build set of packages (scripts/packages/build.txt) is all the demo needs: makes a clean
# Debian 12 root with debootstrap (minbase: the essential packages and apt), copies the committed tree
# of this checkout into it, and runs scripts/demo.sh there, which installs the build set only and
# builds the programs with the tests and benchmarks off (GoogleTest and Google Benchmark are absent).
# Passes when the demo saves its snapshot from a build without tests and benchmarks. Needs root and
# Debian's package mirror (the one apt uses here); skips with the reason (status 77) otherwise. Takes a
# few minutes; DEMO_ROOT picks the directory (default a new one in /var/tmp), KEEP=1 keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "check-demo-deps: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap >/dev/null ||
    skip "debootstrap cannot be installed"
fi
# The mirror apt uses here, else Debian's own.
mirror=$(sed -n 's|^URIs: *\(http[^ ]*/debian\)/\?$|\1|p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 ~ /\/debian\/?$/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
mirror=${mirror:-http://deb.debian.org/debian}

root=${DEMO_ROOT:-$(mktemp -d /var/tmp/planeview-demo-root.XXXXXX)}
mounted=()
cleanup() {
  local m
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  [ "${KEEP:-0}" = 1 ] || rm -rf --one-file-system "$root"
}
trap cleanup EXIT

echo "== debootstrap bookworm (minbase) from $mirror into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || {
  tail -n 20 "$root.log" >&2; rm -f "$root.log"; skip "debootstrap failed (no mirror or no rights here)"; }
rm -f "$root.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
for fs in proc:proc sysfs:sys; do
  mount -t "${fs%%:*}" "${fs%%:*}" "$root/${fs#*:}" 2>/dev/null && mounted+=("$root/${fs#*:}")
done
mount --bind /dev "$root/dev" 2>/dev/null && mounted+=("$root/dev")

echo "== the committed tree of this checkout, then scripts/demo.sh in the new root"
mkdir -p "$root/src/planeview"
git archive HEAD | tar -x -C "$root/src/planeview"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  bash -c 'cd /src/planeview && ./scripts/demo.sh </dev/null' || fail "the demo failed in a clean root"

[ -s "$root/src/planeview/build/demo/camera.png" ] || fail "the demo saved no snapshot"
[ ! -e "$root/src/planeview/build/tests" ] && [ ! -e "$root/src/planeview/build/bench" ] ||
  fail "the demo's build has tests or benchmarks"
for p in libgtest-dev libbenchmark-dev; do
  if chroot "$root" dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    fail "$p was installed"
  fi
done
echo "demo deps: the build set alone ($(chroot "$root" dpkg-query -W | wc -l) packages in the root)" \
  "built and ran the demo in a clean Debian 12 root"
