#!/usr/bin/python3
"""The terminal front end on a pty, against a test terminal that answers
DECRQM for mode 2026, the device attributes (DA1) and cursor position reports
(CPR) as it reads them, optionally behind a slow link: a 2 MB buffer that
drains at a fixed rate, as an SSH channel over a slow uplink does.

  cap               --terminal-fps 10: about 10 frames a second, no more.
  sync              vorlund --terminal at full speed: every one of 300 frames
                    arrives whole between a 2026 begin and end; Esc ends it
                    with exit 0 and the credit line.
  slow RATE         the same behind the link at RATE bit/s: Esc typed at a
                    random moment, the credit line reaches the screen within
                    0.5 s plus one frame's transfer time.
  memory RATE SECS  the same over SECS seconds: the process's memory (RSS)
                    stays within 2 MB of what it was after the start.
  replay RATE       the demo behind the link: what arrived, replayed by pyte,
                    equals a full redraw of what the demo believes the terminal
                    shows once its last frame is answered.
  silent            a terminal that answers nothing and calls itself
                    xterm-256color: the flight in half blocks at 256 colours,
                    with no synchronized update, and Esc ends it; with
                    COLORTERM=truecolor, at truecolor.

usage: link_test.py VORLUND DEMO FRAMES_DIR WORK_DIR CASE [ARGS]
Exits 77 when pyte is missing (replay only)."""
import fcntl
import os
import pty
import random
import re
import select
import signal
import struct
import sys
import termios
import time

vorlund, demo, frames, work, case = sys.argv[1:6]
extra = sys.argv[6:]
os.makedirs(work, exist_ok=True)
COLS, ROWS = 120, 40
BUFFER = 2 * 1024 * 1024
CREDIT = b"Coded by Pilvo"

BEGIN = b"\x1b[?2026h"
END = b"\x1b[?2026l"
DA1 = b"\x1b[c"
QUERIES = [  # what the test terminal answers, in the order it reads them
    (b"\x1b[?2026$p", b"\x1b[?2026;2$y"),
    (DA1, b"\x1b[?62;22c"),
    (b"\x1b[6n", b"\x1b[1;1R"),
]
QUERY = re.compile(b"|".join(re.escape(q) for q, _ in QUERIES))


def spawn(argv, terminal=None):
    pid, master = pty.fork()
    if pid == 0:
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "STY", "SDL_VIDEODRIVER",
                            "COLORTERM", "TERM_PROGRAM", "KITTY_WINDOW_ID", "VTE_VERSION")}
        env.update(terminal or {"TERM": "xterm-256color", "COLORTERM": "truecolor"})
        try:
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    os.kill(pid, signal.SIGWINCH)
    os.set_blocking(master, False)
    return pid, master


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Link:
    """The pty's master read into a bounded buffer that the far terminal
    drains at `rate` bit/s (None: at once); the far terminal answers queries
    as it reaches them and keeps everything it was sent."""

    def __init__(self, master, rate, screen=None, answer=True):
        self.master = master
        self.answer = answer
        self.rate = rate
        self.buffer = bytearray()
        self.arrived = bytearray()
        self.scanned = 0
        self.credit_at = None
        self.answers = 0
        self.screen = screen
        self.last = time.monotonic()
        self.closed = False
        self.exited_at = None
        self.most = 0  # the most bytes ever on their way

    def step(self, timeout=0.005):
        readable = [] if self.closed or len(self.buffer) >= BUFFER else [self.master]
        r, _, _ = select.select(readable, [], [], timeout)
        if r:
            try:
                data = os.read(self.master, min(65536, BUFFER - len(self.buffer)))
                if not data:
                    self.closed = True
                self.buffer += data
                self.most = max(self.most, len(self.buffer))
            except BlockingIOError:
                pass
            except OSError:
                self.closed = True
        now = time.monotonic()
        budget = len(self.buffer) if self.rate is None else int((now - self.last) * self.rate / 8)
        if budget > 0 or self.rate is None:
            self.last = now
        if budget > 0:
            self.deliver(bytes(self.buffer[:budget]), now)
            del self.buffer[:budget]

    def deliver(self, data, now):
        start = max(0, len(self.arrived) - 16)
        self.arrived += data
        if self.screen is not None:
            # Up to the sequences that give the screen back, which pyte does not keep apart.
            leave = self.arrived.find(b"\x1b[<u", self.arrived.find(BEGIN) + 1)
            if leave < 0:
                self.screen.feed(data)
            elif leave > start:
                self.screen.feed(bytes(self.arrived[len(self.arrived) - len(data):leave]))
                self.screen = None
        if self.credit_at is None and CREDIT in self.arrived[max(0, start - 16):]:
            self.credit_at = now
        for m in QUERY.finditer(self.arrived, max(start, self.scanned)) if self.answer else []:
            for q, answer in QUERIES:
                if m.group() == q:
                    self.answers += 1
                    try:
                        os.write(self.master, answer)
                    except OSError:
                        pass
            self.scanned = m.end()

    def drained(self):
        return not self.buffer

    def key(self, data):
        os.write(self.master, data)


def run_until(link, pid, predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        link.step()
        if predicate():
            return True
    return predicate()


def wait_exit(link, pid, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        link.step()
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            link.exited_at = time.monotonic()
            # What is still on its way reaches the terminal.
            while not link.drained() or not link.closed:
                link.step()
                if time.monotonic() > end:
                    break
            return os.waitstatus_to_exitcode(status)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    return None


def frames_of(stream):
    """The frames in what arrived: (whole, broken). A frame is whole when it
    lies between a begin and an end, and nothing but the question after it
    lies between one frame's end and the next one's begin."""
    first = stream.find(BEGIN)
    if first < 0:
        return [], ["no synchronized update at all"]
    whole, broken = [], []
    pos = first
    while True:
        begin = stream.find(BEGIN, pos)
        if begin < 0:
            break
        gap = stream[pos:begin]
        if pos != first and gap != DA1:
            broken.append(f"between frames: {gap[:40]!r}")
        end = stream.find(END, begin)
        if end < 0:
            broken.append("a frame with no end")
            break
        body = stream[begin + len(BEGIN):end]
        if BEGIN in body:
            broken.append("a begin inside a frame")
        whole.append(len(body))
        pos = end + len(END)
    return whole, broken


failures = []
if case == "sync":
    pid, master = spawn([vorlund, "--terminal"])
    link = Link(master, None)
    ok = run_until(link, pid, lambda: link.arrived.count(BEGIN) >= 301, 60)
    link.key(b"\x1b")
    code = wait_exit(link, pid, 30)
    whole, broken = frames_of(bytes(link.arrived))
    print(f"{len(whole)} frames whole, {len(broken)} broken, {link.answers} answers, exit {code}")
    if not ok or len(whole) < 300:
        failures.append(f"only {len(whole)} frames arrived")
    failures += broken[:5]
    if code != 0:
        failures.append(f"exit code {code}")
    if link.credit_at is None:
        failures.append("no credit line")
elif case == "cap":
    # --terminal-fps 10 on a terminal that could take all 70.
    pid, master = spawn([vorlund, "--terminal", "--terminal-fps", "10"])
    link = Link(master, None)
    run_until(link, pid, lambda: link.arrived.count(BEGIN) >= 2, 20)
    begun = link.arrived.count(BEGIN)
    run_until(link, pid, lambda: False, 3.0)
    rate = (link.arrived.count(BEGIN) - begun) / 3.0
    link.key(b"\x1b")
    code = wait_exit(link, pid, 30)
    print(f"--terminal-fps 10: {rate:.1f} frames a second; exit {code}")
    if not 9.0 <= rate <= 10.5:
        failures.append(f"{rate:.1f} frames a second under a cap of 10")
    if code != 0:
        failures.append(f"exit code {code}")
elif case in ("slow", "memory"):
    rate = int(extra[0])
    seconds = float(extra[1]) if case == "memory" else random.uniform(2.0, 5.0)
    pid, master = spawn([vorlund, "--terminal"])
    link = Link(master, rate)
    run_until(link, pid, lambda: link.arrived.count(BEGIN) >= 1, 20)
    run_until(link, pid, lambda: False, 1.0)
    start_rss = rss_kib(pid)
    peak = start_rss
    begun = link.arrived.count(BEGIN)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        link.step()
        r = rss_kib(pid)
        if r is not None and r > peak:
            peak = r
    pressed = time.monotonic()
    rate_reached = (link.arrived.count(BEGIN) - begun) / seconds
    queued = len(link.buffer)
    link.key(b"\x1b")
    code = wait_exit(link, pid, 60)
    whole, broken = frames_of(bytes(link.arrived))
    largest = max(whole) if whole else 0
    bound = 0.5 + largest * 8 / rate
    took = None if link.credit_at is None else link.credit_at - pressed
    sent = len(link.arrived)
    print(f"{rate} bit/s, Esc after {seconds:.1f} s: {len(whole)} frames "
          f"({rate_reached:.1f} a second), largest {largest} bytes; "
          f"credit line after {took if took is None else round(took, 2)} s (bound {bound:.2f}); "
          f"{queued} bytes on their way at Esc, {link.most} at most; RSS {start_rss} KiB at the start, peak {peak} KiB; exit {code} after "
          f"{link.exited_at - pressed if link.exited_at else 0:.2f} s; {sent} bytes")
    if took is None or took > bound:
        failures.append(f"credit line after {took} s, bound {bound:.2f} s")
    if code != 0:
        failures.append(f"exit code {code}")
    failures += broken[:5]
    # At most one frame on its way: never more than the largest frame queued
    # (and the few bytes of the question after it).
    if link.most > largest + 64:
        failures.append(f"{link.most} bytes on their way at once, more than one frame ({largest})")
    if case == "memory" and (start_rss is None or peak - start_rss > 2048):
        failures.append(f"memory grew from {start_rss} KiB to {peak} KiB")
elif case == "replay":
    try:
        import pyte
    except ImportError:
        print("pyte is missing (Debian: python3-pyte): skipped")
        sys.exit(77)
    rate = int(extra[0])
    believed = os.path.join(work, f"believed-{rate}")
    if os.path.exists(believed):
        os.remove(believed)
    screen = pyte.Screen(COLS, ROWS)
    stream = pyte.ByteStream(screen)
    pid, master = spawn([demo, frames, "--mode", "half", "--colors", "truecolor",
                         "--believed", believed])
    link = Link(master, rate, stream)
    run_until(link, pid, lambda: False, random.uniform(2.0, 4.0))
    link.key(b"q")
    code = wait_exit(link, pid, 60)
    full = pyte.Screen(COLS, ROWS)
    with open(believed, "rb") as f:
        pyte.ByteStream(full).feed(f.read())

    def looks(c):
        if c.data == " ":
            return (c.bg, c.bg)
        if c.data == "\u2588":
            return (c.fg, c.fg)
        if c.data == "\u2580":
            return (c.fg, c.bg)
        if c.data == "\u2584":
            return (c.bg, c.fg)
        return (c.data, c.fg, c.bg)

    diffs = [(x, y) for y in range(ROWS) for x in range(COLS)
             if looks(screen.buffer[y][x]) != looks(full.buffer[y][x])]
    whole, broken = frames_of(bytes(link.arrived))
    print(f"{rate} bit/s: {len(whole)} frames arrived, {len(diffs)} cells differ from a full "
          f"redraw of the last frame; exit {code}")
    if diffs:
        failures.append(f"{len(diffs)} cells differ, first {diffs[:5]}")
    if len(whole) < 2:
        failures.append("fewer than two frames arrived")
    if code != 0:
        failures.append(f"exit code {code}")
elif case == "silent":
    for terminal, colours in (({"TERM": "xterm-256color"}, b"38;5;"),
                              ({"TERM": "xterm-256color", "COLORTERM": "truecolor"}, b"38;2;")):
        pid, master = spawn([vorlund, "--terminal"], terminal)
        link = Link(master, None, answer=False)
        run_until(link, pid, lambda: False, 2.0)
        link.key(b"\x1b")
        code = wait_exit(link, pid, 30)
        shown = bytes(link.arrived)
        other = b"38;2;" if colours == b"38;5;" else b"38;5;"
        print(f"{terminal}: {len(shown)} bytes, {shown.count(colours)} colours {colours!r}, "
              f"{shown.count(other)} {other!r}, {shown.count(BEGIN)} synchronized updates, "
              f"exit {code}")
        if shown.count(colours) < 1000 or shown.count(other) > 0:
            failures.append(f"{terminal}: not drawn in {colours!r} colours")
        if "\u2580".encode() not in shown and "\u2584".encode() not in shown:
            failures.append(f"{terminal}: no half blocks")
        if BEGIN in shown:
            failures.append(f"{terminal}: synchronized output to a terminal that never said it has it")
        if code != 0 or link.credit_at is None:
            failures.append(f"{terminal}: exit {code}, credit line {link.credit_at is not None}")
else:
    print(f"unknown case {case}")
    sys.exit(2)

for f in failures[:10]:
    print("FAIL", f)
sys.exit(1 if failures else 0)
