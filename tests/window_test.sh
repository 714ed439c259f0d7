#!/usr/bin/env bash
# End-to-end tests of the window under a virtual X server (Xvfb):
#   window_test.sh VORLUND WM_CLOSE MODE [POINTER_SHOWN]
# MODE is one of
#   esc        the window shows the 4:3 picture with logo and landscape, and no
#              GL driver is loaded to show it (auto under Xvfb); Esc ends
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
#   frames     --frames and --summary work in the window too; the summary says
#              that --renderer auto took the software path (Xvfb has no GPU)
#   close      a window manager's close request ends the run at once: 8
#   term       SIGTERM ends the run at once: 143
#   lost       the X server goes away: one line and exit 4
#   destroyed  another client destroys the window during two recordings
#              (--record and Ctrl+F7): one line, exit 4, both recordings
#              complete and no temporary file left
#   frozen     the X server is stopped (SIGSTOP) during two recordings, then
#              SIGTERM ends the run within a second: 143, both recordings
#              complete and no temporary file left
#   nodisplay  no X server at all and no terminal: one line naming the choices
#              and exit 4 before anything runs
#   scale      --scale 5 on a 1024 x 768 screen opens at 3 with a note
#   fullscreen --fullscreen with no window manager covers a 16:9 screen and
#              shows the whole 4:3 picture between black bars, with no pointer
#   pointer    in a window the pointer hides after two idle seconds and shows
#              again when it moves
# POINTER_SHOWN is the tool that tells whether the pointer shows (XFixes);
# without it the pointer checks are skipped.
#   paused     --paused holds the first frame: the title says so, Esc waits
#              for the resume (Ctrl+F8), then ends the flight; Ctrl+F12 is 2x
#   startat    --start-at: the title shows the fast-forward, the frames before
#              it are never presented, --paused holds the first one shown
#   closed     standard output and error closed (numbers 1 and 2 free for the
#              X connection): Ctrl+F5 saves a screenshot that decodes, the
#              --frame-log replaces a planted symlink without writing through
#              it, Esc ends the run (exit 6: the credit line had no standard
#              output), SIGTERM still ends another run: 143; a FIFO as the
#              frame log is refused (3), never waited on
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
vorlund=$1
wm_close=$2
mode=$3
pointer_shown=${4:-}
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
  [ -n "$xvfb" ] && kill -CONT "$xvfb" 2>/dev/null && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# A pause of $1 seconds without starting a process (a loaded machine is slow
# to start one): a read that times out on a FIFO nobody writes.
mkfifo "$tmp/nap"
exec {nap}<>"$tmp/nap"
nap() { read -r -t "$1" -u "$nap"; }

# Microseconds since the epoch, without starting a process.
now_us() { echo "${EPOCHREALTIME/./}"; }

# Waits up to $2 seconds for process $1 to end, looking every 10 ms; sets rc,
# and ended_us to when it was seen to end.
wait_for_exit() {
  local deadline=$(($(now_us) + $2 * 1000000))
  while (($(now_us) < deadline)); do
    if ! kill -0 "$1" 2>/dev/null; then
      ended_us=$(now_us)
      wait "$1"
      rc=$?
      pid=""
      return 0
    fi
    nap 0.01
  done
  fail "vorlund still running after $2 s"
}

# Waits up to 30 s (a loaded machine is slow) until the folder $1 holds $2
# recordings being made (temporary files), each of at least $3 bytes: about
# 20 KB a frame of the flight.
wait_recording() {
  local i f n
  for ((i = 0; i < 600; i++)); do
    n=0
    for f in "$1"/.vl-*; do
      [ -f "$f" ] && (($(stat -c %s "$f") >= $3)) && n=$((n + 1))
    done
    ((n >= $2)) && return 0
    nap 0.05
  done
  fail "not $2 recordings of $3 bytes in $1 after 30 s: $(ls -lA "$1")"
}

# Waits up to 30 s for the file $1 to exist and not be empty.
wait_for_file() {
  local i
  for ((i = 0; i < 600; i++)); do
    [ -s "$1" ] && return 0
    nap 0.05
  done
  fail "no file $1 after 30 s"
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
[ "$mode" != pointer ] || [ -x "$pointer_shown" ] || { echo "no pointer_shown tool: skipped"; exit 77; }

screen=1280x1024
[ "$mode" = scale ] && screen=1024x768
[ "$mode" = fullscreen ] && screen=1280x720
[ "$mode" != closed ] || command -v pngcheck >/dev/null || { echo "pngcheck is not installed: skipped"; exit 77; }

# Xvfb picks a free display itself and tells which on fd 3.
# The overlay and crt tests want a window of 1600 x 1200 or 1280 x 960.
case "$mode" in overlay | crt) screen=1920x1400 ;; esac
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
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
# where the line has a character, none where it has a space. Sets
# shown_while_running when the program still ran as the picture that shows
# it was taken (the window stayed).
expect_text_screen() {
  local line="Coded by Pilvo / Vorlund 1997" k ok running
  local -a cells
  for ((try = 0; try < 25; try++)); do
    nap 0.2
    running=""
    kill -0 "$pid" 2>/dev/null && running=yes
    grab "$tmp/text.png"
    ok=yes
    # The mean of each cell along the line, in one go.
    mapfile -t cells < <(convert "$tmp/text.png" -crop "$((${#line} * 12))x28+0+0" +repage \
      -crop 12x28 +repage -colorspace gray -format '%[fx:mean]\n' info:)
    [ "${#cells[@]}" -eq "${#line}" ] || ok=""
    for ((k = 0; k < ${#line} && ${#ok} > 0; k++)); do
      if [ "${line:k:1}" = " " ]; then
        awk -v m="${cells[k]}" 'BEGIN { exit !(m < 0.01) }' || ok=""
      else
        awk -v m="${cells[k]}" 'BEGIN { exit !(m > 0.05) }' || ok=""
      fi
    done
    # Below the line only the cursor, on the next one.
    rest=$(convert "$tmp/text.png" -crop "960x640+0+80" +repage -colorspace gray -format '%[fx:maxima]' info:)
    awk -v m="$rest" 'BEGIN { exit !(m < 0.01) }' || ok=""
    if [ -n "$ok" ]; then
      shown_while_running=$running
      return 0
    fi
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
# Where the test wants the run to end with the flight, the text screen does
# not stay (--no-linger).
[ "$mode" = scale ] && args=(--scale 5 --no-linger)
[ "$mode" = fullscreen ] && args=(--fullscreen --no-linger)
[ "$mode" = pointer ] && args=(--no-linger)
[ "$mode" = paused ] && args=(--paused --summary --frame-log "$tmp/log" --no-linger)
[ "$mode" = startat ] && args=(--start-at 30000 --paused --summary --frame-log "$tmp/log" --no-linger)
[ "$mode" = nolinger ] && args=(--no-linger)
[ "$mode" = overlay ] && args=(--scale 5 --screenshot-dir "$tmp/shots" --renderer software)
[ "$mode" = crt ] && args=(--scale 4 --filter crt --renderer software)
case "$mode" in destroyed | frozen)
  mkdir "$tmp/rec"
  args=(--record "$tmp/rec/flight.gif" --screenshot-dir "$tmp/rec" --renderer software)
  ;;
esac
if [ "$mode" = closed ]; then
  mkdir "$tmp/shots"
  echo precious >"$tmp/victim"
  ln -s "$tmp/victim" "$tmp/frames.log"
  "$vorlund" --screenshot-dir "$tmp/shots" --frame-log "$tmp/frames.log" --no-linger >&- 2>&- &
else
  "$vorlund" "${args[@]}" >"$tmp/out" 2>"$tmp/err" &
fi
pid=$!

if [ "$mode" = frames ]; then
  wait_for_exit "$pid" 30
  [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
  [ "$(od -c <"$tmp/out")" = "$(printf '%s' "$credit" | od -c)" ] || fail "standard output: $(od -c "$tmp/out")"
  grep -qx "vorlund: 40 frames presented, exit code 0, BIOS keyboard buffer: empty" "$tmp/err" ||
    fail "no summary"
  grep -Eqx "vorlund: window renderer: software \(auto: .+\)" "$tmp/err" ||
    fail "renderer: $(cat "$tmp/err")"
  exit 0
fi

if [ "$mode" = startat ]; then
  # The title tells how far the fast-forward has come; then frame 30000 is
  # shown, paused.
  seen=""
  for ((i = 0; i < 3000; i++)); do
    if xdotool search --name '^Vorlund \(fast-forward [0-9]+%\)$' >/dev/null 2>&1; then
      seen=yes
      break
    fi
    xdotool search --name '^Vorlund \(paused\)$' >/dev/null 2>&1 && break
    sleep 0.02
  done
  [ -n "$seen" ] || fail "no fast-forward in the title"
  win=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vorlund \(paused\)$' | head -n1)
  [ -n "$win" ] || fail "not paused after the fast-forward"
  xdotool key --window "$win" Escape ctrl+F8 2>/dev/null
  wait_for_exit "$pid" 30
  [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
  # Frame 30000 and what came after the resume; none of the frames before
  # were presented (the messages' "Resumed" is one presentation more).
  lines=$(wc -l <"$tmp/log")
  [ "$lines" -ge 1 ] && [ "$lines" -le 4 ] || fail "$lines presentations, expected 1 to 4"
  grep -Eqx "vorlund: 3000[0-2] frames presented, exit code 0, .*" "$tmp/err" ||
    fail "summary: $(cat "$tmp/err")"
  exit 0
fi

if [ "$mode" = paused ]; then
  win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorlund \(paused\)$' | head -n1)
  [ -n "$win" ] || fail "no paused window appeared"
  sleep 0.5
  xdotool key --window "$win" Escape 2>/dev/null
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "Esc while paused ended the run before the resume"
  xdotool key --window "$win" ctrl+F12 2>/dev/null
  timeout 5 xdotool search --sync --name '^Vorlund \(paused, 2x\)$' >/dev/null ||
    fail "title after Ctrl+F12: $(xdotool getwindowname "$win")"
  xdotool key --window "$win" ctrl+F8 2>/dev/null
  wait_for_exit "$pid" 10
  [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
  [ "$(od -c <"$tmp/out")" = "$(printf '%s' "$credit" | od -c)" ] || fail "standard output: $(od -c "$tmp/out")"
  # Frame 1 while paused, then at most the frames up to the one the Esc
  # ended: nothing ran on while paused.
  grep -Eqx "vorlund: [1-3] frames presented, exit code 0, .*" "$tmp/err" ||
    fail "summary: $(cat "$tmp/err")"
  # The picture before frame 1, those frames, and the messages' two notes
  # ("Speed 2x", "Resumed"): nothing else was presented.
  lines=$(wc -l <"$tmp/log")
  [ "$lines" -le 6 ] || fail "$lines presentations"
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
    # auto under Xvfb: the software path, with no GL driver mapped.
    gl=$(grep -E 'libGL|libEGL|_dri\.so|libLLVM|libgallium' "/proc/$pid/maps" | head -n1)
    [ -z "$gl" ] || fail "a GL driver is loaded: $gl"
    xdotool key --window "$win" Escape 2>/dev/null
    expect_text_screen
    # The credit line is out while the text screen still shows.
    [ -n "$shown_while_running" ] || fail "the window did not stay"
    [ "$(od -c <"$tmp/out")" = "$(printf '%s' "$credit" | od -c)" ] || fail "standard output: $(od -c "$tmp/out")"
    xdotool key --window "$win" space 2>/dev/null
    # Well before the 5 s the text screen would stay.
    wait_for_exit "$pid" 2
    [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
    [ "$(od -c <"$tmp/out")" = "$(printf '%s' "$credit" | od -c)" ] || fail "standard output: $(od -c "$tmp/out")"
    ;;
  scale)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "$WIDTH" -eq 960 ] && [ "$HEIGHT" -eq 720 ] || fail "window is ${WIDTH}x${HEIGHT}"
    expected="vorlund: --scale 5 does not fit the display (1024 x 768 usable); opening at --scale 3, 960 x 720"
    [ "$(cat "$tmp/err")" = "$expected" ] || fail "note was: $(cat "$tmp/err")"
    xdotool key --window "$win" Escape 2>/dev/null
    wait_for_exit "$pid" 10
    [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
    ;;
  fullscreen)
    sleep 0.3
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "$X$Y${WIDTH}x$HEIGHT" = "001280x720" ] || fail "window is ${WIDTH}x${HEIGHT}+$X+$Y"
    # The 4:3 picture is 960 x 720 at x 160: black bars left and right, and
    # whatever is drawn lies between them and spans them.
    seen=""
    for ((shot = 0; shot < 10; shot++)); do
      sleep 0.3
      import -window root "$tmp/root.png" || fail "no screenshot"
      bars=$(convert "$tmp/root.png" \( -clone 0 -crop 160x720+0+0 \) \( -clone 0 -crop 160x720+1120+0 \) \
        -delete 0 -append -colorspace gray -format '%[fx:maxima]' info:)
      read -r bw bh bx by < <(convert "$tmp/root.png" -fuzz 3% -trim -format '%w %h %X %Y' info:)
      bx=${bx#+}
      if awk -v b="$bars" -v w="$bw" -v h="$bh" -v x="$bx" \
        'BEGIN { exit !(b == 0 && x >= 160 && x + w <= 1120 && w >= 0.97 * 960 && h >= 0.85 * 720) }'; then
        seen=yes
        break
      fi
    done
    [ -n "$seen" ] || fail "picture: bars $bars, drawn ${bw}x${bh}+${bx}+${by}"
    if [ -x "$pointer_shown" ]; then
      xdotool mousemove 600 400 && sleep 0.3
      "$pointer_shown" && fail "the pointer shows in fullscreen"
    else
      echo "no pointer_shown tool: pointer not checked"
    fi
    xdotool key --window "$win" Escape 2>/dev/null
    wait_for_exit "$pid" 10
    [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
    ;;
  pointer)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + 100)) $((Y + 100)) && sleep 0.3
    "$pointer_shown" || fail "the pointer does not show after it moved"
    sleep 2.5
    "$pointer_shown" && fail "the pointer still shows after 2.5 idle seconds"
    xdotool mousemove $((X + 120)) $((Y + 110)) && sleep 0.3
    "$pointer_shown" || fail "the pointer does not show again when it moves"
    xdotool key --window "$win" Escape 2>/dev/null
    wait_for_exit "$pid" 10
    [ "$rc" -eq 0 ] || fail "exit $rc, expected 0"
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
      # A good many frames recorded, however slowly they come.
      wait_recording "$tmp/shots" 1 600000
      xdotool key --window "$win" alt+Pause 2>/dev/null
      sleep 0.3
      xdotool key --window "$win" ctrl+F5 2>/dev/null
      wait_for_file "$tmp/shots/vorlund-0001.png"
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
      wait_for_file "$tmp/shots/vorlund-0001.gif"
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
  destroyed | frozen)
    wait_recording "$tmp/rec" 1 100000
    xdotool key --window "$win" ctrl+F7 2>/dev/null
    # Both recordings under way, each with a few frames.
    wait_recording "$tmp/rec" 2 100000
    if [ "$mode" = destroyed ]; then
      xdotool windowclose "$win" 2>/dev/null || fail "xdotool could not destroy the window"
      # Finishing both recordings may take a while on a loaded machine.
      wait_for_exit "$pid" 30
      [ "$rc" -eq 4 ] || fail "exit $rc, expected 4"
      grep -qx "vorlund: lost the display: the window was destroyed" "$tmp/err" ||
        fail "message: $(cat "$tmp/err")"
    else
      kill -STOP "$xvfb"
      sleep 0.5
      start_us=$(now_us)
      kill -TERM "$pid"
      wait_for_exit "$pid" 10
      took=$(((ended_us - start_us) / 1000))
      kill -CONT "$xvfb"
      [ "$rc" -eq 143 ] || fail "exit $rc, expected 143"
      [ "$took" -le 1000 ] || fail "SIGTERM took $took ms"
    fi
    [ ! -s "$tmp/out" ] || fail "standard output not empty"
    [ "$(ls -A "$tmp/rec" | tr '\n' ' ')" = "flight.gif vorlund-0001.gif " ] ||
      fail "files: $(ls -A "$tmp/rec")"
    for f in "$tmp/rec"/*.gif; do
      frames=$(identify "$f" 2>/dev/null | wc -l)
      [ "$frames" -ge 2 ] || fail "$f does not decode: $(identify "$f" 2>&1 | tail -n1)"
    done
    ;;
  closed)
    sleep 0.5
    xdotool key --window "$win" ctrl+F5 2>/dev/null
    for ((i = 0; i < 100; i++)); do
      [ -e "$tmp/shots/vorlund-0001.png" ] && break
      sleep 0.1
    done
    pngcheck -q "$tmp/shots/vorlund-0001.png" >/dev/null || fail "no screenshot that decodes: $(ls -A "$tmp/shots")"
    xdotool key --window "$win" Escape 2>/dev/null
    wait_for_exit "$pid" 10
    [ "$rc" -eq 6 ] || fail "exit $rc, expected 6"
    [ "$(cat "$tmp/victim")" = precious ] || fail "the frame log was written through a symlink"
    [ -f "$tmp/frames.log" ] && [ ! -L "$tmp/frames.log" ] || fail "no frame log of its own"
    awk 'NF != 2 || $2 < $1 { bad = 1 } END { exit bad || NR < 10 }' "$tmp/frames.log" ||
      fail "frame log: $(head -n3 "$tmp/frames.log")"
    [ -z "$(find "$tmp" -name '.vl-*')" ] || fail "temporary files left: $(find "$tmp" -name '.vl-*')"
    "$vorlund" >&- 2>&- &
    pid=$!
    timeout 20 xdotool search --sync --onlyvisible --name '^Vorlund$' >/dev/null || fail "no second window"
    sleep 0.3
    kill -TERM "$pid"
    wait_for_exit "$pid" 5
    [ "$rc" -eq 143 ] || fail "exit $rc after SIGTERM, expected 143"
    # A FIFO as the frame log is refused, never waited on.
    mkfifo "$tmp/fifo.log"
    rc=0
    timeout 20 "$vorlund" --frame-log "$tmp/fifo.log" >"$tmp/out" 2>"$tmp/err" || rc=$?
    [ "$rc" -eq 3 ] || fail "exit $rc with a FIFO as the frame log, expected 3"
    grep -q "^vorlund: --frame-log: .*not a regular file" "$tmp/err" || fail "message: $(cat "$tmp/err")"
    ;;
  *)
    fail "unknown mode"
    ;;
esac
exit 0
