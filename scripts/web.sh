#!/usr/bin/env bash
# Installs what is missing (the test set of install-deps.sh, which holds emscripten), builds the web page
# into BUILD_DIR/web (default build/web) and serves it on this machine with Python's http.server:
#   ./scripts/web.sh [PORT]     (default 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
./scripts/build.sh planeview_web
site=${BUILD_DIR:-build}/web
[ -f "$site/index.html" ] || { echo "web.sh: the page was not built ($site/index.html is missing)" >&2; exit 1; }
port=${1:-8000}
echo "planeview's page: http://127.0.0.1:$port/  (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
