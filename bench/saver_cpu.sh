#!/usr/bin/env bash
# CPU cost of the screensaver against the window at the same size, measured
# under a virtual X server of 1920 x 1080.
#
#   bench/saver_cpu.sh [BUILD_DIR [SECONDS]]
#
# Each run warms up for 2 s, then the user and system times of its process
# (/proc/PID/stat) and of the X server are taken over SECONDS (default 10), as
# a share of one core:
#   window   vorlund --fullscreen --renderer software (the window covers the
#            screen: no window manager, so vorlund sizes it itself)
#   saver    vorlund --window-id, a 1920 x 1080 window another client made
#   root     vorlund --root, the root window
# and, the PC left out, the two ways of drawing into a foreign window
# replaying the flight (bench/saver_paths.cpp): sdl (SDL_CreateWindowFrom)
# and xlib (MIT-SHM), each into the foreign window and the root window.
# Needs Xvfb and xdotool, and BUILD_DIR/tests/foreign_window (a test build).
set -eu
build=${1:-build}
seconds=${2:-10}
vorlund="$build/vorlund"
foreign="$build/tests/foreign_window"
paths="$build/bench/saver_paths"
for f in "$vorlund" "$foreign"; do [ -x "$f" ] || { echo "no $f: build first" >&2; exit 1; }; done

tmp=$(mktemp -d)
pids=()
xvfb=""
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
for ((i = 0; i < 200; i++)); do [ -s "$tmp/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$tmp/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER XSCREENSAVER_WINDOW


ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
now() { awk '{ print $1 }' /proc/uptime; }
# Runs "$@" in the background, measures it, and stops it with SIGTERM.
measure() {
  local name=$1 pid c0 c1 x0 x1 t0 t1
  shift
  "$@" >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  sleep 2
  kill -0 "$pid" 2>/dev/null || { echo "$name: ended early: $(cat "$tmp/err")" >&2; exit 1; }
  c0=$(ticks "$pid"); x0=$(ticks "$xvfb"); t0=$(now)
  sleep "$seconds"
  c1=$(ticks "$pid"); x1=$(ticks "$xvfb"); t1=$(now)
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v n="$name" -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    'BEGIN { printf "%-12s vorlund %.1f%%, Xvfb %.1f%% of one core\n", n ":", 100 * (c1 - c0) / hz / (t1 - t0), 100 * (x1 - x0) / hz / (t1 - t0) }'
}

# The root window first, while no other window covers it.
measure window "$vorlund" --fullscreen --renderer software --no-linger
measure root "$vorlund" --root
[ -x "$paths" ] || paths=""
for mode in ${paths:+sdl xlib}; do echo "$mode root: $("$paths" "$mode" root "$seconds" 2>&1 | tail -n1)"; done

mkfifo "$tmp/cmd"
"$foreign" 1920 1080 <"$tmp/cmd" >"$tmp/id" &
pids+=($!)
exec 7>"$tmp/cmd"
for ((i = 0; i < 100; i++)); do [ -s "$tmp/id" ] && break; sleep 0.05; done
window=$(head -n1 "$tmp/id")
measure saver "$vorlund" --window-id "$window"
for mode in ${paths:+sdl xlib}; do echo "$mode window: $("$paths" "$mode" "$window" "$seconds" 2>&1 | tail -n1)"; done
