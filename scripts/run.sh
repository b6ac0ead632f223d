#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo.
# Without a display it says so and captures the demo into out/quorvinal.mp4 instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${QUORVINAL_BUILD_DIR:-$root/build}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/shell/quorvinal" "$@"
fi
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the demo cannot open its window."
echo "Capturing the whole demo with its music into $root/out/quorvinal.mp4 instead (640x480, 30 fps)..."
mkdir -p "$root/out"
"$build/shell/quorvinal" --capture "$root/out/quorvinal.mp4" --resolution 640x480 --fps 30 "$@"
echo "The demo is in $root/out/quorvinal.mp4: play it with any video player."
