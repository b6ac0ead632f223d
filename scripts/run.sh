#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo.
# Without a display it says so and renders stills instead (into out/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${QUORVINAL_BUILD_DIR:-$root/build}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/shell/quorvinal" "$@"
fi
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the demo cannot open its window."
echo "Rendering stills of the timeline into $root/out/ instead (intro, each scene, the credits, the fade)..."
mkdir -p "$root/out"
"$build/tools/render/quorvinal-render" --timeline 3000,10000,16000,30000,72000,109000,146000,183000,220000,272000,309000 \
  --width 640 --height 480 --detail 1 --output "$root/out/quorvinal-%t.png"
echo "Done: $(ls "$root"/out/quorvinal-*.png | wc -l) frames in $root/out/. Run this command on a desktop to play the demo."
