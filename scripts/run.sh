#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo.
# Without a display it says so and renders stills instead (into out/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${QUORVINAL_BUILD_DIR:-$root/build}"
if [ -x "$build/shell/quorvinal" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/shell/quorvinal" "$@"
fi
echo "No display found (DISPLAY is not set): rendering stills into $root/out/ instead."
mkdir -p "$root/out"
"$build/tools/render/quorvinal-render" --width 640 --height 480 --output "$root/out/testworld.png"
echo "Wrote $root/out/testworld.png"
