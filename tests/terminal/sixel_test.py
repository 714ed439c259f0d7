#!/usr/bin/python3
"""Sixel images in a real terminal that draws them: xterm as a VT340 under
Xvfb, screenshots taken with ImageMagick.

  1. The demo shows one captured frame as sixels; the screenshot's pixels
     over the image equal the frame's, scaled nearest-neighbour to the
     image's size, in the colours sixel registers hold (percent steps).
  2. vorlund --terminal with the mode left to detection: the terminal's
     reply to the device-attributes query lists sixels, so the flight is
     drawn as sixels (the picture area is painted), and --frames ends it
     with exit 0 and the credit line on standard output.
  3. The same inside tmux in that xterm: with allow-passthrough on, the
     passthrough query is answered from outside, and the flight is drawn as
     sixels through tmux; with it off, in half blocks, with one note naming
     the option.

usage: sixel_test.py DEMO VORLUND FRAMES_DIR WORK_DIR
Exits 77 when Xvfb, xterm or ImageMagick is missing."""
import os
import re
import shutil
import subprocess
import sys
import time

from frames import read_png

for tool in ("Xvfb", "xterm", "import", "convert", "tmux"):
    if shutil.which(tool) is None:
        print(f"{tool} is missing: skipped")
        sys.exit(77)

demo, vorlund, frames, work = sys.argv[1:5]
os.makedirs(work, exist_ok=True)
one = os.path.join(work, "one")
os.makedirs(one, exist_ok=True)
# A frame with the logo and the landscape in many colours.
shutil.copyfile(os.path.join(frames, "frame-000120.png"), os.path.join(one, "frame-000001.png"))
SCREEN_W, SCREEN_H = 1024, 768
CREDIT = b"Coded by Pilvo / Vorlund 1997\r\n"

failures = []
xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
                         "-nolisten", "tcp"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
display = ":" + xvfb.stdout.readline().decode().strip()
env = dict(os.environ, DISPLAY=display)
env.pop("WAYLAND_DISPLAY", None)


def xterm(command):
    # No window manager: the window is at 0,0, with no border and no inner margin.
    return subprocess.Popen(["xterm", "-ti", "vt340", "-geometry", "100x32+0+0", "-bw", "0", "-b",
                             "0", "+sb", "-fa", "Monospace", "-fs", "10", "-e", "sh", "-c", command],
                            env=env)


def screenshot(name):
    path = os.path.join(work, name)
    subprocess.run(["import", "-display", display, "-window", "root", path], check=True)
    rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    return rgb


def pixel(rgb, x, y):
    i = 3 * (y * SCREEN_W + x)
    return tuple(rgb[i:i + 3])


def register(v):
    """What an 8-bit colour becomes as a sixel register (0-100) read back."""
    return ((v * 100 + 127) // 255 * 255 + 50) // 100


try:
    stats = os.path.join(work, "demo.err")
    term = xterm(f"{demo} {one} --frames 1 --mode sixel --seconds 3 2>{stats}")
    time.sleep(2)
    shot = screenshot("sixel-demo.png")
    term.wait(timeout=20)
    text = open(stats).read()
    m = re.search(r"sixel image (\d+)x(\d+) at cell (\d+),(\d+), cells of (\d+)x(\d+) pixels", text)
    if not m:
        failures.append(f"no image figures from the demo: {text!r}")
    else:
        w, h, col, row, cw, ch = map(int, m.groups())
        x0, y0 = col * cw, row * ch
        print(f"image {w}x{h} at {x0},{y0} (cells of {cw}x{ch})")
        if cw == 0 or abs(w * 3 - h * 4) > 4 or w < 320:
            failures.append(f"image {w}x{h} with cells {cw}x{ch}: not 4:3 in the terminal's pixels")
        width, height, rows, palette = read_png(os.path.join(one, "frame-000001.png"))
        checked = wrong = 0
        for y in range(0, h, 3):
            for x in range(0, w, 3):
                src = palette[rows[y * height // h][x * width // w]]
                want = tuple(register(v) for v in src)
                got = pixel(shot, x0 + x, y0 + y)
                checked += 1
                if max(abs(a - b) for a, b in zip(got, want)) > 1:
                    wrong += 1
                    if wrong <= 5:
                        failures.append(f"pixel {x},{y}: {got} != {want}")
        print(f"{checked} pixels checked, {wrong} wrong")
        if checked < 10000:
            failures.append(f"only {checked} pixels checked")

    out = os.path.join(work, "out")
    status = os.path.join(work, "status")
    for path in (out, status):
        if os.path.exists(path):
            os.remove(path)
    term = xterm(f"{vorlund} --terminal --frames 210 >{out} 2>{work}/err; echo $? >{status}")
    time.sleep(1.5)
    shot = screenshot("sixel-vorlund.png")
    term.wait(timeout=30)
    code = open(status).read().strip() if os.path.exists(status) else "none"
    print(f"vorlund --terminal in xterm: exit code {code}")
    if code != "0":
        failures.append(f"exit code {code}, not 0: {open(os.path.join(work, 'err')).read()!r}")
    if open(out, "rb").read() != CREDIT:
        failures.append("standard output is not exactly the credit line")
    # Xterm's background is white: the picture (black sky, the landscape)
    # covers the middle of the window, and as sixels its colours change
    # within cells, not only where one cell meets the next (symbols).
    samples = [pixel(shot, x, y) for y in range(60, 500, 10) for x in range(100, 650, 10)]
    painted = sum(1 for p in samples if p != (255, 255, 255))
    cell_w = cw if m else 8
    inside = sum(1 for y in range(260, 520, 10) for x in range(60, 700)
                 if x % cell_w != cell_w - 1 and pixel(shot, x, y) != pixel(shot, x + 1, y))
    print(f"picture area: {painted} of {len(samples)} samples painted, {inside} changes within cells")
    if painted * 10 < len(samples) * 9:
        failures.append("the flight was not drawn in the picture area")
    if inside < 400:
        failures.append(f"only {inside} colour changes within cells: not drawn as sixels")

    def within_cells(shot):
        return sum(1 for y in range(260, 520, 10) for x in range(60, 700)
                   if x % cell_w != cell_w - 1 and pixel(shot, x, y) != pixel(shot, x + 1, y))

    for passthrough in ("on", "off"):
        socket = f"vorlund-sixel-{os.getpid()}-{passthrough}"
        note = os.path.join(work, f"tmux-{passthrough}.err")
        tmux = f"tmux -L {socket} -f /dev/null"
        term = xterm(f"{tmux} new-session '{tmux} set -g allow-passthrough {passthrough}; "
                     f"{tmux} set -g status off; sleep 1; "
                     f"env -u DISPLAY {vorlund} --terminal 2>{note}; sleep 1'")

        def look():
            shot = screenshot(f"sixel-tmux-{passthrough}.png")
            pane = subprocess.run(tmux.split() + ["capture-pane", "-p"], capture_output=True,
                                  text=True).stdout
            blocks = sum(pane.count(c) for c in "\u2580\u2584\u2588")
            return shot, blocks, within_cells(shot)

        # Looked at until the flight shows as it should, for a busy machine.
        time.sleep(2)
        for _ in range(16):
            shot, blocks, changes = look()
            if (changes >= 400 and blocks <= 100) if passthrough == "on" else blocks >= 1000:
                break
            time.sleep(0.5)
        subprocess.run(tmux.split() + ["send-keys", "Escape"], capture_output=True)
        term.wait(timeout=30)
        subprocess.run(tmux.split() + ["kill-server"], capture_output=True)
        text = open(note).read() if os.path.exists(note) else ""
        print(f"tmux, allow-passthrough {passthrough}: {changes} changes within cells, "
              f"{blocks} block cells in the pane; standard error {text!r}")
        if passthrough == "on" and (changes < 400 or blocks > 100):
            failures.append(f"passthrough on: {changes} changes within cells, {blocks} blocks")
        if passthrough == "off":
            if blocks < 1000:
                failures.append(f"passthrough off: only {blocks} block cells, not half blocks")
            if text.count("\n") != 1 or "allow-passthrough on" not in text:
                failures.append(f"passthrough off: the note is {text!r}")
finally:
    xvfb.terminate()

for f in failures[:10]:
    print("FAIL", f)
sys.exit(1 if failures else 0)
