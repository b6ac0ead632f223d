#!/usr/bin/env bash
# The demo in a web browser.
#   bash scripts/web.sh           installs what is missing (scripts/web-dependencies.txt), builds
#                                 libopenmpt and FreeType for wasm once (scripts/web-thirdparty.sh,
#                                 cached outside the clone) and the page into build-web/site/
#   bash scripts/web.sh --serve   the same, then serves the page on 127.0.0.1 with the two
#                                 cross-origin isolation headers and prints its address
#   bash scripts/web.sh --test    the same, then the checks in headless Chromium (scripts/web_checks.py)
# QUORVINAL_WEB_BUILD_DIR changes build-web/; QUORVINAL_WEB_PORT the port (default 8311).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
action="${1:-build}"
case "$action" in
  build|--serve|--test) ;;
  *) echo "usage: bash scripts/web.sh [--serve|--test]" >&2; exit 2 ;;
esac

bash "$root/scripts/install-dependencies.sh" "$root/scripts/web-dependencies.txt"
# The machine's node may not be Debian's: emscripten's tools need Debian's node modules.
export NODE_PATH=/usr/share/nodejs
build="${QUORVINAL_WEB_BUILD_DIR:-$root/build-web}"

started=$SECONDS
deps="$(bash "$root/scripts/web-thirdparty.sh")"
echo "Third-party libraries for wasm: $deps ($((SECONDS - started)) s)"
started=$SECONDS
mkdir -p "$build"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVINAL_WEB_DEPS="$deps" \
  > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"${QUORVINAL_WEB_JOBS:-$(nproc)}"
echo "The page is in $build/site ($((SECONDS - started)) s)"

case "$action" in
  --serve) exec python3 "$root/scripts/web_server.py" "$build/site" --port "${QUORVINAL_WEB_PORT:-8311}" ;;
  --test) exec python3 "$root/scripts/web_checks.py" --site "$build/site" --root "$root" ;;
esac
