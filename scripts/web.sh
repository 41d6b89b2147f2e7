#!/usr/bin/env bash
# Installs what is missing (the test set of install-deps.sh, which holds emscripten), builds the web page
# into BUILD_DIR/web (default build/web) and serves it on this machine with Python's http.server:
#   ./scripts/web.sh [PORT]     (default 8000)
# The port is checked first, before anything is installed or built, and taken before the address is
# printed: a port in use is said so, with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
# Where python3 is not installed yet, the test set brings it and the port is checked as it is taken.
if command -v python3 >/dev/null; then
  python3 scripts/serve-page.py . "$port" --check
fi
./scripts/install-deps.sh test
./scripts/build.sh planeview_web
site=${BUILD_DIR:-build}/web
[ -f "$site/index.html" ] || { echo "web.sh: the page was not built ($site/index.html is missing)" >&2; exit 1; }
exec python3 scripts/serve-page.py "$site" "$port"
