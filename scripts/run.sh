#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo.
# Without a display it says so and captures the demo into out/quorvinal.mp4 instead, with the
# options given that a capture takes (--start becomes --from); it names those it leaves out.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${QUORVINAL_BUILD_DIR:-$root/build}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/shell/quorvinal" "$@"
fi
# Options for the demo on screen only: those that take a value, and those that do not.
screen_values=" --vsync --aspect --bpp --mixing-rate --audio-device --present "
screen_flags=" --windowed --fullscreen --mode-switch --no-dialog --loop --stats "
capture=()
left_out=()
while [ $# -gt 0 ]; do
  option="${1%%=*}"
  inline=""
  [ "$option" = "$1" ] || inline=1
  case "$option" in
    -h|--help|-V|--version|--list-audio-devices) exec "$build/shell/quorvinal" "$@" ;;
  esac
  if [[ "$screen_flags" == *" $option "* ]]; then
    left_out+=("$1")
    shift
  elif [[ "$screen_values" == *" $option "* ]]; then
    if [ -n "$inline" ]; then left_out+=("$1"); shift; else left_out+=("$1 ${2-}"); shift $(($# > 1 ? 2 : 1)); fi
  elif [ "$option" = --start ]; then
    if [ -n "$inline" ]; then capture+=(--from "${1#*=}"); shift; else capture+=(--from "${2-}"); shift $(($# > 1 ? 2 : 1)); fi
  elif [ "$option" = --resolution ] && [ "${inline:+${1#*=}}${inline:-${2-}}" = desktop ]; then
    if [ -n "$inline" ]; then left_out+=("$1"); shift; else left_out+=("$1 ${2-}"); shift $(($# > 1 ? 2 : 1)); fi
  else
    capture+=("$1")
    shift
  fi
done
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the demo cannot open its window."
echo "Capturing the demo with its music into $root/out/quorvinal.mp4 instead (640x480, 30 fps)..."
if [ ${#left_out[@]} -gt 0 ]; then
  echo "Left out, as they are for the demo on screen: ${left_out[*]}"
fi
mkdir -p "$root/out"
"$build/shell/quorvinal" --capture "$root/out/quorvinal.mp4" --resolution 640x480 --fps 30 "${capture[@]}"
echo "The demo is in $root/out/quorvinal.mp4: play it with any video player."
