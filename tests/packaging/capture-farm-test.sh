#!/usr/bin/env bash
# The capture farm against a single capture of the same range. Two local workers capture
# 60-64 s (the Candy scene's camera flying in, so that every frame differs from the next) at
# 320x240 and 30 fps in parts of one second, three joints in all. The joined video must have
# as many frames as the single capture; every decoded frame must be within the codec's loss of
# the single capture's frame and closer to it than to the frame after it (no frame repeated,
# missing or shifted at a joint); the sound must equal the single capture's lossless WAV sample
# for sample before encoding, and decode to as many samples as the single capture's, close to
# them, after.
#   capture-farm-test.sh QUORVINAL FARM_SCRIPT SCRATCH_DIR
set -euo pipefail
quorvinal="$1"
farm="$2"
scratch="$3"
rm -rf "$scratch"
mkdir -p "$scratch/lossless"
cd "$scratch"
range=(--from 60 --to 64)
settings=(--resolution 320x240 --fps 30)
frames=120

"$quorvinal" --capture single.mp4 "${range[@]}" "${settings[@]}" --quiet
"$quorvinal" --capture lossless/f_%d.png "${range[@]}" "${settings[@]}" --quiet
bash "$farm" farm.mp4 "${range[@]}" --part-seconds 1 --sshlogin 2/: --program "$quorvinal" \
  --sound-wav farm.wav -- "${settings[@]}"

failed=0
check() { # check DESCRIPTION COMMAND...: runs the command, reports and counts a failure
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=$((failed + 1)); fi
}

count_frames() {
  ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"
}
check "single capture has $frames frames" test "$(count_frames single.mp4)" -eq "$frames"
check "joined capture has $frames frames" test "$(count_frames farm.mp4)" -eq "$frames"

# Per-frame PSNR (dB, 99 for equal frames) of a capture against the lossless images, frame for
# frame or (with "next") against the image after each frame.
first_image=1 # a sequence is numbered from 1
psnr_per_frame() { # psnr_per_frame CAPTURE OUT [next]
  local start=$first_image
  [ "${3-}" = next ] && start=$((first_image + 1))
  ffmpeg -nostdin -loglevel error -i "$1" -framerate 30 -start_number "$start" -i lossless/f_%d.png \
    -lavfi "[0:v][1:v]psnr=shortest=1:stats_file=$2.log" -f null -
  sed -E 's/.*psnr_avg:([^ ]+).*/\1/; s/^inf$/99/' "$2.log" > "$2"
}
psnr_per_frame single.mp4 single_own
psnr_per_frame farm.mp4 farm_own
psnr_per_frame farm.mp4 farm_next next
check "every joined frame within the codec's loss of its image (PSNR at most 3 dB below the single capture's)" \
  awk -v n="$frames" 'NR == FNR { single[FNR] = $1; next } $1 < single[FNR] - 3 { bad++ }
                      END { exit !(FNR == n && bad == 0) }' single_own farm_own
check "every joined frame closer to its own image than to the next one" \
  awk -v n="$frames" 'NR == FNR { own[FNR] = $1; next } own[FNR] <= $1 { bad++ }
                      END { exit !(FNR == n - 1 && bad == 0) }' farm_own farm_next
echo "PSNR against the images, lowest: single $(sort -n single_own | head -1) dB, joined $(sort -n farm_own | head -1) dB"

check "the sound before encoding equals the single capture's, sample for sample" cmp farm.wav lossless/f.wav
ffmpeg -nostdin -loglevel error -i single.mp4 -map 0:a -f s16le single.pcm
ffmpeg -nostdin -loglevel error -i farm.mp4 -map 0:a -f s16le farm.pcm
check "the encoded sound decodes to as many samples as the single capture's" \
  test "$(stat -c %s farm.pcm)" -eq "$(stat -c %s single.pcm)"
# The mean level (dB) of what the codec changed: a decoded track minus the lossless sound. A
# track shifted by even one sample would differ far more than the codec's loss.
codec_loss_db() {
  ffmpeg -nostdin -hide_banner -i "$1" -i lossless/f.wav -filter_complex \
    "[0:a][1:a]amerge=inputs=2,pan=stereo|c0=c0-c2|c1=c1-c3,volumedetect" -f null - 2>&1 \
    | sed -nE 's/.*mean_volume: (-?[0-9.]+) dB.*/\1/p'
}
single_loss="$(codec_loss_db single.mp4)"
farm_loss="$(codec_loss_db farm.mp4)"
echo "codec loss of the sound (mean level of the difference): single $single_loss dB, joined $farm_loss dB"
check "the joined sound within the codec's loss (at most 3 dB above the single capture's)" \
  awk -v s="$single_loss" -v f="$farm_loss" 'BEGIN { exit !(s != "" && f != "" && f + 0 <= s + 3) }'

if [ "$failed" -ne 0 ]; then
  echo "$failed checks failed"
  exit 1
fi
echo "the joined capture matches the single capture"
