#!/usr/bin/env bash
# web.sh's server: a port in use is refused before anything is installed or built, with the reason and
# no address printed; a bad port likewise; a free port is taken, the address printed, the page served,
# and Ctrl-C (SIGINT) ends it with status 0.
#   serve_test.sh WEB_SH SERVE_PAGE SITE_DIR
set -uo pipefail
web_sh=$1
serve_page=$2
site=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d "${TMPDIR:-/tmp}/planeview-serve-XXXXXX")
holder=
server=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/support/skip.sh
. "$(dirname "$0")/../support/skip.sh"
command -v python3 >/dev/null || skip "python3 is not installed"

# A port held by another listener on 127.0.0.1 (a free one, chosen by the system).
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True)
time.sleep(60)' >"$work/port" &
holder=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
busy=$(cat "$work/port")
[ -n "$busy" ] || { fail "no port to hold"; exit 1; }

timeout 20 "$web_sh" "$busy" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "web.sh on a port in use: status $status, not 1"
grep -q "port $busy on 127.0.0.1 is in use by another program" "$work/err" || fail "web.sh on a port in use says: $(cat "$work/err")"
! grep -q "http://" "$work/out" "$work/err" || fail "web.sh printed an address for a port in use"

for bad in 0 70000 abc; do
  timeout 20 "$web_sh" "$bad" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 2 ] || fail "web.sh $bad: status $status, not 2"
  grep -q "the port must be a number from 1 to 65535" "$work/err" || fail "web.sh $bad says: $(cat "$work/err")"
done

# A free port: let the holder go and serve there.
kill "$holder"; wait "$holder" 2>/dev/null; holder=
# With job control on, the background server does not ignore SIGINT, as a script's jobs otherwise do.
set -m
python3 "$serve_page" "$site" "$busy" >"$work/out" 2>"$work/err" &
server=$!
set +m
for _ in $(seq 50); do grep -q "http://127.0.0.1:$busy/" "$work/out" && break; sleep 0.1; done
grep -q "planeview's page: http://127.0.0.1:$busy/" "$work/out" || fail "no address printed: $(cat "$work/out" "$work/err")"
python3 -c '
import sys, urllib.request
page = urllib.request.urlopen(sys.argv[1], timeout=10).read().decode()
sys.exit(0 if "<title>planeview</title>" in page else 1)' "http://127.0.0.1:$busy/" || fail "the page is not served"
kill -INT "$server"
for _ in $(seq 50); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
wait "$server"
status=$?
server=
[ "$status" -eq 0 ] || fail "Ctrl-C ends the server with status $status, not 0"

[ "$failures" -eq 0 ] || exit 1
echo "web.sh's server: ok"
