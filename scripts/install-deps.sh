#!/usr/bin/env bash
# install-deps.sh [build|test]: installs the Debian packages of a set that are missing. build is what
# building and running the programs need (scripts/packages/build.txt); test (the default) adds what the
# tests, lint, fuzzing and packaging need (scripts/packages/test.txt). PLANEVIEW_DEPS_INSTALLED=1 skips
# the check, for a caller that has installed the test set already.
set -euo pipefail
cd "$(dirname "$0")"
set_name=${1:-test}
case $set_name in
  build) lists=(packages/build.txt) ;;
  test) lists=(packages/build.txt packages/test.txt) ;;
  *) echo "usage: install-deps.sh [build|test]" >&2; exit 2 ;;
esac
[ "${PLANEVIEW_DEPS_INSTALLED:-}" = 1 ] && exit 0

# The first word of each line, without notes and empty lines.
mapfile -t packages < <(sed 's/#.*//' "${lists[@]}" | awk 'NF { print $1 }')
# Installed, also while another dpkg run has its triggers still to process. What installed packages
# provide also counts: another vendor's nodejs includes npm and conflicts with Debian's.
provided=$(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
  awk -F'|' '$1 ~ /^i[itW]/ { gsub(/\([^)]*\)/, "", $2); gsub(/,/, " ", $2); print $2 }' | tr -s ' ' '\n')
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -qE '^install ok (installed|triggers-(pending|awaited))$' ||
    grep -qxF "$p" <<<"$provided" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing ($set_name set): ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Waiting for a dpkg or apt-get that holds the lock (on a shared machine) rather than failing at once.
lock_wait=(-o DPkg::Lock::Timeout=600)
# The package lists have a lock of their own, which apt-get update does not wait for: up to 10 minutes
# while another update holds it.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
tries=0
until "${sudo[@]}" apt-get "${lock_wait[@]}" update 2>&1 | tee "$log"; do
  tries=$((tries + 1))
  grep -q 'lists/lock' "$log" && [ "$tries" -lt 120 ] || exit 1
  sleep 5
done
"${sudo[@]}" apt-get "${lock_wait[@]}" install -y --no-install-recommends "${missing[@]}"
