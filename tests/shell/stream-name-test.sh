#!/usr/bin/env bash
# The demo's sound reaches a sound server as a stream named after the demo: a PulseAudio server
# of the test's own (its null sink, a runtime folder of its own) takes the stream, and its
# list of streams shows "Quorvinal". Usage: stream-name-test.sh QUORVINAL
set -uo pipefail
program="$1"
runtime="$(mktemp -d)"
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime" PULSE_RUNTIME_PATH="$runtime/pulse" HOME="$runtime"
cleanup() {
  [ -n "${demo:-}" ] && kill "$demo" 2> /dev/null
  pulseaudio --kill 2> /dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
pulseaudio -n --daemonize=yes --exit-idle-time=-1 --load="module-null-sink sink_name=quiet" \
  --load="module-native-protocol-unix" 2> /dev/null || { echo "no sound server could be started"; exit 1; }
SDL_AUDIODRIVER=pulseaudio "$program" --no-dialog --windowed --resolution 160x120 --detail 8 --start 300 \
  > "$runtime/demo.log" 2>&1 &
demo=$!
for _ in $(seq 100); do
  streams="$(pactl list sink-inputs 2> /dev/null)"
  if grep -q 'media.name = "Quorvinal"' <<< "$streams" && grep -q 'application.name = "Quorvinal"' <<< "$streams"; then
    echo "the stream is named Quorvinal"
    exit 0
  fi
  sleep 0.1
done
echo "no stream named Quorvinal; the server has:"
pactl list sink-inputs 2> /dev/null | grep -E "name ="
cat "$runtime/demo.log"
exit 1
