#!/bin/sh
# Whether an AV1 WebM would be worth keeping: the speed of Debian's AV1
# encoders (SVT-AV1 at its fastest presets, libaom in real-time mode) on 2 s
# of the flight at 1080p60, beside VP9 as the program records it, on the CPUs
# this runs on. Prints "NAME SECONDS" for 120 frames (2 s of video): below 2
# is faster than real time.
#   bench/av1_speed.sh BUILD_DIR/vorlund
set -eu
vorlund=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$vorlund" --headless --frames 140 --quiet --record "$dir/source.mkv" --record-size 1080p \
  --record-fps 60 >/dev/null
start=$(date +%s.%N)
"$vorlund" --headless --frames 140 --quiet --record "$dir/vp9.webm" --record-size 1080p \
  --record-fps 60 >/dev/null
echo "vp9 $(awk "BEGIN { print $(date +%s.%N) - $start }")"
for encoder in "libsvtav1 -preset 12" "libsvtav1 -preset 10" "libsvtav1 -preset 8" \
               "libaom-av1 -usage realtime -cpu-used 8 -row-mt 1"; do
  start=$(date +%s.%N)
  # $encoder is a name and its options, split on purpose.
  # shellcheck disable=SC2086
  ffmpeg -v quiet -y -i "$dir/source.mkv" -pix_fmt yuv420p -c:v $encoder -crf 35 \
    "$dir/av1.webm" </dev/null
  echo "$(echo "$encoder" | tr ' ' '_') $(awk "BEGIN { print $(date +%s.%N) - $start }")"
done
