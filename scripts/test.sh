#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that need a window
# and OpenGL run on a virtual X server (Xvfb), so no display is needed.
# QUORVINAL_SANITIZE=1 builds into build-sanitize/ with AddressSanitizer and UBSan instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "${QUORVINAL_SANITIZE:-0}" = "1" ]; then
  export QUORVINAL_BUILD_DIR="${QUORVINAL_BUILD_DIR:-$root/build-sanitize}"
  QUORVINAL_BUILD_DIR="$QUORVINAL_BUILD_DIR" bash "$root/scripts/build.sh" -DQUORVINAL_SANITIZE=ON -DQUORVINAL_BENCH=OFF
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  # Mesa unloads its software driver when a GL context ends, and memory the driver keeps would
  # then be reported under no module name; keeping it loaded lets the suppressions name it.
  for driver in /usr/lib/*/dri/swrast_dri.so; do
    if [ -e "$driver" ]; then
      export LD_PRELOAD="$driver${LD_PRELOAD:+:$LD_PRELOAD}"
      export ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    fi
    break
  done
else
  bash "$root/scripts/build.sh"
fi
build="${QUORVINAL_BUILD_DIR:-$root/build}"
cd "$build"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" "$@"
