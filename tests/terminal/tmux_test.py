#!/usr/bin/python3
"""The terminal front end in a real terminal, tmux, at a fixed size.

  colors MODE DEPTH  the demo shows one captured frame; the colours of the
                     picture's cells (capture-pane -e, read back with pyte)
                     equal the frame's pixels under each cell, as the mode
                     maps them; Esc then ends the demo with 0, and `stty -g`
                     is the same before and after.
  default            vorlund with no display (DISPLAY and WAYLAND_DISPLAY
                     unset) flies in the terminal and says so in one line;
                     Esc ends it with exit 0, exactly the credit line on
                     standard output, the normal screen back and `stty -g`
                     as before.
  resize             vorlund --terminal: after the window is resized the
                     picture is redrawn at the new size.
  suspend            Ctrl+Z stops vorlund with the shell's screen back, `fg`
                     resumes it with the picture drawn again, Esc ends it.
  term               SIGTERM ends vorlund with 143, no credit line, and
                     `stty -g` unchanged.
  tmux               in tmux (3.3a: no synchronized output), with TMUX unset
                     as over ssh: no 2026 is sent (pipe-pane -O shows the
                     bytes), F1 shows the help over the picture and F1 again
                     takes it away; tmux, found by its answer, passes no
                     pixels through here, and one note says how to.
  notty              with neither a display nor a terminal, vorlund says so
                     in one line naming --headless --frames N and --terminal,
                     and exits 4; --terminal with no terminal exits 4 too.

usage: tmux_test.py DEMO VORLUND FRAMES_DIR WORK_DIR CASE [ARGS] [--picture FILE.ppm]
Exits 77 when tmux or pyte is missing."""
import os
import shutil
import subprocess
import sys
import time

from frames import read_png

try:
    import pyte
except ImportError:
    pyte = None

args = [a for a in sys.argv[1:]]
picture = None
if "--picture" in args:
    i = args.index("--picture")
    picture = args[i + 1]
    del args[i:i + 2]
demo, vorlund, frames, work, case = args[:5]
os.makedirs(work, exist_ok=True)
extra = args[5:]
if case != "notty" and pyte is None:
    print("pyte is missing (Debian: python3-pyte): skipped")
    sys.exit(77)
if case != "notty" and shutil.which("tmux") is None:
    print("tmux is missing: skipped")
    sys.exit(77)
COLS, ROWS = 120, 40
socket = f"vorlund-terminal-{os.getpid()}"


def tmux(*a, check=True):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", *a], check=check,
                          capture_output=True, text=True).stdout


CUBE = [0, 95, 135, 175, 215, 255]


def xterm(pen):
    if pen >= 232:
        v = 8 + 10 * (pen - 232)
        return (v, v, v)
    n = pen - 16
    return (CUBE[n // 36], CUBE[n // 6 % 6], CUBE[n % 6])


ANSI = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205),
        (0, 205, 205), (229, 229, 229), (127, 127, 127), (255, 0, 0), (0, 255, 0),
        (255, 255, 0), (92, 92, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def linear(c):
    c /= 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def oklab_of_linear(r, g, b):
    l = (0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b) ** (1 / 3)
    m = (0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b) ** (1 / 3)
    s = (0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b) ** (1 / 3)
    return (0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s)


def mix(a, b):
    """Two pixels seen together, in Oklab: their mean in linear light."""
    return oklab_of_linear(*[(linear(x) + linear(y)) / 2 for x, y in zip(a, b)])


def oklab_distance(p, q):
    return sum((x - y) ** 2 for x, y in zip(p, q)) ** 0.5


# How far the mix of a cell's two pens may be from the mix of its two pixels
# (Oklab units). Sixteen pens leave a dark grey no nearer than black.
MIX_TOLERANCE = {"256": 0.05, "16": 0.22}


def at_depth(rgb, depth):
    """What the terminal should show for a frame colour in truecolor, as pyte names colours."""
    return "%02x%02x%02x" % rgb


def shown_rgbs(colour):
    """The colours a pen as pyte names it may show: a 16-colour name stands for
    the dim and the bright pen alike."""
    if isinstance(colour, str) and len(colour) == 6:
        return [tuple(bytes.fromhex(colour))]
    if colour in PYTE16:
        i = PYTE16.index(colour)
        return [ANSI[i], ANSI[i + 8]]
    return [(0, 0, 0)]


PYTE16 = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]


def capture():
    text = tmux("capture-pane", "-t", "t", "-e", "-N", "-p")
    screen = pyte.Screen(COLS, ROWS)
    stream = pyte.Stream(screen)
    for y, line in enumerate(text.split("\n")[:ROWS]):
        stream.feed("\x1b[%dH" % (y + 1) + line + "\x1b[0m")
    return screen


def halves(cell):
    if cell.data == "\u2580":
        return cell.fg, cell.bg
    if cell.data == "\u2584":
        return cell.bg, cell.fg
    if cell.data == "\u2588":
        return cell.fg, cell.fg
    if cell.data == " ":
        return cell.bg, cell.bg
    return None


def painted_rect(screen):
    xs, ys = [], []
    for y in range(ROWS):
        for x in range(COLS):
            c = screen.buffer[y][x]
            if c.data != " " or c.bg != "default":
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def fit(cols, rows):
    """Where the picture goes: 4:3 in cells twice as high as wide, centred."""
    w, h = cols, (cols * 3 + 4) // 8
    if h > rows:
        h, w = rows, min(cols, (rows * 8 + 1) // 3)
    return (cols - w) // 2, (rows - h) // 2, w, h


def bounds(source, parts):
    b = [i * source // parts for i in range(parts + 1)]
    for i in range(parts):
        b[i] = min(b[i], source - 1)
        b[i + 1] = max(b[i + 1], b[i] + 1)
    return b


def wait_for(predicate, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        result = predicate()
        if result:
            return result
        time.sleep(0.1)
    return predicate()


def start(command):
    tmux("new-session", "-d", "-s", "t", "-x", str(COLS), "-y", str(ROWS), command)
    tmux("set-option", "-t", "t", "remain-on-exit", "on")


def pane_dead():
    return tmux("display-message", "-t", "t", "-p", "#{pane_dead} #{pane_dead_status}").split()


def write_picture(screen, path):
    """The capture as a picture, two pixels a cell, for looking at."""
    def rgb(c, bright):
        # pyte marks a bright foreground (90-97) as bold, not as its own colour.
        options = shown_rgbs(c)
        return bytes(options[-1] if bright else options[0])
    out = bytearray()
    for y in range(ROWS):
        for half in (0, 1):
            for x in range(COLS):
                cell = screen.buffer[y][x]
                h = halves(cell)
                is_fg = h is not None and h[half] == cell.fg and cell.data != " "
                out += rgb(h[half], cell.bold and is_fg) if h else b"\x80\x80\x80"
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (COLS, 2 * ROWS) + bytes(out))


CREDIT = b"Coded by Pilvo / Vorlund 1997\r\n"
PASSTHROUGH = ("vorlund: tmux passes no pixel graphics through (its allow-passthrough option is "
               "off): drawn in half blocks; 'set -g allow-passthrough on' in tmux turns it on\n")
NO_DISPLAY = "vorlund: no display found (DISPLAY and WAYLAND_DISPLAY unset or unreachable)"
failures = []
stty_before = os.path.join(work, "stty.before")
stty_after = os.path.join(work, "stty.after")
status = os.path.join(work, "status")
out = os.path.join(work, "out")
err = os.path.join(work, "err")
for p in (stty_before, stty_after, status, out, err):
    if os.path.exists(p):
        os.remove(p)
frame = os.path.join(frames, "frame-000001.png")
no_display = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
run_vorlund = (f"stty -g > {stty_before}; {no_display} {vorlund} {{}} > {out} 2> {err}; "
               f"echo $? > {status}; stty -g > {stty_after}")


def ended(want_code, credit=True):
    """The run has ended with `want_code`, the terminal is as it was."""
    # Generous: a sanitizer build on a busy machine is slow to start and end.
    wait_for(lambda: os.path.exists(stty_after) and os.path.getsize(stty_after) > 0, 30)
    code = open(status).read().strip() if os.path.exists(status) else "none"
    print(f"exit code {code}")
    if code != want_code:
        failures.append(f"exit code {code}, not {want_code}")
    if not os.path.exists(stty_after) or open(stty_before).read() != open(stty_after).read():
        failures.append("stty -g differs after the run")
    if os.path.exists(out) and open(out, "rb").read() != (CREDIT if credit else b""):
        failures.append(f"standard output is {open(out, 'rb').read()!r}")
    # tmux may still be reading the last of the output (leaving the picture's
    # screen) when the shell has moved on: the picture must go, soon.
    def picture_gone():
        after = tmux("capture-pane", "-t", "t", "-p")
        return "\u2580" not in after and "\u2584" not in after
    if not wait_for(picture_gone, 10):
        failures.append("the picture is still on the screen after the end")


def full_picture(cols=107, rows=40):
    return wait_for(lambda: (lambda r: r if r and r[2:] == (cols, rows) else None)(
        painted_rect(capture())))


try:
    if case == "colors":
        mode, depth = (extra + ["half", "truecolor"])[:2]
        start(f"stty -g > {stty_before}; {demo} {frames} --frames 1 --mode {mode} --colors {depth}; "
              f"echo $? > {status}; stty -g > {stty_after}")
        wait_for(lambda: painted_rect(capture()))
        time.sleep(0.3)
        screen = capture()
        rect = fit(COLS, ROWS)
        if picture:
            write_picture(screen, picture)
        width, height, rows, palette = read_png(frame)
        x0, y0, w, h = rect
        xs, ys = bounds(width, w), bounds(height, 2 * h if mode == "half" else h)
        checked = flat = 0
        parts = 2 if mode == "half" else 1
        for cy in range(0, h, 3):
            for cx in range(0, w, 5):
                got = halves(screen.buffer[y0 + cy][x0 + cx])
                if got is None:
                    failures.append(f"cell {cx},{cy}: not a block")
                    continue
                wanted = []
                for half in range(parts):
                    band = 2 * cy + half if mode == "half" else cy
                    box = [palette[rows[y][x]] for y in range(ys[band], ys[band + 1])
                           for x in range(xs[cx], xs[cx + 1])]
                    want = max(set(box), key=box.count)
                    if box.count(want) * 2 > len(box):
                        wanted.append(want)
                if len(wanted) != parts:
                    continue
                checked += 1
                flat += wanted[0] == wanted[-1]
                if depth == "truecolor":
                    for half in range(parts):
                        if got[half] != at_depth(wanted[half], depth):
                            failures.append(f"cell {cx},{cy} half {half}: {got[half]} != "
                                            f"{at_depth(wanted[half], depth)}")
                else:
                    target = mix(wanted[0], wanted[-1])
                    shown = got if mode == "half" else (got[0], got[0])
                    off = min(oklab_distance(mix(a, b), target)
                              for a in shown_rgbs(shown[0]) for b in shown_rgbs(shown[1]))
                    if off > MIX_TOLERANCE[depth]:
                        failures.append(f"cell {cx},{cy}: {shown} is {off:.3f} from "
                                        f"{wanted} seen together")
        print(f"{mode} {depth}: picture {w}x{h} at {x0},{y0}; {checked} cells checked "
              f"({flat} flat), {len(failures)} wrong")
        if checked < 100:
            failures.append(f"only {checked} halves checked")
        if (w, h) != (107, 40):
            failures.append(f"picture is {w}x{h}, not 107x40")
        tmux("send-keys", "-t", "t", "Escape")
        ended("0")
    elif case == "default":
        start(run_vorlund.format(""))
        if not full_picture():
            failures.append(f"no picture at 107x40: {painted_rect(capture())}")
        if picture:
            write_picture(capture(), picture)
        time.sleep(0.5)
        tmux("send-keys", "-t", "t", "Escape")
        ended("0")
        note = open(err).read() if os.path.exists(err) else ""
        print(f"standard error: {note!r}")
        # tmux here lets no passthrough through: one more line says how to.
        if note != (NO_DISPLAY + ": flying in this terminal (as with --terminal)\n" + PASSTHROUGH):
            failures.append(f"standard error is {note!r}")
    elif case == "resize":
        start(run_vorlund.format("--terminal"))
        if not full_picture():
            failures.append("no picture at 107x40")
        tmux("resize-window", "-t", "t", "-x", "80", "-y", "25")
        COLS, ROWS = 80, 25
        r = full_picture(67, 25)
        print(f"resized to 80x25: picture {painted_rect(capture())}")
        if not r:
            failures.append(f"not redrawn at 80x25: {painted_rect(capture())}")
        tmux("send-keys", "-t", "t", "Escape")
        ended("0")
    elif case == "pause":
        # The player's keys in a terminal: Ctrl+F8 pauses, an Esc typed
        # meanwhile is kept, and ends the flight once Ctrl+F8 resumes it.
        start(run_vorlund.format("--terminal"))
        if not full_picture():
            failures.append("no picture")
        tmux("send-keys", "-t", "t", "C-F8")
        time.sleep(0.5)
        held = capture().display
        time.sleep(0.5)
        if capture().display != held:
            failures.append("the picture moves while paused")
        if not wait_for(lambda: "Paused" in tmux("capture-pane", "-t", "t", "-p"), 3):
            failures.append("no pause label on the picture")
        tmux("send-keys", "-t", "t", "Escape")
        time.sleep(0.5)
        if os.path.exists(status) and os.path.getsize(status) > 0:
            failures.append("Esc ended the flight during the pause")
        tmux("send-keys", "-t", "t", "C-F8")
        ended("0")
    elif case == "term":
        start(run_vorlund.format("--terminal"))
        if not full_picture():
            failures.append("no picture")
        pid = tmux("list-panes", "-t", "t", "-F", "#{pane_pid}").strip()
        subprocess.run(["pkill", "-TERM", "-P", pid, "-x", "vorlund"], check=False)
        ended("143", credit=False)
    elif case == "suspend":
        start("bash --norc --noprofile -i")
        tmux("send-keys", "-t", "t", f"bash -c '{run_vorlund.format('--terminal')}'", "Enter")
        if not full_picture():
            failures.append("no picture")
        tmux("send-keys", "-t", "t", "C-z")
        stopped = wait_for(lambda: "Stopped" in tmux("capture-pane", "-t", "t", "-p"))
        print("stopped" if stopped else "not stopped")
        if not stopped:
            failures.append("Ctrl+Z did not stop vorlund with the shell's screen back")
        time.sleep(0.5)
        tmux("send-keys", "-t", "t", "fg", "Enter")
        if not full_picture():
            failures.append("fg did not draw the picture again")
        else:
            print("resumed with the picture")
        # The flight goes on after the resume: the picture changes.
        first = capture().display
        if not wait_for(lambda: capture().display != first, 3):
            failures.append("the picture does not move after fg")
        tmux("send-keys", "-t", "t", "Escape")
        ended("0")
    elif case == "tmux":
        # As over ssh from inside tmux: no TMUX; tmux names itself (XTVERSION).
        start(run_vorlund.format("--terminal").replace(no_display, no_display + " -u TMUX"))
        if not full_picture():
            failures.append("no picture")
        sent = os.path.join(work, "sent")
        tmux("pipe-pane", "-t", "t", "-O", f"cat > {sent}")
        time.sleep(0.5)
        help_line = "Show or hide this help"
        tmux("send-keys", "-t", "t", "F1")
        shown = wait_for(lambda: help_line in tmux("capture-pane", "-t", "t", "-p"), 3)
        time.sleep(0.5)  # read, as a person would, before closing it
        tmux("send-keys", "-t", "t", "F1")
        gone = wait_for(lambda: help_line not in tmux("capture-pane", "-t", "t", "-p"), 3)
        tmux("pipe-pane", "-t", "t")
        data = open(sent, "rb").read() if os.path.exists(sent) else b""
        version = subprocess.run(["tmux", "-V"], capture_output=True, text=True).stdout.strip()
        print(f"{version}: {len(data)} bytes sent, help shown {bool(shown)}, gone {bool(gone)}")
        if len(data) < 10000:
            failures.append(f"only {len(data)} bytes seen by pipe-pane")
        if b"\x1b[?2026h" in data and version == "tmux 3.3a":
            failures.append("synchronized output sent to tmux 3.3a")
        if not shown:
            failures.append("F1 shows no help")
        if not gone:
            failures.append("the help stays after F1 again")
        tmux("send-keys", "-t", "t", "Escape")
        ended("0")
        note = open(err).read() if os.path.exists(err) else ""
        if note != PASSTHROUGH:
            failures.append(f"standard error is {note!r}, not the note on passthrough")
    elif case == "notty":
        # A new session has no controlling terminal; standard input is /dev/null.
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        for option, want in ((None, "--headless --frames N"), ("--terminal", "/dev/tty")):
            run = subprocess.run([vorlund] + ([option] if option else []), env=env,
                                 stdin=subprocess.DEVNULL, capture_output=True,
                                 start_new_session=True, timeout=30)
            text = run.stderr.decode()
            print(f"{option or 'no option'}: exit {run.returncode}, {text!r}")
            if run.returncode != 4 or run.stdout or text.count("\n") != 1 or want not in text:
                failures.append(f"{option}: exit {run.returncode}, stdout {run.stdout!r}, "
                                f"stderr {text!r}")
            if option is None and "--terminal" not in text:
                failures.append("the line does not name --terminal")
    else:
        print(f"unknown case {case}")
        sys.exit(2)
finally:
    if case != "notty":
        if failures:
            print("--- the pane at the end:")
            print(tmux("capture-pane", "-t", "t", "-p", check=False).rstrip())
        tmux("kill-server", check=False)

for f in failures[:10]:
    print("FAIL", f)
sys.exit(1 if failures else 0)
