#!/usr/bin/python3
"""The changed-cells stream against a terminal emulator (pyte): a few hundred
frames sent as diffs must leave the same screen as a full redraw of the last
frame, cell for cell (symbol, foreground, background).

usage: stream_test.py DEMO FRAMES_DIR WORK_DIR
Exits 77 when pyte is missing."""
import os
import subprocess
import sys

try:
    import pyte
except ImportError:
    print("pyte is missing (Debian: python3-pyte): skipped")
    sys.exit(77)

demo, frames, work = sys.argv[1:4]

# (mode, colours, size, frames): the default first, over the most frames.
CASES = [
    ("half", "truecolor", (120, 40), 300),
    ("half", "256", (80, 25), 150),
    ("half", "16", (200, 60), 60),
    ("block", "truecolor", (120, 40), 100),
    ("quadrant", "truecolor", (90, 30), 60),
    ("sextant", "256", (64, 36), 60),
]


def screen_of(data, cols, rows):
    screen = pyte.Screen(cols, rows)
    stream = pyte.ByteStream(screen)
    stream.feed(data)
    return screen


def cells(screen):
    out = []
    for y in range(screen.lines):
        row = screen.buffer[y]
        for x in range(screen.columns):
            c = row[x]
            out.append((x, y, c.data, c.fg, c.bg, c.reverse))
    return out


def looks(cell):
    """What a cell shows: the colour of its top and bottom halves for the
    half-block family, else the symbol and its colours."""
    x, y, data, fg, bg, _ = cell
    if data == " ":
        return ("halves", bg, bg)
    if data == "\u2588":
        return ("halves", fg, fg)
    if data == "\u2580":
        return ("halves", fg, bg)
    if data == "\u2584":
        return ("halves", bg, fg)
    return (data, fg, bg)


failures = 0
for mode, colours, (cols, rows), count in CASES:
    stream_path = os.path.join(work, f"{mode}-{colours}.stream")
    full_path = os.path.join(work, f"{mode}-{colours}.full")
    subprocess.run([demo, frames, "--mode", mode, "--colors", colours, "--frames", str(count),
                    "--size", f"{cols}x{rows}", "--stream", stream_path, "--full", full_path],
                   check=True)
    with open(stream_path, "rb") as f:
        streamed = f.read()
    with open(full_path, "rb") as f:
        full = f.read()
    a = cells(screen_of(streamed, cols, rows))
    b = cells(screen_of(full, cols, rows))
    diffs = [(p, q) for p, q in zip(a, b) if looks(p) != looks(q)]
    painted = sum(1 for q in b if q[2] != " " or q[4] != "default")
    label = f"{mode} {colours} {cols}x{rows}, {count} frames, {len(streamed)} bytes"
    if diffs or painted < cols * rows // 2:
        failures += 1
        print(f"FAIL {label}: {len(diffs)} cells differ, {painted} painted; first: {diffs[:3]}")
    else:
        print(f"ok   {label}: {len(b)} cells equal, {painted} painted")
sys.exit(1 if failures else 0)
