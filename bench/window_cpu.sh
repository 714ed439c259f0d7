#!/usr/bin/env bash
# CPU cost and frame pacing of the window, measured under a virtual X server.
#
#   bench/window_cpu.sh [BUILD_DIR [SECONDS [VORLUND OPTIONS...]]]
#
# Starts Xvfb (1280 x 1024, 24 bits) on a free display, runs BUILD_DIR/vorlund
# (default build/) in its 960 x 720 window with --frame-log, lets it warm up
# for 2 s, then measures for SECONDS (default 10):
#   - CPU of the vorlund process, as a share of one core, from the user and
#     system times in /proc/PID/stat (and the same for the X server, which
#     does the copying to its screen);
#   - the presentation rate and the intervals between presentations (median,
#     99th percentile and largest) from the frame log, whose lines are "START
#     END": the monotonic time in ns at which a presentation began and ended;
#   - how long a presentation takes, END - START.
# Ends the run with Esc and checks the exit code. Needs Xvfb and xdotool.
set -eu
build=${1:-build}
seconds=${2:-10}
shift $(($# >= 2 ? 2 : $#))
vorlund="$build/vorlund"
[ -x "$vorlund" ] || { echo "no $vorlund: build first" >&2; exit 1; }

tmp=$(mktemp -d)
pid=""
xvfb=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
for ((i = 0; i < 200; i++)); do [ -s "$tmp/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$tmp/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

"$vorlund" --frame-log "$tmp/frames" --no-linger "$@" >"$tmp/out" 2>"$tmp/err" &
pid=$!
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorlund' | head -n1)
[ -n "$win" ] || { echo "no window appeared" >&2; cat "$tmp/err" >&2; exit 1; }
sleep 2

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
now() { awk '{ print $1 }' /proc/uptime; }
# The frame log appears only once complete, at the end of the run: the
# presentations measured are those that began between these two moments of
# the monotonic clock it is written in.
monotonic() { python3 -c 'import time; print(time.monotonic_ns())'; }
m0=$(monotonic)
cpu0=$(ticks "$pid")
x0=$(ticks "$xvfb")
t0=$(now)
sleep "$seconds"
cpu1=$(ticks "$pid")
x1=$(ticks "$xvfb")
t1=$(now)
m1=$(monotonic)

xdotool key --window "$win" Escape 2>/dev/null || true
rc=0
wait "$pid" || rc=$?
pid=""

echo "window: $(xdotool getdisplaygeometry 2>/dev/null || true) screen, options: ${*:-(none)}"
awk -v c0="$cpu0" -v c1="$cpu1" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" -v hz="$hz" 'BEGIN {
  printf "vorlund CPU: %.1f%% of one core over %.1f s\n", 100 * (c1 - c0) / hz / (t1 - t0), t1 - t0
  printf "Xvfb CPU:    %.1f%% of one core\n", 100 * (x1 - x0) / hz / (t1 - t0)
}'
awk -v m0="$m0" -v m1="$m1" '$1 >= m0 && $1 <= m1' "$tmp/frames" >"$tmp/measured"
[ "$(wc -l <"$tmp/measured")" -ge 3 ] || { echo "too few frames" >&2; exit 1; }
awk 'NR == 1 { start = $1 } { end = $1 } END {
  printf "frames:      %d at %.3f Hz\n", NR, (NR - 1) / ((end - start) / 1e9) }' "$tmp/measured"
awk 'NR > 1 { printf "%.3f\n", ($1 - prev) / 1e6 } { prev = $1 }' "$tmp/measured" | sort -n >"$tmp/intervals"
awk '{ printf "%.3f\n", ($2 - $1) / 1e6 }' "$tmp/measured" | sort -n >"$tmp/costs"
n=$(wc -l <"$tmp/intervals")
pick() { sed -n "$2p" "$1"; }
echo "intervals:   median $(pick "$tmp/intervals" $((n / 2 + 1))) ms, p99 $(pick "$tmp/intervals" $((n * 99 / 100 + 1))) ms, max $(pick "$tmp/intervals" "$n") ms"
n=$(wc -l <"$tmp/costs")
echo "present:     median $(pick "$tmp/costs" $((n / 2 + 1))) ms, p99 $(pick "$tmp/costs" $((n * 99 / 100 + 1))) ms (drawing and handing over to the X server)"
echo "exit code:   $rc"
