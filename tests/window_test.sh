#!/usr/bin/env bash
# End-to-end tests of the window under a virtual X server (Xvfb):
#   window_test.sh VORLUND WM_CLOSE MODE
# MODE is one of
#   esc        the window shows the 4:3 picture with logo and landscape; Esc ends
#              the run with exit 0 and exactly the credit line
#   frames     --frames and --summary work in the window too
#   close      a window manager's close request ends the run at once: 8
#   term       SIGTERM ends the run at once: 143
#   lost       the X server goes away: one line and exit 4
#   nodisplay  no X server at all and no terminal: one line naming the choices
#              and exit 4 before anything runs
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
vorlund=$1
wm_close=$2
mode=$3
credit=$'Coded by Pilvo / Vorlund 1997\r\n'

fail() {
  echo "FAIL ($mode): $*" >&2
  for f in "$tmp"/err "$tmp"/xvfb.log; do [ -s "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
  exit 1
}

tmp=$(mktemp -d)
pid=""
xvfb=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# Waits up to $2 seconds for process $1 to end; sets rc.
wait_for_exit() {
  local i
  for ((i = 0; i < $2 * 20; i++)); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      rc=$?
      pid=""
      return 0
    fi
    sleep 0.05
  done
  fail "vorlund still running after $2 s"
}

if [ "$mode" = nodisplay ]; then
  for display in "" ":97.0"; do
    rc=0
    # No terminal either (a new session, standard input not a terminal),
    # which the run would otherwise fly in.
    setsid -w env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" "$vorlund" </dev/null \
      >"$tmp/out" 2>"$tmp/err" || rc=$?
    [ "$rc" -eq 4 ] || fail "exit $rc with DISPLAY='$display', expected 4"
    [ ! -s "$tmp/out" ] || fail "standard output not empty"
    expected="vorlund: no display found (DISPLAY and WAYLAND_DISPLAY unset or unreachable) and no terminal: run with --headless --frames N, or with --terminal in a terminal"
    [ "$(cat "$tmp/err")" = "$expected" ] || fail "message was: $(cat "$tmp/err")"
  done
  exit 0
fi

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
[ "$mode" != close ] || [ -x "$wm_close" ] || { echo "no wm_close tool: skipped"; exit 77; }

# Xvfb picks a free display itself and tells which on fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for ((i = 0; i < 200; i++)); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$tmp/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

args=()
[ "$mode" = frames ] && args=(--frames 40 --summary)
"$vorlund" "${args[@]}" >"$tmp/out" 2>"$tmp/err" &
pid=$!

if [ "$mode" = frames ]; then
  wait_for_exit "$pid" 30
  [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
  [ "$(od -c <"$tmp/out")" = "$(printf '%s' "$credit" | od -c)" ] || fail "standard output: $(od -c "$tmp/out")"
  grep -qx "vorlund: 40 frames presented, exit code 0, BIOS keyboard buffer: empty" "$tmp/err" ||
    fail "no summary"
  exit 0
fi

win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorlund$' | head -n1)
[ -n "$win" ] || fail "no window appeared"

case "$mode" in
  esc)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "$WIDTH" -eq 960 ] && [ "$HEIGHT" -eq 720 ] || fail "window is ${WIDTH}x${HEIGHT}"
    # The logo pulses, dark at times: look until it shows (a pulse is 1.8 s).
    seen=""
    for ((shot = 0; shot < 10; shot++)); do
      sleep 0.3
      import -window root "$tmp/root.png" || fail "no screenshot"
      convert "$tmp/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$tmp/win.png"
      # Rows 0-43 of 200 are the logo band, rows 100-199 landscape.
      logo=$(convert "$tmp/win.png" -crop "${WIDTH}x$((HEIGHT * 44 / 200))+0+0" +repage \
        -colorspace gray -threshold 20% -format '%[fx:mean]' info:)
      land=$(convert "$tmp/win.png" -crop "${WIDTH}x$((HEIGHT / 2))+0+$((HEIGHT / 2))" +repage \
        -colorspace gray -threshold 4% -format '%[fx:mean]' info:)
      colours=$(convert "$tmp/win.png" -crop "${WIDTH}x$((HEIGHT / 2))+0+$((HEIGHT / 2))" +repage \
        -format '%k' info:)
      # Where anything is drawn: it must span the 4:3 window, not a 320 x 200
      # shape (which would leave 60 rows of black at top and bottom).
      read -r bw bh bx by < <(convert "$tmp/win.png" -bordercolor black -border 1 -fuzz 3% -trim \
        -format '%w %h %X %Y' info:)
      if awk -v l="$logo" -v s="$land" -v c="$colours" -v w="$bw" -v h="$bh" -v W="$WIDTH" -v H="$HEIGHT" \
        'BEGIN { exit !(l > 0.01 && s > 0.5 && c > 8 && w >= 0.97 * W && h >= 0.85 * H) }'; then
        seen=yes
        break
      fi
    done
    [ -n "$seen" ] || fail "picture: logo $logo landscape $land colours $colours extent ${bw}x${bh}+${bx}+${by}"
    xdotool key --window "$win" Escape 2>/dev/null
    wait_for_exit "$pid" 10
    [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
    [ "$(od -c <"$tmp/out")" = "$(printf '%s' "$credit" | od -c)" ] || fail "standard output: $(od -c "$tmp/out")"
    ;;
  close)
    sleep 0.3
    "$wm_close" "$win" || fail "wm_close failed"
    wait_for_exit "$pid" 5
    [ "$rc" -eq 8 ] || fail "exit $rc, expected 8"
    [ ! -s "$tmp/out" ] || fail "standard output not empty"
    ;;
  term)
    sleep 0.3
    kill -TERM "$pid"
    wait_for_exit "$pid" 5
    [ "$rc" -eq 143 ] || fail "exit $rc, expected 143"
    [ ! -s "$tmp/out" ] || fail "standard output not empty"
    ;;
  lost)
    sleep 0.3
    kill -KILL "$xvfb"
    xvfb=""
    wait_for_exit "$pid" 5
    [ "$rc" -eq 4 ] || fail "exit $rc, expected 4"
    [ ! -s "$tmp/out" ] || fail "standard output not empty"
    [ "$(cat "$tmp/err")" = "vorlund: lost the connection to the display" ] || fail "message: $(cat "$tmp/err")"
    ;;
  *)
    fail "unknown mode"
    ;;
esac
exit 0
