#!/usr/bin/env bash
# The window's memory over Ctrl+F7 recordings started and stopped in turn:
#   bench/recording_cycles.sh [BUILD_DIR [CYCLES [FORMAT]]]
# Runs the window under its own Xvfb, records CYCLES recordings of FORMAT
# (default mp4) of about half a second each with xdotool, and prints the
# resident set (VmRSS) after the first and after the last, each once its file
# is saved: "after 1: N kB, after 20: M kB, saved K".
set -u
build=${1:-build}
cycles=${2:-20}
format=${3:-mp4}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
tmp=$(mktemp -d)
pid=""
xvfb=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
for ((i = 0; i < 200; i++)); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$tmp/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
mkdir "$tmp/rec"
"$build/vorlund" --screenshot-dir "$tmp/rec" --record-format "$format" >/dev/null 2>"$tmp/err" &
pid=$!
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorlund' | head -n1)
[ -n "$win" ] || { echo "no window" >&2; exit 1; }
rss() { awk '/VmRSS/ { print $2 }' "/proc/$pid/status"; }
first=""
for ((i = 1; i <= cycles; i++)); do
  xdotool key --window "$win" ctrl+F7
  sleep 0.5
  xdotool key --window "$win" ctrl+F7
  # Saved, and the next frame has let the recording go.
  for ((k = 0; k < 100; k++)); do
    [ "$(grep -c '^vorlund: recorded' "$tmp/err")" -ge "$i" ] && break
    sleep 0.05
  done
  sleep 0.2
  [ -z "$first" ] && first=$(rss)
done
last=$(rss)
xdotool key --window "$win" Escape
echo "after 1: $first kB, after $cycles: $last kB, saved $(ls "$tmp/rec" | wc -l)"
