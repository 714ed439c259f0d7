#!/usr/bin/env bash
# Frames a second that the terminal front end reaches over a slow link, and
# how soon the credit line arrives after Esc: vorlund --terminal on a pty,
# behind a 2 MB buffer that drains at 1 Mbit/s and at 128 kbit/s into a test
# terminal that answers its questions (tests/terminal/link_test.py).
#
#   bench/terminal_link.sh [BUILD_DIR [SECONDS]]
set -eu
build=${1:-build}
seconds=${2:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
demo="$build/vorlund_terminal_demo"
[ -x "$demo" ] || { echo "no $demo: build first (needs libchafa-dev)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/vorlund" --headless --frames 300 --capture "$tmp/frames" >/dev/null
for rate in 1000000 128000; do
  /usr/bin/python3 "$here/tests/terminal/link_test.py" "$build/vorlund" "$demo" "$tmp/frames" \
    "$tmp/work" memory "$rate" "$seconds" | head -n1
done
