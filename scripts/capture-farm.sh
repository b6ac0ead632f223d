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
# in a folder of the same path as the local work folder beside OUTPUT and come back over rsync.
# CAPTURE OPTIONS (--resolution, --fps, --supersample, --detail, --crf, --no-lens-flares,
# --threads) go to every part. --sound-wav also keeps the sound of the range, as it went into
# the encoder, in a 16-bit WAV file.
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
# Exit status: 0 done, 1 a part or the join failed (the output is left as it was), 2 bad usage.
set -euo pipefail

usage() {
  sed -n '3,5p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  echo "Try the comment at the top of ${BASH_SOURCE[0]} for details." >&2
  exit 2
}
fail_usage() {
  echo "capture-farm.sh: $1" >&2
  usage
}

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
    --from) from="${2-}"; shift 2 || usage ;;
    --to) to="${2-}"; shift 2 || usage ;;
    --part-seconds) part_seconds="${2-}"; shift 2 || usage ;;
    --sshlogin|-S) sshlogin="${2-}"; shift 2 || usage ;;
    --program) program="${2-}"; shift 2 || usage ;;
    --sound-wav) sound_wav="${2-}"; shift 2 || usage ;;
    -h|--help) usage ;;
    --) shift; capture_options=("$@"); break ;;
    -*) fail_usage "unknown option '$1'" ;;
    *) [ -z "$output" ] || fail_usage "more than one output ('$output', '$1')"; output="$1"; shift ;;
  esac
done
[ -n "$output" ] || fail_usage "no output file given"
for value in "$from" "$to" "$part_seconds"; do
  [[ "$value" =~ ^[0-9]{1,3}$ ]] || fail_usage "'$value' is not a whole number of seconds"
done
from=$((10#$from)); to=$((10#$to)); part_seconds=$((10#$part_seconds))
[ "$from" -lt "$to" ] && [ "$to" -le 311 ] || fail_usage "the range must satisfy 0 <= --from < --to <= 311"
[ "$part_seconds" -ge 1 ] || fail_usage "--part-seconds must be at least 1"
[ -n "$sshlogin" ] || fail_usage "--sshlogin is empty"
for option in "${capture_options[@]}"; do
  case "$option" in
    --capture|--from|--to|--quiet) fail_usage "the farm sets $option for every part itself" ;;
  esac
done
case "$output" in
  *.mp4|*.mkv) extension="${output##*.}"; audio_codec=(-c:a aac -b:a 192k) ;;
  *.webm) extension=webm; audio_codec=(-c:a libopus -b:a 128k) ;;
  *) fail_usage "the output must end in .mp4, .mkv or .webm: '$output'" ;;
esac
for tool in parallel ffmpeg; do
  command -v "$tool" > /dev/null || { echo "capture-farm.sh: $tool is not installed" >&2; exit 1; }
done
output_dir="$(cd "$(dirname "$output")" 2> /dev/null && pwd)" \
  || { echo "capture-farm.sh: the folder of '$output' does not exist" >&2; exit 1; }
output="$output_dir/$(basename "$output")"
if [ -n "$sound_wav" ]; then
  sound_dir="$(cd "$(dirname "$sound_wav")" 2> /dev/null && pwd)" \
    || { echo "capture-farm.sh: the folder of '$sound_wav' does not exist" >&2; exit 1; }
  sound_wav="$sound_dir/$(basename "$sound_wav")"
fi

# Everything is made in a folder beside the output and moved into place at the end, so that a
# failed or interrupted farm leaves the output as it was.
work="$(mktemp -d "$output_dir/.capture-farm.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

# One job line per part and one for the sound: the file the job makes, then its command.
quoted() { printf '%q ' "$@"; }
# The sound job goes first: it is the longest when the parts are many.
jobs=("sound.wav"$'\t'"$(quoted "$program" --capture "sound_%d.png" --from "$from" --to "$to" --quiet \
  "${capture_options[@]}" --resolution 160x120 --detail 8 --no-lens-flares --supersample 1) && rm -f sound_*.png")
part_names=()
for ((start = from; start < to; start += part_seconds)); do
  end=$((start + part_seconds < to ? start + part_seconds : to))
  name="$(printf 'part_%03d.%s' "${#part_names[@]}" "$extension")"
  part_names+=("$name")
  jobs+=("$name"$'\t'"$(quoted "$program" --capture "$name" --from "$start" --to "$end" --quiet "${capture_options[@]}")")
done

# Files come back from remote workers with --return (and are removed there with --cleanup);
# jobs on this machine (':') write straight into the work folder.
transfer=()
IFS=',' read -r -a logins <<< "$sshlogin"
for login in "${logins[@]}"; do
  if [ "${login#*/}" != ":" ]; then
    transfer=(--return '{1}' --cleanup)
    break
  fi
done
# Parts from different builds would not join into one picture: every host must run the same one.
versions="$(parallel --nonall --sshlogin "$sshlogin" "$(quoted "$program") --version | head -n 1" | sort -u)" \
  || { echo "capture-farm.sh: '$program --version' failed on a worker" >&2; exit 1; }
if [ "$(wc -l <<< "$versions")" -ne 1 ]; then
  echo "capture-farm.sh: the workers run different builds:" >&2
  echo "$versions" >&2
  exit 1
fi
started=$SECONDS
echo "capture-farm.sh: ${#part_names[@]} parts of ${from}-${to} s on '$sshlogin'"
printf '%s\n' "${jobs[@]}" | parallel --sshlogin "$sshlogin" --workdir "$work" "${transfer[@]}" \
  --colsep '\t' --halt now,fail=1 --line-buffer '{=2 uq() =}' \
  || { echo "capture-farm.sh: a part failed; $output is left as it was" >&2; exit 1; }
echo "capture-farm.sh: parts done in $((SECONDS - started)) s; joining"

# The picture of each part without its sound, then all of them end to end, then the sound.
: > parts.txt
for name in "${part_names[@]}"; do
  ffmpeg -nostdin -loglevel error -i "$name" -map 0:v -c copy "video_$name"
  printf "file '%s'\n" "video_$name" >> parts.txt
done
ffmpeg -nostdin -loglevel error -f concat -safe 0 -i parts.txt -i sound.wav -map 0:v -map 1:a \
  -c:v copy "${audio_codec[@]}" "joined.$extension" \
  || { echo "capture-farm.sh: the parts could not be joined; $output is left as it was" >&2; exit 1; }
mv -f "joined.$extension" "$output"
if [ -n "$sound_wav" ]; then
  mv -f sound.wav "$sound_wav"
fi
echo "capture-farm.sh: wrote $output in $((SECONDS - started)) s"
