#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that need a window
# and OpenGL run on a virtual X server (Xvfb), so no display is needed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${QUORVINAL_BUILD_DIR:-$root/build}"
cd "$build"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" "$@"
