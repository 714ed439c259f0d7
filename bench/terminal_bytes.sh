#!/usr/bin/env bash
# Bytes per second and CPU of the flight in a terminal, for the terminal
# room's encoder and writer (frontend/terminal), with tmux as the terminal.
#
#   bench/terminal_bytes.sh [BUILD_DIR [SECONDS]]
#
# Captures 300 frames of the flight (build/vorlund --headless --capture), then
# plays them in a detached tmux session with vorlund_terminal_demo, which
# prints the frames due, sent and skipped, the bytes written, bytes/s and its
# own CPU (user + system over the wall time, as a share of one core): half
# blocks in truecolor and in 256 colours at 80x25, 120x40 and 200x60. Sixel
# at 120x40 runs in xterm -ti vt340 under Xvfb (needs Xvfb and xterm), where
# a terminal actually draws the sixels. Then the whole program, `vorlund
# --terminal --frames N` for SECONDS at 70.086 Hz, in tmux at 120x40 (half
# blocks, truecolor and 256 colours) and in that xterm (sixel): its CPU (user
# + system over the wall time, from bash's `time`: the emulation, the
# encoding and the writes together).
set -eu
build=${1:-build}
seconds=${2:-10}
demo="$build/vorlund_terminal_demo"
[ -x "$demo" ] || { echo "no $demo: build first (needs libchafa-dev)" >&2; exit 1; }
tmp=$(mktemp -d)
socket="terminal-bytes-$$"
xvfb=""
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
"$build/vorlund" --headless --frames 300 --capture "$tmp/frames" >/dev/null

run_tmux() {  # COLS ROWS MODE COLORS
  rm -f "$tmp/stats"
  tmux -L "$socket" -f /dev/null new-session -d -s bench -x "$1" -y "$2" \
    "$demo $tmp/frames --mode $3 --colors $4 --seconds $seconds 2>$tmp/stats"
  for ((i = 0; i < seconds * 10 + 100; i++)); do
    [ -s "$tmp/stats" ] && break
    sleep 0.1
  done
  tmux -L "$socket" kill-server 2>/dev/null || true
  cat "$tmp/stats"
}

for size in "80 25" "120 40" "200 60"; do
  for colors in truecolor 256; do
    # shellcheck disable=SC2086
    run_tmux $size half "$colors"
  done
done

frames=$(( seconds * 70086 / 1000 ))
cpu_line() {  # LABEL FILE: "U S R" from bash's time
  awk -v label="$1" '{ printf "vorlund --terminal %s: %.1f s, CPU %.1f%% of one core\n", label, $3, 100 * ($1 + $2) / $3 }' "$2"
}
run_program() {  # COLS ROWS MODE COLORS
  rm -f "$tmp/time"
  tmux -L "$socket" -f /dev/null new-session -d -s bench -x "$1" -y "$2" \
    "bash -c 'TIMEFORMAT=\"%U %S %R\"; time $build/vorlund --terminal --terminal-mode $3 --terminal-colors $4 --frames $frames >/dev/null 2>&1' 2>$tmp/time"
  for ((i = 0; i < seconds * 10 + 100; i++)); do
    [ -s "$tmp/time" ] && break
    sleep 0.1
  done
  tmux -L "$socket" kill-server 2>/dev/null || true
  cpu_line "$3 $4 $1x$2" "$tmp/time"
}
run_program 120 40 half truecolor
run_program 120 40 half 256

if command -v Xvfb >/dev/null && command -v xterm >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
  xvfb=$!
  for ((i = 0; i < 200; i++)); do [ -s "$tmp/display" ] && break; sleep 0.05; done
  DISPLAY=":$(head -n1 "$tmp/display")" xterm -ti vt340 -geometry 120x40 -fa Monospace -fs 8 \
    -e sh -c "$demo $tmp/frames --mode sixel --seconds $seconds 2>$tmp/sixel" &
  for ((i = 0; i < seconds * 10 + 150; i++)); do
    [ -s "$tmp/sixel" ] && break
    sleep 0.1
  done
  cat "$tmp/sixel" 2>/dev/null || echo "sixel: no figures (xterm did not run the demo)"
  DISPLAY=":$(head -n1 "$tmp/display")" xterm -ti vt340 -geometry 120x40 -fa Monospace -fs 8 \
    -e bash -c "TIMEFORMAT='%U %S %R'; { time $build/vorlund --terminal --terminal-mode sixel --frames $frames >/dev/null 2>&1; } 2>$tmp/sixel-time" &
  for ((i = 0; i < seconds * 10 + 150; i++)); do
    [ -s "$tmp/sixel-time" ] && break
    sleep 0.1
  done
  cpu_line "sixel in xterm 120x40" "$tmp/sixel-time"
else
  echo "sixel: skipped (needs Xvfb and xterm)"
fi
