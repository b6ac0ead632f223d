#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that need a window
# and OpenGL run on a virtual X server (Xvfb), so no display is needed.
# QUORVINAL_SANITIZE=1 builds into build-sanitize/ with AddressSanitizer and UBSan instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "${QUORVINAL_SANITIZE:-0}" = "1" ]; then
  export QUORVINAL_BUILD_DIR="${QUORVINAL_BUILD_DIR:-$root/build-sanitize}"
  QUORVINAL_BUILD_DIR="$QUORVINAL_BUILD_DIR" bash "$root/scripts/build.sh" -DQUORVINAL_SANITIZE=ON -DQUORVINAL_BENCH=OFF
  # The leak suppressions (tests/lsan.supp) and the kept OpenGL driver are built into every
  # sanitized program (cmake/SanitizerDefaults.cpp), so runs by hand report the same.
  export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
else
  bash "$root/scripts/build.sh"
fi
build="${QUORVINAL_BUILD_DIR:-$root/build}"
cd "$build"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# -noreset: the X server stays as it is when its last client leaves. Tests open and close
# windows in parallel; a server resetting between two of them refuses the next connection for
# a moment, and SDL then falls back to its invisible driver.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j"$(nproc)" "$@"
