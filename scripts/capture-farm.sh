#!/usr/bin/env bash
# Captures a range of the demo on several machines at once and joins the parts into one video.
#
#   scripts/capture-farm.sh OUTPUT [--from S] [--to S] [--part-seconds N] [--sshlogin LOGINS]
#                           [--program PATH] [--sound-wav FILE] [-- CAPTURE OPTIONS...]
#
# The range [--from, --to) (whole seconds, default the whole demo) is cut into parts of
# --part-seconds (default 10), and GNU parallel runs `quorvinal --capture PART --from A --to B`
# for each part on whichever worker of --sshlogin is free (GNU parallel's syntax: a comma list
# of [N/]host entries, ':' being this machine; default ':' with one job per core). Workers need
# the same build of the program (--program, default `quorvinal` on their PATH); parts are made
# in a folder of the same path as the local work folder beside OUTPUT and come back over rsync;
# a worker that sees the local work folder itself (a shared folder, or this machine by its
# name) makes its parts straight into it. CAPTURE OPTIONS (--resolution, --fps, --supersample,
# --detail, --crf, --preset, --no-lens-flares, --threads) go to every part; they are checked by
# the program on this machine (when it is here) before any worker is asked. --sound-wav also
# keeps the sound of the range, as it went into the encoder, in a 16-bit WAV file (not the
# output itself); it is put in place with the video, only when both are complete.
#
# Why the parts join seamlessly: a part starts on a whole-second boundary, which is a whole frame
# at any frame rate, and holds frames [first, end) by the program's own rounding, so
# consecutive parts neither repeat nor miss a frame; each part is an encode of its own and so
# starts on a key frame, and the picture streams (taken out of the parts first: the concat
# demuxer would delay each part's picture by its sound's codec priming) are joined end to end
# by ffmpeg's concat demuxer without re-encoding. The sound is not taken from the parts (each would carry its own
# codec priming and its own edge): one more job captures the whole range as small, coarse PNG
# images with the same frame rate, whose WAV beside them holds the very samples a single capture
# of the range would encode (the music is rendered in the same steps), and that is encoded once
# into the joined file.
#
# Ctrl-C, SIGTERM, SIGHUP or the first part that fails ends every part, here and on the
# workers (GNU parallel's --termseq, then every process that runs in the farm's work folder),
# and the work folders are removed everywhere, with the folders the farm made above them on a
# worker; nothing else is touched.
#
# Exit status: 0 done, 1 a part, its return or the join failed (the output is left as it was),
# 2 bad usage or options refused before any work, 128 + the signal's number when stopped by
# one (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP).
set -euo pipefail

me="capture-farm.sh"
usage() {
  sed -n '3,5p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
}
help() {
  sed -n '4,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 0
}
fail_usage() {
  echo "$me: $1" >&2
  usage >&2
  echo "Try '$me --help' for more information." >&2
  exit 2
}
needs_value() { [ $# -ge 2 ] || fail_usage "$1 needs a value"; }

output=""
from=0
to=311
part_seconds=10
sshlogin=":"
program="quorvinal"
sound_wav=""
capture_options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --from) needs_value "$@"; from="$2"; shift 2 ;;
    --to) needs_value "$@"; to="$2"; shift 2 ;;
    --part-seconds) needs_value "$@"; part_seconds="$2"; shift 2 ;;
    --sshlogin|-S) needs_value "$@"; sshlogin="$2"; shift 2 ;;
    --program) needs_value "$@"; program="$2"; shift 2 ;;
    --sound-wav) needs_value "$@"; sound_wav="$2"; shift 2 ;;
    -h|--help) help ;;
    --) shift; capture_options=("$@"); break ;;
    -*) fail_usage "unknown option '$1'" ;;
    *) [ -z "$output" ] || fail_usage "more than one output ('$output', '$1')"; output="$1"; shift ;;
  esac
done
[ -n "$output" ] || fail_usage "no output file given"
# seconds NAME VALUE LOW HIGH: a whole number of seconds within [LOW, HIGH], or a refusal.
seconds() {
  [[ "$2" =~ ^[0-9]+$ ]] || fail_usage "$1 '$2' is not a whole number of seconds"
  [ "${#2}" -le 4 ] && [ "$((10#$2))" -ge "$3" ] && [ "$((10#$2))" -le "$4" ] \
    || fail_usage "$1 $2 is out of range ($3 to $4 seconds)"
}
seconds --from "$from" 0 310
seconds --to "$to" 1 311
seconds --part-seconds "$part_seconds" 1 311
from=$((10#$from)); to=$((10#$to)); part_seconds=$((10#$part_seconds))
[ "$from" -lt "$to" ] || fail_usage "--to must come after --from ($from to $to)"
[ -n "$sshlogin" ] || fail_usage "--sshlogin is empty"
for option in "${capture_options[@]}"; do
  case "$option" in
    --capture|--from|--to|--quiet) fail_usage "the farm sets $option for every part itself" ;;
    --check-only|--overwrite) fail_usage "$option is not for the parts of a video" ;;
  esac
done
case "$output" in
  *.mp4|*.mkv) extension="${output##*.}"; audio_codec=(-c:a aac -b:a 192k) ;;
  *.webm) extension=webm; audio_codec=(-c:a libopus -b:a 128k) ;;
  *) fail_usage "the output must end in .mp4, .mkv or .webm: '$output'" ;;
esac
for tool in parallel ffmpeg; do
  command -v "$tool" > /dev/null || { echo "$me: $tool is not installed" >&2; exit 2; }
done
output_dir="$(cd "$(dirname "$output")" 2> /dev/null && pwd -P)" \
  || { echo "$me: the folder of '$output' does not exist" >&2; exit 2; }
output="$output_dir/$(basename "$output")"
[ ! -e "$output" ] || [ -f "$output" ] || { echo "$me: $output is not a regular file" >&2; exit 2; }
if [ -n "$sound_wav" ]; then
  case "$sound_wav" in *.wav|*.WAV) ;; *) fail_usage "--sound-wav must name a .wav file: '$sound_wav'" ;; esac
  sound_dir="$(cd "$(dirname "$sound_wav")" 2> /dev/null && pwd -P)" \
    || { echo "$me: the folder of '$sound_wav' does not exist" >&2; exit 2; }
  sound_wav="$sound_dir/$(basename "$sound_wav")"
  [ "$sound_wav" != "$output" ] || fail_usage "--sound-wav names the output itself: '$sound_wav'"
  [ ! -e "$sound_wav" ] || [ -f "$sound_wav" ] || { echo "$me: $sound_wav is not a regular file" >&2; exit 2; }
fi

# The capture options, checked by the program itself as every part will take them, before any
# worker is asked.
if command -v "$program" > /dev/null; then
  if ! check="$("$program" --capture "$output_dir/.capture-farm-check.$extension" --from "$from" --to "$to" \
      --quiet "${capture_options[@]}" --check-only 2>&1)"; then
    echo "$check" | sed "s/^/$me: /" >&2
    echo "$me: the capture options were refused; nothing was started" >&2
    exit 2
  fi
else
  echo "$me: '$program' is not on this machine; the workers check the capture options" >&2
fi

# Everything is made in folders beside the output (and beside --sound-wav) and moved into
# place at the end, so that a failed or interrupted farm leaves both as they were.
work="$(mktemp -d "$output_dir/.capture-farm.XXXXXX")" \
  || { echo "$me: cannot make a work folder in $output_dir" >&2; exit 2; }
sound_tmp=""
# A work folder is known by this mark: a worker that finds it there shares this machine's folder.
mark=".capture-farm-mark-$(basename "$work")-$$"
: > "$work/$mark"

# The remote workers of --sshlogin (without their job counts), each once.
remotes=()
IFS=',' read -r -a logins <<< "$sshlogin"
for login in "${logins[@]}"; do
  host="$login"
  [[ "$login" =~ ^[0-9]+/(.*)$ ]] && host="${BASH_REMATCH[1]}"
  [ "$host" = ":" ] && continue
  [[ " ${remotes[*]-} " == *" $host "* ]] || remotes+=("$host")
done
# Each once, as 1/HOST: a job count stops GNU parallel from asking the host for its own.
remote_logins=""
for host in "${remotes[@]}"; do remote_logins+="${remote_logins:+,}1/$host"; done

quoted() { printf '%q ' "$@"; }
# cleanup_script MODE: on a worker (MODE remote) or here (local), end what the farm started:
# every process that runs in the work folder (the parts, and the shells that started them),
# by SIGTERM, again, then SIGKILL; then on a worker remove the work folder and the folders
# made above it for it, unless the worker shares this machine's folder (the mark is there),
# which is this machine's to remove.
cleanup_script() {
  cat << EOF
w=$(printf '%q' "$work")
[ -d "\$w" ] || exit 0
for signal in TERM TERM KILL; do
  pids="\$(find /proc -mindepth 2 -maxdepth 2 -name cwd -lname $(printf '%q' "$(sed 's/[][*?\]/\\&/g' <<< "$work")") 2> /dev/null | cut -d/ -f3)"
  [ -n "\$pids" ] || break
  kill -\$signal \$pids 2> /dev/null || true
  sleep 0.5
done
EOF
  [ "$1" = remote ] || return 0
  cat << EOF
[ -e "\$w/$mark" ] && exit 0
made="\$(cat "\$w/.made" 2> /dev/null || true)"
rm -rf "\$w"
for d in \$made; do rmdir "\$d" 2> /dev/null || break; done
exit 0
EOF
}
# On every worker before any part, in one visit: make the work folder and the folders above it
# that are missing (listed, deepest first, for the cleanup), or find that the worker sees this
# machine's folder ("own" or "shared"); then the program's version (the first line of it).
probe="$(cat << EOF
w=$(printf '%q' "$work")
if [ -e "\$w/$mark" ]; then
  echo shared
else
  made=""
  d="\$(dirname "\$w")"
  while [ ! -e "\$d" ]; do made="\$d \$made"; d="\$(dirname "\$d")"; done
  mkdir -p "\$w" && printf '%s\n' \$made | tac > "\$w/.made" && echo own || exit 1
fi
$(quoted "$program") --version | head -n 1
EOF
)"

parallel_pid=""
cleaned=0
cleanup() {
  [ "$cleaned" = 0 ] || return 0
  cleaned=1
  trap '' INT TERM HUP
  cd /
  if [ -n "$parallel_pid" ] && kill -0 "$parallel_pid" 2> /dev/null; then
    kill -TERM "$parallel_pid" 2> /dev/null || true
    wait "$parallel_pid" 2> /dev/null || true
  fi
  if [ -n "$remote_logins" ]; then
    parallel --nonall --sshlogin "$remote_logins" "$(cleanup_script remote)" > /dev/null 2>&1 < /dev/null || true
  fi
  bash -c "$(cleanup_script local)" > /dev/null 2>&1 || true
  rm -rf "$work"
  [ -z "$sound_tmp" ] || rm -f "$sound_tmp"
}
stop() { # stop SIGNAL NUMBER
  echo "$me: stopped by SIG$1; $output is left as it was" >&2
  cleanup
  exit $((128 + $2))
}
trap cleanup EXIT
trap 'stop INT 2' INT
trap 'stop TERM 15' TERM
trap 'stop HUP 1' HUP
failed() {
  echo "$me: $1; $output is left as it was" >&2
  exit 1
}

if [ -n "$sound_wav" ]; then
  sound_tmp="$(mktemp "$sound_dir/.$(basename "$sound_wav").capture-farm.XXXXXX")" \
    || { echo "$me: cannot write into the folder of $sound_wav; nothing was started" >&2; exit 2; }
fi
# Only the parts run in the work folder (the cleanup ends whatever does): GNU parallel and its
# ssh connections run beside it.
cd "$output_dir"

# One job line per part and one for the sound: the file the job makes, then its command. The
# sound is captured as PNG images, which take neither a codec's quality nor its speed preset.
sound_options=()
for ((i = 0; i < ${#capture_options[@]}; i++)); do
  case "${capture_options[i]}" in
    --crf|--preset) i=$((i + 1)) ;;
    *) sound_options+=("${capture_options[i]}") ;;
  esac
done
jobs=("sound.wav"$'\t'"$(quoted "$program" --capture "sound_%d.png" --from "$from" --to "$to" --quiet \
  "${sound_options[@]}" --resolution 160x120 --detail 8 --no-lens-flares --supersample 1) && rm -f sound_*.png")
part_names=()
for ((start = from; start < to; start += part_seconds)); do
  end=$((start + part_seconds < to ? start + part_seconds : to))
  name="$(printf 'part_%03d.%s' "${#part_names[@]}" "$extension")"
  part_names+=("$name")
  jobs+=("$name"$'\t'"$(quoted "$program" --capture "$name" --from "$start" --to "$end" --quiet "${capture_options[@]}")")
done

# The workers: each makes its work folder (or is found to share this one); every host must run
# the same build, as parts from different builds would not join into one picture.
all_logins="$remote_logins"
[[ ",$sshlogin," =~ ,([0-9]+/)?:, ]] && all_logins+="${all_logins:+,}1/:"
answers="$(parallel --nonall --tag --sshlogin "$all_logins" "$probe" < /dev/null)" \
  || failed "a worker could not make its work folder $work or run '$program --version'"
transfer=()
grep -q $'\town$' <<< "$answers" && transfer=(--return "$work/{1}")
shared="$(grep $'\tshared$' <<< "$answers" | cut -f1 | grep -v '^:$' | tr '\n' ' ' || true)"
[ -z "$shared" ] || echo "$me: ${shared}shares this folder; its parts are made in place"
versions="$(grep -v $'\t\(own\|shared\)$' <<< "$answers" | cut -f2- | sort -u)"
if [ "$(wc -l <<< "$versions")" -ne 1 ]; then
  echo "$me: the workers run different builds:" >&2
  echo "$versions" >&2
  exit 1
fi
started=$SECONDS
echo "$me: ${#part_names[@]} parts of ${from}-${to} s on '$sshlogin'"
printf '%s\n' "${jobs[@]}" | parallel --sshlogin "$sshlogin" --workdir "$work" "${transfer[@]}" \
  --colsep '\t' --halt now,fail=1 --termseq TERM,1000,KILL,25 --line-buffer '{=2 uq() =}' &
parallel_pid=$!
status=0
wait "$parallel_pid" || status=$?
parallel_pid=""
[ "$status" -eq 0 ] || failed "a part failed"
cd "$work"
# A part that did not come back (a failed rsync is not a failed job to GNU parallel) is a failure.
for name in sound.wav "${part_names[@]}"; do
  [ -s "$name" ] || failed "$name did not come back from its worker"
done
echo "$me: parts done in $((SECONDS - started)) s; joining"

# The picture of each part without its sound, then all of them end to end, then the sound.
: > parts.txt
for name in "${part_names[@]}"; do
  ffmpeg -nostdin -loglevel error -i "$name" -map 0:v -c copy "video_$name" \
    || failed "the picture of $name could not be taken out"
  printf "file '%s'\n" "video_$name" >> parts.txt
done
ffmpeg -nostdin -loglevel error -f concat -safe 0 -i parts.txt -i sound.wav -map 0:v -map 1:a \
  -c:v copy "${audio_codec[@]}" "joined.$extension" \
  || failed "the parts could not be joined"
# Both files are complete in their own folders before either replaces anything; a replaced
# file keeps its permissions, a new one gets the usual ones.
[ ! -e "$output" ] || chmod --reference="$output" "joined.$extension" 2> /dev/null || true
[ -e "$output" ] || chmod "$(printf '%o' $((0666 & ~$(umask))))" "joined.$extension"
if [ -n "$sound_wav" ]; then
  cp sound.wav "$sound_tmp" || failed "the sound could not be written beside $sound_wav"
  if [ -e "$sound_wav" ]; then
    chmod --reference="$sound_wav" "$sound_tmp" 2> /dev/null || true
  else
    chmod "$(printf '%o' $((0666 & ~$(umask))))" "$sound_tmp"
  fi
fi
mv -f "joined.$extension" "$output" || failed "the joined video could not be moved into place"
if [ -n "$sound_wav" ]; then
  mv -f "$sound_tmp" "$sound_wav" || { echo "$me: wrote $output, but $sound_wav could not be replaced" >&2; exit 1; }
  sound_tmp=""
fi
echo "$me: wrote $output${sound_wav:+ and $sound_wav} in $((SECONDS - started)) s"
