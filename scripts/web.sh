#!/usr/bin/env bash
# The demo in a web browser.
#   bash scripts/web.sh           installs what is missing (scripts/web-dependencies.txt and
#                                 scripts/dependencies.txt), builds the desktop's frame renderer
#                                 (quorvinal-render, in build/, for the page's poster and the
#                                 checks' reference frames), libopenmpt and FreeType for wasm once
#                                 (scripts/web-thirdparty.sh, cached outside the clone) and the
#                                 page into build-web/site/
#   bash scripts/web.sh --serve   the same, then serves the page on 127.0.0.1 with the two
#                                 cross-origin isolation headers and prints its address
#   bash scripts/web.sh --test    the same, then the checks in headless Chromium (scripts/web_checks.py)
# QUORVINAL_WEB_BUILD_DIR changes build-web/, QUORVINAL_BUILD_DIR build/; QUORVINAL_WEB_PORT the
# port (default 8311); QUORVINAL_WEB_VIDEO a video capture of the demo (build/shell/quorvinal
# --capture) that the site ships beside the page, which then links to it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
action="${1:-build}"
case "$action" in
  build|--serve|--test) ;;
  *) echo "usage: bash scripts/web.sh [--serve|--test]" >&2; exit 2 ;;
esac

bash "$root/scripts/install-dependencies.sh" "$root/scripts/web-dependencies.txt"
bash "$root/scripts/install-dependencies.sh"
# The machine's node may not be Debian's: emscripten's tools need Debian's node modules.
export NODE_PATH=/usr/share/nodejs
build="${QUORVINAL_WEB_BUILD_DIR:-$root/build-web}"
jobs="${QUORVINAL_WEB_JOBS:-$(nproc)}"

# The desktop's renderer, built natively: it renders the poster at build time and the frames the
# checks compare the page's with. Configured once, like scripts/build.sh does.
started=$SECONDS
native="${QUORVINAL_BUILD_DIR:-$root/build}"
if [ ! -f "$native/CMakeCache.txt" ]; then
  mkdir -p "$native"
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release > "$native.configure.log" 2>&1 ||
    { cat "$native.configure.log"; exit 1; }
fi
# The checks also take a second of the demo captured by the desktop's program, for the page that
# links to a video.
native_targets=(quorvinal-render)
if [ "$action" = --test ]; then native_targets+=(quorvinal); fi
cmake --build "$native" --target "${native_targets[@]}" -j"$jobs" > "$native.render-build.log" 2>&1 ||
  { tail -50 "$native.render-build.log"; exit 1; }
render="$native/tools/render/quorvinal-render"
echo "The desktop's renderer: $render ($((SECONDS - started)) s)"

started=$SECONDS
deps="$(bash "$root/scripts/web-thirdparty.sh")"
echo "Third-party libraries for wasm: $deps ($((SECONDS - started)) s)"
started=$SECONDS
mkdir -p "$build"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVINAL_WEB_DEPS="$deps" \
  -DQUORVINAL_RENDER="$render" -DQUORVINAL_WEB_VIDEO="${QUORVINAL_WEB_VIDEO:-}" \
  > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$jobs"
echo "The page is in $build/site ($((SECONDS - started)) s)"

case "$action" in
  --serve) exec python3 "$root/scripts/web_server.py" "$build/site" --port "${QUORVINAL_WEB_PORT:-8311}" ;;
  --test)
    # The page as a site that ships a video configures it (nothing is compiled): a second of the
    # demo, captured small, and the index.html that links to it, beside the page built above.
    video="$build/check-video"
    mkdir -p "$video"
    "$native/shell/quorvinal" --capture "$video/capture.mp4" --from 0 --to 1 --resolution 320x240 \
      > "$video/capture.log" 2>&1 || { cat "$video/capture.log"; exit 1; }
    emcmake cmake -S "$root" -B "$video/build" -DCMAKE_BUILD_TYPE=Release -DQUORVINAL_WEB_DEPS="$deps" \
      -DQUORVINAL_RENDER="$render" -DQUORVINAL_WEB_VIDEO="$video/capture.mp4" > "$video/configure.log" 2>&1 ||
      { cat "$video/configure.log"; exit 1; }
    exec python3 "$root/scripts/web_checks.py" --site "$build/site" --root "$root" --native-build "$native" \
      --video-site "$video/build/site" ;;
esac
