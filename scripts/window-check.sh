#!/usr/bin/env bash
# The demo on the two window systems of a Linux desktop: X11 (a virtual X server) and Wayland
# (the weston compositor, drawing into a virtual X server). Each runs the demo as a user would,
# with the default presenter and full screen, takes a screenshot while the Candy scene plays and
# checks that the picture is on the screen; it also checks the window's class (X11) and app id
# (Wayland) is the desktop entry's id. Needs xvfb, weston, x11-utils and ffmpeg.
#   window-check.sh PROGRAM [SCRATCH_DIR]
set -euo pipefail
program="$(realpath "$1")"
scratch="${2:-$(mktemp -d)}"
mkdir -p "$scratch"
scratch="$(realpath "$scratch")"
app_id=org.quorvinal.Quorvinal
failed=0
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
}
trap cleanup EXIT

# picture_found SHOT.png [WxH+X+Y]: the screen (or that part of it) is not black and shows a
# picture's many colours, as the Candy scene's lollipop on marble does (a black or one-coloured
# screen, or a title card, fails).
picture_found() {
  local crop=""
  if [ -n "${2:-}" ]; then
    IFS='x+' read -r w h x y <<< "$2"
    crop="crop=$w:$h:$x:$y,"
  fi
  ffmpeg -loglevel error -y -i "$1" -vf "${crop}scale=320:-1" -f rawvideo -pix_fmt rgb24 "$1.rgb"
  python3 - "$1.rgb" << 'EOF'
import sys
data = open(sys.argv[1], "rb").read()
pixels = [data[i:i + 3] for i in range(0, len(data) - 2, 3)]
lit = sum(1 for p in pixels if max(p) > 24)
colours = len({(p[0] >> 3, p[1] >> 3, p[2] >> 3) for p in pixels})
print(f"  {lit * 100 // len(pixels)}% of the screen lit, {colours} colours")
sys.exit(0 if lit * 4 > len(pixels) and colours > 200 else 1)
EOF
}

# run_demo LOG ENV...: the demo from the Candy scene on, in the background.
run_demo() {
  local log="$1"
  shift
  env "$@" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$scratch/config" \
    "$program" --no-dialog --start 60 > "$log" 2>&1 &
  pids+=($!)
  demo=$!
}

check() { # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=$((failed + 1)); fi
}

# Waits until the demo has shown frames for a while, or has ended.
settle() {
  for _ in $(seq 1 40); do
    kill -0 "$demo" 2> /dev/null || return 1
    sleep 0.25
  done
}

x11_session() {
  local display="$1"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp > "$scratch/xvfb-x11.log" 2>&1 &
  pids+=($!)
  sleep 1
  run_demo "$scratch/x11-demo.log" -u WAYLAND_DISPLAY DISPLAY="$display" SDL_VIDEODRIVER=x11
  check "X11: the demo runs" settle
  ffmpeg -loglevel error -y -f x11grab -video_size 1024x768 -i "$display" -frames:v 1 "$scratch/x11.png"
  # Without a window manager nothing makes the window as large as the screen: the picture is
  # looked for where the window is.
  local geometry
  geometry="$(DISPLAY="$display" xwininfo -name Quorvinal | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h "+" x "+" y }')"
  echo "  the window: $geometry"
  check "X11: the screenshot shows the picture" picture_found "$scratch/x11.png" "$geometry"
  check "X11: the window's class is $app_id" \
    grep -qF "(\"$app_id\" \"$app_id\")" <(DISPLAY="$display" xwininfo -root -tree)
  local window
  window="$(DISPLAY="$display" xwininfo -name Quorvinal | awk '/Window id:/ { print $4 }')"
  check "X11: the window shows the demo's 64-pixel icon" \
    grep -qF "Icon (64 x 64)" <(DISPLAY="$display" xprop -id "$window" _NET_WM_ICON 2> /dev/null | head -n 3)
  kill "$demo" 2> /dev/null || true
}

wayland_session() {
  local display="$1"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp > "$scratch/xvfb-wayland.log" 2>&1 &
  pids+=($!)
  sleep 1
  local runtime="$scratch/runtime"
  mkdir -p "$runtime"
  chmod 700 "$runtime"
  DISPLAY="$display" XDG_RUNTIME_DIR="$runtime" weston --backend=x11-backend.so --use-pixman \
    --socket=quorvinal-check --width=1024 --height=768 --idle-time=0 > "$scratch/weston.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 40); do
    [ -S "$runtime/quorvinal-check" ] && break
    sleep 0.25
  done
  run_demo "$scratch/wayland-demo.log" -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=quorvinal-check \
    SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=1
  check "Wayland: the demo runs" settle
  ffmpeg -loglevel error -y -f x11grab -video_size 1024x768 -i "$display" -frames:v 1 "$scratch/wayland.png"
  check "Wayland: the screenshot shows the picture" picture_found "$scratch/wayland.png"
  check "Wayland: the window's app id is $app_id" \
    grep -qF "xdg_toplevel@" <(grep -F "set_app_id(\"$app_id\")" "$scratch/wayland-demo.log")
  kill "$demo" 2> /dev/null || true
}

# Free display numbers of their own, away from the test suite's.
number=$((200 + $$ % 500))
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
x11_session ":$number"
number=$((number + 1))
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
wayland_session ":$number"

if [ "$failed" -ne 0 ]; then
  echo "$failed window checks failed; logs and screenshots in $scratch"
  exit 1
fi
echo "the demo draws its frames on X11 and on Wayland (screenshots in $scratch)"
