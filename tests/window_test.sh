#!/usr/bin/env bash
# End-to-end tests of the window under a virtual X server (Xvfb):
#   window_test.sh VORLUND WM_CLOSE MODE
# MODE is one of
#   esc        the window shows the 4:3 picture with logo and landscape; Esc ends
#              the flight, the credit line goes to standard output at once and
#              the window shows the text screen with it; a key then ends the
#              run with exit 0
#   linger     closing the window on the text screen keeps exit 0
#   nolinger   with --no-linger the window closes as the flight ends
#   overlay    the pause sign, the screenshot note and the recording indicator
#              show in the window, on both renderers, and are in neither the
#              screenshot file nor the recording
#   crt        --filter crt draws scan lines: output rows that show the same
#              picture row differ in brightness, on both renderers
#   frames     --frames and --summary work in the window too
#   close      a window manager's close request ends the run at once: 8
#   term       SIGTERM ends the run at once: 143
#   lost       the X server goes away: one line and exit 4
#   nodisplay  no X server at all: one line and exit 4 before anything runs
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
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" "$vorlund" >"$tmp/out" 2>"$tmp/err" || rc=$?
    [ "$rc" -eq 4 ] || fail "exit $rc with DISPLAY='$display', expected 4"
    [ ! -s "$tmp/out" ] || fail "standard output not empty"
    expected="vorlund: no display found (DISPLAY and WAYLAND_DISPLAY unset or unreachable); use --headless"
    [ "$(cat "$tmp/err")" = "$expected" ] || fail "message was: $(cat "$tmp/err")"
  done
  exit 0
fi

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
[ "$mode" != close ] || [ -x "$wm_close" ] || { echo "no wm_close tool: skipped"; exit 77; }

# Xvfb picks a free display itself and tells which on fd 3.
# The overlay and crt tests want a window of 1600 x 1200 or 1280 x 960.
screen=1280x1024x24
case "$mode" in overlay | crt) screen=1920x1400x24 ;; esac
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for ((i = 0; i < 200; i++)); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$tmp/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# The window's picture as the screen shows it, into $1.
grab() {
  import -window root "$tmp/root.png" || fail "no screenshot"
  convert "$tmp/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
}

# Pixels that differ between $1 and $2 within the area $3 (WxH+X+Y).
differ() {
  convert "$1" -crop "$3" +repage -type TrueColor "$tmp/a.png"
  convert "$2" -crop "$3" +repage -type TrueColor "$tmp/b.png"
  compare -metric AE "$tmp/a.png" "$tmp/b.png" null: 2>&1 | awk 'NR == 1 { print int($1) }'
}

# Pixels of the recording indicator's red in the area $2 of image $1, one
# number per frame.
red() {
  convert "$1" -coalesce -crop "$2" +repage -fuzz 12% -transparent '#E02020' -alpha extract \
    -negate -format '%[fx:int(mean*w*h+0.5)]\n' info:
}

# Waits up to 5 s for the window to show the credit line on the text screen
# (960 x 720: each cell 12 x 28.8 pixels), checking every cell of it: ink
# where the line has a character, none where it has a space.
expect_text_screen() {
  local line="Coded by Pilvo / Vorlund 1997" k cell ok
  for ((try = 0; try < 25; try++)); do
    sleep 0.2
    grab "$tmp/text.png"
    ok=yes
    for ((k = 0; k < ${#line}; k++)); do
      cell=$(convert "$tmp/text.png" -crop "12x28+$((k * 12))+0" +repage -colorspace gray \
        -format '%[fx:mean]' info:)
      if [ "${line:k:1}" = " " ]; then
        awk -v m="$cell" 'BEGIN { exit !(m < 0.01) }' || ok=""
      else
        awk -v m="$cell" 'BEGIN { exit !(m > 0.05) }' || ok=""
      fi
      [ -n "$ok" ] || break
    done
    # Below the line only the cursor, on the next one.
    rest=$(convert "$tmp/text.png" -crop "960x640+0+80" +repage -colorspace gray -format '%[fx:maxima]' info:)
    awk -v m="$rest" 'BEGIN { exit !(m < 0.01) }' || ok=""
    [ -n "$ok" ] && return 0
  done
  fail "the window does not show the credit line on the text screen"
}

# Esc, and a key for the text screen once the flight has ended.
end_flight() {
  xdotool key --window "$win" Escape 2>/dev/null
  sleep 1
  xdotool key --window "$win" space 2>/dev/null
}

args=()
[ "$mode" = frames ] && args=(--frames 40 --summary)
[ "$mode" = nolinger ] && args=(--no-linger)
[ "$mode" = overlay ] && args=(--scale 5 --screenshot-dir "$tmp/shots" --renderer software)
[ "$mode" = crt ] && args=(--scale 4 --filter crt --renderer software)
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
    expect_text_screen
    # The credit line is out while the text screen still shows.
    kill -0 "$pid" 2>/dev/null || fail "the window did not stay"
    [ "$(od -c <"$tmp/out")" = "$(printf '%s' "$credit" | od -c)" ] || fail "standard output: $(od -c "$tmp/out")"
    xdotool key --window "$win" space 2>/dev/null
    # Well before the 5 s the text screen would stay.
    wait_for_exit "$pid" 2
    [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
    [ "$(od -c <"$tmp/out")" = "$(printf '%s' "$credit" | od -c)" ] || fail "standard output: $(od -c "$tmp/out")"
    ;;
  linger)
    [ -x "$wm_close" ] || { echo "no wm_close tool: skipped"; exit 77; }
    eval "$(xdotool getwindowgeometry --shell "$win")"
    sleep 0.5
    xdotool key --window "$win" Escape 2>/dev/null
    expect_text_screen
    "$wm_close" "$win" || fail "wm_close failed"
    wait_for_exit "$pid" 2
    [ "$rc" -eq 0 ] || fail "exit $rc, expected 0 (the program had ended)"
    [ "$(od -c <"$tmp/out")" = "$(printf '%s' "$credit" | od -c)" ] || fail "standard output: $(od -c "$tmp/out")"
    ;;
  nolinger)
    sleep 0.5
    xdotool key --window "$win" Escape 2>/dev/null
    wait_for_exit "$pid" 3
    [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
    [ "$(od -c <"$tmp/out")" = "$(printf '%s' "$credit" | od -c)" ] || fail "standard output: $(od -c "$tmp/out")"
    ;;
  overlay)
    for renderer in software accelerated; do
      if [ "$renderer" = accelerated ]; then
        # The same again through the SDL renderer.
        end_flight
        wait_for_exit "$pid" 10
        rm -rf "$tmp/shots"
        "$vorlund" --scale 5 --screenshot-dir "$tmp/shots" --renderer accelerated >"$tmp/out" 2>"$tmp/err" &
        pid=$!
        win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorlund$' | head -n1)
        [ -n "$win" ] || fail "no window appeared ($renderer)"
      fi
      eval "$(xdotool getwindowgeometry --shell "$win")"
      [ "$WIDTH" -eq 1600 ] && [ "$HEIGHT" -eq 1200 ] || fail "window is ${WIDTH}x${HEIGHT}"
      sleep 1
      xdotool key --window "$win" ctrl+F7 2>/dev/null
      sleep 1.2
      xdotool key --window "$win" alt+Pause 2>/dev/null
      sleep 0.3
      xdotool key --window "$win" ctrl+F5 2>/dev/null
      for ((i = 0; i < 100; i++)); do
        [ -s "$tmp/shots/vorlund-0001.png" ] && break
        sleep 0.05
      done
      [ -s "$tmp/shots/vorlund-0001.png" ] || fail "no screenshot file ($renderer)"
      sleep 0.5
      grab "$tmp/win.png"
      shot="$tmp/shots/vorlund-0001.png"
      # The paused picture is the screenshot (5 x 6, sharp is exact here)
      # but where the messages are: the pause sign top left, the recording
      # indicator top right, the notes bottom left.
      middle=$(differ "$tmp/win.png" "$shot" 1600x860+0+120)
      paused=$(differ "$tmp/win.png" "$shot" 400x100+0+0)
      recording=$(differ "$tmp/win.png" "$shot" 400x100+1200+0)
      notes=$(differ "$tmp/win.png" "$shot" 800x200+0+1000)
      [ "$middle" -eq 0 ] || fail "$middle pixels differ from the screenshot away from the messages ($renderer)"
      [ "$paused" -gt 500 ] && [ "$recording" -gt 500 ] && [ "$notes" -gt 500 ] ||
        fail "messages not shown or in the screenshot: $paused $recording $notes ($renderer)"
      [ "$(red "$tmp/win.png" 400x100+1200+0)" -gt 50 ] || fail "no recording dot ($renderer)"
      xdotool key --window "$win" ctrl+F7 2>/dev/null
      for ((i = 0; i < 100; i++)); do
        [ -s "$tmp/shots/vorlund-0001.gif" ] && break
        sleep 0.05
      done
      [ -s "$tmp/shots/vorlund-0001.gif" ] || fail "no recording ($renderer)"
      # 640 x 480: the indicator's place is the top right 160 x 40.
      frames=0
      while read -r n; do
        frames=$((frames + 1))
        [ "$n" -eq 0 ] || fail "the recording indicator is in frame $frames of the recording ($renderer)"
      done < <(red "$tmp/shots/vorlund-0001.gif" 160x40+480+0)
      [ "$frames" -gt 10 ] || fail "only $frames frames recorded ($renderer)"
      xdotool key --window "$win" alt+Pause 2>/dev/null
    done
    end_flight
    wait_for_exit "$pid" 10
    [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
    ;;
  crt)
    for renderer in software accelerated; do
      if [ "$renderer" = accelerated ]; then
        end_flight
        wait_for_exit "$pid" 10
        "$vorlund" --scale 4 --filter crt --renderer accelerated >"$tmp/out" 2>"$tmp/err" &
        pid=$!
        win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorlund$' | head -n1)
        [ -n "$win" ] || fail "no window appeared ($renderer)"
      fi
      eval "$(xdotool getwindowgeometry --shell "$win")"
      [ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 960 ] || fail "window is ${WIDTH}x${HEIGHT}"
      sleep 1.5
      xdotool key --window "$win" alt+Pause 2>/dev/null
      sleep 0.5
      grab "$tmp/crt.png"
      # The landscape, rows 100-199 of the picture, 4.8 output rows each,
      # away from the pause sign: the brightness of each output row.
      convert "$tmp/crt.png" -crop 1280x480+0+480 +repage -colorspace gray -scale 1x480! \
        -depth 16 txt:- | awk -F'[()]' 'NR > 1 { print $2 + 0 }' >"$tmp/rows"
      # Each picture row covers 4 or 5 output rows: within one, next to each
      # other, the scan lines make rows brighter and darker by turns.
      awk '{ v[NR - 1] = $1 } END {
        for (y = 0; y + 1 < NR; y++) {
          if (int(y * 200 / 960) != int((y + 1) * 200 / 960)) continue
          pairs++
          m = (v[y] + v[y + 1]) / 2
          if (m > 2000 && (v[y] - v[y + 1] > 0.08 * m || v[y + 1] - v[y] > 0.08 * m)) lines++
        }
        printf "%d %d\n", pairs, lines
      }' "$tmp/rows" >"$tmp/lines"
      read -r pairs lines <"$tmp/lines"
      [ "$lines" -ge $((pairs / 2)) ] || fail "$lines of $pairs neighbouring rows differ: no scan lines ($renderer)"
      xdotool key --window "$win" alt+Pause 2>/dev/null
    done
    end_flight
    wait_for_exit "$pid" 10
    [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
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
