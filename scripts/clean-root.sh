# shellcheck shell=bash
# Sourced by the checks that run this project in a clean Debian 12 root (check-demo-deps.sh,
# check-test-deps.sh): a root made by debootstrap (minbase: the essential packages and apt) from the
# mirror apt uses here, with nothing cached from this machine, a fresh clone of this checkout's
# committed HEAD in /src/planeview, and a way to run a command there with a clean environment.
# The caller sets -euo pipefail and defines skip (status 77 with the reason) and fail. ROOT_DIR picks the
# directory (default a new one in /var/tmp), KEEP=1 keeps it. REUSE=1 takes the root already in ROOT_DIR
# as it was kept (the demo's check, then the tests' in the same root: one debootstrap, and the programs
# built once), provided that its clone is of this checkout's HEAD.

clean_root_mounted=()
clean_root_reused=0  # 1 when clean_root_create took a kept root (REUSE=1)
clean_root_cleanup() {
  local m i
  # Inner mounts first.
  for ((i = ${#clean_root_mounted[@]} - 1; i >= 0; i--)); do
    m=${clean_root_mounted[i]}
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
  done
  clean_root_mounted=()
  [ -z "${root:-}" ] || [ "${KEEP:-0}" = 1 ] || rm -rf --one-file-system "$root"
}

# Makes the root in $root, mounts what programs in it need (proc, sys, the devices with their pseudo
# terminals and shared memory), and removes it all on exit. Skips where this machine allows no
# debootstrap or chroot.
clean_root_create() {
  [ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
  if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap >/dev/null ||
      skip "debootstrap cannot be installed"
  fi
  # The mirror apt uses here, else Debian's own.
  local mirror
  mirror=$(sed -n 's|^URIs: *\(http[^ ]*/debian\)/\?$|\1|p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
  [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 ~ /\/debian\/?$/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
  mirror=${mirror:-http://deb.debian.org/debian}

  root=${ROOT_DIR:-$(mktemp -d /var/tmp/planeview-clean-root.XXXXXX)}
  trap clean_root_cleanup EXIT
  if [ "${REUSE:-0}" = 1 ] && [ -d "$root/src/planeview/.git" ]; then
    [ "$(git -C "$root/src/planeview" rev-parse HEAD)" = "$(git rev-parse HEAD)" ] ||
      fail "the root in $root holds another commit than HEAD"
    echo "== the root kept in $root, its clone of $(git rev-parse --short HEAD)"
    # shellcheck disable=SC2034 # read by the scripts that source this one
    clean_root_reused=1
    clean_root_mount
    return
  fi
  # The root's own top, open to every user in it as / is (mktemp made it the owner's alone).
  mkdir -p "$root"
  chmod 755 "$root"
  echo "== debootstrap bookworm (minbase) from $mirror into $root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || {
    tail -n 20 "$root.log" >&2; rm -f "$root.log"; skip "debootstrap failed (no mirror or no rights here)"; }
  rm -f "$root.log"
  # This machine's way to the registries: its resolver, and the local certificate authorities it
  # trusts (a proxy of its network may need them), which ca-certificates takes up when it installs.
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  fi
  clean_root_mount

  echo "== a fresh clone of this checkout's HEAD ($(git rev-parse --short HEAD)) in $root/src/planeview"
  git clone --quiet --no-hardlinks "$PWD" "$root/src/planeview"
  git -C "$root/src/planeview" checkout --quiet --detach "$(git rev-parse HEAD)"
}

# Mounts what programs in the root need: proc, sys, the devices with their pseudo terminals and shared
# memory.
clean_root_mount() {
  local fs
  for fs in proc:proc sysfs:sys; do
    mount -t "${fs%%:*}" "${fs%%:*}" "$root/${fs#*:}" 2>/dev/null && clean_root_mounted+=("$root/${fs#*:}")
  done
  for fs in /dev /dev/pts /dev/shm; do
    [ -d "$fs" ] && mount --bind "$fs" "$root$fs" 2>/dev/null && clean_root_mounted+=("$root$fs")
  done
  chroot "$root" true 2>/dev/null || skip "chroot is not allowed here"
}

# Runs the bash command $1 in /src/planeview of the root, as root, with a clean environment (PATH, HOME,
# LANG, this machine's certificate file for Node when it names one, and the assignments in the further
# arguments), without standard input.
clean_root_run() {
  local command=$1
  shift
  local environment=(PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8)
  [ -z "${NODE_EXTRA_CA_CERTS:-}" ] || environment+=("NODE_EXTRA_CA_CERTS=$NODE_EXTRA_CA_CERTS")
  chroot "$root" /usr/bin/env -i "${environment[@]}" "$@" bash -c "cd /src/planeview && $command" </dev/null
}

# How many packages the root holds.
clean_root_packages() {
  chroot "$root" dpkg-query -W | wc -l
}
