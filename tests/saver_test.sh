#!/usr/bin/env bash
# End-to-end tests of the screensaver under a virtual X server (Xvfb):
#   saver_test.sh VORLUND FOREIGN_WINDOW MODE [CONFIG_XML]
# MODE is one of
#   window     --window-id with a window another client made: the flight fills
#              it 4:3 with black bars at its sides, follows a resize to a
#              tall window (bars above and below) and to a 150 x 100 preview
#              (the whole picture, logo included); SIGTERM ends it at once
#              with exit 0 and nothing written; so do SIGINT and SIGHUP
#   root       --root draws on the root window, or in the window that
#              XSCREENSAVER_WINDOW names when it is set
#   destroyed  the window destroyed by its owner ends the run at once: exit
#              0, nothing written; so does the X server going away
#   config     the options file parses, and every option it names is taken
#   daemon     xscreensaver itself, as an ordinary user made for the test
#              (it refuses to run as root), with vorlund the only hack:
#              -activate shows the flight, -deactivate ends the hack; needs
#              root, skipped otherwise
# FOREIGN_WINDOW is the tool that makes the window (tests/tools/foreign_window.c).
# Exits 77 (skipped) when a tool is missing.
set -u
vorlund=$1
foreign=$2
mode=$3
config=${4:-}

tmp=$(mktemp -d)
chmod 755 "$tmp"
pids=()
xvfb=""
user=""
fail() {
  echo "FAIL ($mode): $*" >&2
  for f in "$tmp"/err "$tmp"/xvfb.log "$tmp"/daemon.log; do
    [ -s "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }
  done
  exit 1
}
cleanup() {
  for p in "${pids[@]}"; do { kill -KILL "$p" && wait "$p"; } 2>/dev/null; done
  if [ -n "$user" ]; then
    for p in $(pgrep -u "$user"); do kill -KILL "$p" 2>/dev/null; done
    userdel "$user" 2>/dev/null
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

if [ "$mode" = config ]; then
  command -v xmllint >/dev/null || { echo "xmllint is not installed: skipped"; exit 77; }
  xmllint --noout "$config" || fail "$config does not parse"
  # Each arg and arg-set, with a slider's % as 1; the command's --root
  # goes with each, as xscreensaver runs it. With no display the run stops at
  # the display: 4, where an option refused would be 2.
  xmllint --xpath '//@arg | //@arg-set' "$config" | sed -E 's/^ *arg(-set)?="([^"]*)"$/\2/' |
    sed 's/%/1/' >"$tmp/args"
  [ "$(wc -l <"$tmp/args")" -ge 5 ] || fail "too few options found in $config: $(cat "$tmp/args")"
  while read -r args; do
    rc=0
    # shellcheck disable=SC2086  # the options split into words, as xscreensaver does
    env -u DISPLAY -u WAYLAND_DISPLAY "$vorlund" --root $args </dev/null >"$tmp/out" 2>"$tmp/err" || rc=$?
    [ "$rc" -eq 4 ] || fail "vorlund --root $args: exit $rc, expected 4 (no display): $(cat "$tmp/err")"
  done <"$tmp/args"
  exit 0
fi

for tool in Xvfb import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
[ -x "$foreign" ] || { echo "no foreign_window tool: skipped"; exit 77; }
if [ "$mode" = daemon ]; then
  for tool in xscreensaver xscreensaver-command useradd runuser; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
  done
  [ "$(id -u)" -eq 0 ] || { echo "not root (a user is made for xscreensaver): skipped"; exit 77; }
fi

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for ((i = 0; i < 200; i++)); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$tmp/display")"
unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW

# A window of $1 x $2 made by another client; its id in $window, its
# commands (size W H, destroy) go to fd 7.
make_window() {
  rm -f "$tmp/cmd" "$tmp/id"
  mkfifo "$tmp/cmd"
  "$foreign" "$1" "$2" <"$tmp/cmd" >"$tmp/id" &
  pids+=($!)
  exec 7>"$tmp/cmd"
  for ((i = 0; i < 100; i++)); do
    [ -s "$tmp/id" ] && break
    sleep 0.05
  done
  window=$(head -n1 "$tmp/id")
  [ -n "$window" ] || fail "no window made"
}

# The mean brightness (0 to 1) of the area $2 (WxH+X+Y) of window $1.
mean() {
  import -window "$1" "$tmp/shot.png" 2>/dev/null || fail "no screenshot of $1"
  convert "$tmp/shot.png" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:
}
# Waits up to 5 s until the area $2 of window $1 shows the landscape (a mean
# above 0.1; the white window and the black bars are other).
shows_flight() {
  local m
  for ((i = 0; i < 50; i++)); do
    m=$(mean "$1" "$2")
    awk -v m="$m" 'BEGIN { exit !(m > 0.1 && m < 0.9) }' && return 0
    sleep 0.1
  done
  return 1
}
black() {
  [ "$(mean "$1" "$2")" = 0 ]
}

# Waits up to 10 s until process $1 catches signal $2 (its bit in SigCgt):
# the window may still show the last run's picture while the next one starts,
# and a SIGINT that comes before the handlers is lost (a job started with &
# inherits SIGINT ignored).
catches() {
  local number mask
  number=$(kill -l "$2")
  for ((i = 0; i < 200; i++)); do
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
    [ -n "$mask" ] && (((0x$mask >> (number - 1)) & 1)) && return 0
    sleep 0.05
  done
  return 1
}

# Sends signal $2 to process $1 and checks a quiet end: exit 0 within 100 ms,
# nothing on standard output or error.
quiet_end() {
  local start end rc=0
  catches "$1" "$2" || fail "SIG$2 is not caught 10 s after the start"
  start=$(date +%s%N)
  kill "-$2" "$1"
  wait "$1" || rc=$?
  end=$(date +%s%N)
  [ "$rc" -eq 0 ] || fail "SIG$2: exit $rc, expected 0"
  [ $(((end - start) / 1000000)) -lt 100 ] || fail "SIG$2: $(((end - start) / 1000000)) ms to end"
  [ ! -s "$tmp/out" ] || fail "SIG$2: standard output: $(head -c 200 "$tmp/out")"
  [ ! -s "$tmp/err" ] || fail "SIG$2: standard error: $(cat "$tmp/err")"
}

case "$mode" in
  window)
    make_window 400 200
    "$vorlund" --window-id "$window" >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    pids+=("$pid")
    # 400 x 200: the picture is 267 x 200 at x 66.
    shows_flight "$window" 200x90+100+110 || fail "no flight in the middle of the window"
    black "$window" 60x200+0+0 || fail "no black bar at the left"
    black "$window" 60x200+340+0 || fail "no black bar at the right"
    echo "size 300 400" >&7
    # 300 x 400: 300 x 225 at y 87.
    shows_flight "$window" 200x100+50+200 || fail "no flight after the resize"
    sleep 0.3
    black "$window" 300x80+0+0 || fail "no black bar above after the resize"
    black "$window" 300x80+0+320 || fail "no black bar below after the resize"
    echo "size 150 100" >&7
    # 150 x 100: 133 x 100 at x 8, the logo in its top third.
    shows_flight "$window" 100x40+25+60 || fail "no flight in a 150 x 100 preview"
    sleep 0.3
    black "$window" 7x100+0+0 || fail "no bar at the left of the preview"
    black "$window" 7x100+143+0 || fail "no bar at the right of the preview"
    # The logo pulses: it shows at some moment within 5 s.
    logo=""
    for ((i = 0; i < 50; i++)); do
      m=$(mean "$window" 133x25+8+0)
      awk -v m="$m" 'BEGIN { exit !(m > 0.03) }' && { logo=yes; break; }
      sleep 0.1
    done
    [ -n "$logo" ] || fail "no logo at the top of the preview"
    quiet_end "$pid" TERM
    for signal in INT HUP; do
      "$vorlund" --window-id "$window" --show-fps >"$tmp/out" 2>"$tmp/err" &
      pid=$!
      pids+=("$pid")
      shows_flight "$window" 100x40+25+60 || fail "no flight before SIG$signal"
      quiet_end "$pid" "$signal"
    done
    ;;
  root)
    "$vorlund" --root >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    pids+=("$pid")
    # 800 x 600 is 4:3: the picture fills the screen.
    shows_flight root 400x200+200+350 || fail "no flight on the root window"
    quiet_end "$pid" TERM
    make_window 320 240
    XSCREENSAVER_WINDOW=$window "$vorlund" --root >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    pids+=("$pid")
    shows_flight "$window" 160x80+80+140 || fail "no flight in XSCREENSAVER_WINDOW"
    quiet_end "$pid" TERM
    ;;
  destroyed)
    make_window 320 240
    "$vorlund" --window-id "$window" >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    pids+=("$pid")
    shows_flight "$window" 160x80+80+140 || fail "no flight in the window"
    start=$(date +%s%N)
    echo destroy >&7
    rc=0
    wait "$pid" || rc=$?
    end=$(date +%s%N)
    [ "$rc" -eq 0 ] || fail "exit $rc after the window was destroyed, expected 0"
    [ $(((end - start) / 1000000)) -lt 100 ] || fail "$(((end - start) / 1000000)) ms to end"
    [ ! -s "$tmp/out" ] && [ ! -s "$tmp/err" ] || fail "wrote: $(cat "$tmp/out" "$tmp/err")"
    # A display that goes away is a hack's end too, not a lost display.
    "$vorlund" --root >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    pids+=("$pid")
    shows_flight root 400x200+200+350 || fail "no flight on the root window"
    kill -KILL "$xvfb"
    xvfb=""
    rc=0
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "exit $rc after the display went away, expected 0"
    [ ! -s "$tmp/out" ] && [ ! -s "$tmp/err" ] || fail "wrote: $(cat "$tmp/out" "$tmp/err")"
    ;;
  daemon)
    user=vsaver$$
    useradd --home-dir "$tmp/home" --create-home --shell /bin/sh "$user" || fail "useradd failed"
    # One hack, shown at once and without fading or locking.
    cat >"$tmp/home/.xscreensaver" <<EOF
timeout:	0:10:00
mode:		one
selected:	0
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
programs:	"Vorlund"  $vorlund --root \\n
EOF
    chown "$user" "$tmp/home/.xscreensaver"
    as_user() { runuser -u "$user" -- env HOME="$tmp/home" DISPLAY="$DISPLAY" "$@"; }
    # A command sent while the daemon is still starting can make it exit
    # (xscreensaver 6.06 did so in about one start of ten), so it is given a
    # second before the first, and started again should it have gone.
    ready=""
    for ((try = 1; try <= 3; try++)); do
      as_user xscreensaver -no-splash >"$tmp/daemon.log" 2>&1 &
      daemon=$!
      pids+=("$daemon")
      sleep 1
      for ((i = 0; i < 300; i++)); do
        kill -0 "$daemon" 2>/dev/null || break
        as_user xscreensaver-command -version >/dev/null 2>&1 && { ready=yes; break 2; }
        sleep 0.1
      done
    done
    [ -n "$ready" ] || fail "the xscreensaver daemon did not answer (3 starts)"
    as_user xscreensaver-command -activate >/dev/null 2>&1 || fail "xscreensaver-command -activate failed"
    shown=""
    for ((i = 0; i < 300; i++)); do
      if pgrep -u "$user" -f "$vorlund --root" >/dev/null; then
        shows_flight root 400x200+200+350 && { shown=yes; break; }
      fi
      sleep 0.1
    done
    [ -n "$shown" ] || fail "the screen shows no flight after -activate"
    as_user xscreensaver-command -deactivate >/dev/null 2>&1 || fail "-deactivate failed"
    for ((i = 0; i < 100; i++)); do
      pgrep -u "$user" -f "$vorlund --root" >/dev/null || exit 0
      sleep 0.05
    done
    fail "the hack still runs 5 s after -deactivate"
    ;;
  *)
    fail "unknown mode"
    ;;
esac
exit 0
