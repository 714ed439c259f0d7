#!/bin/sh
# The page's CPU against the page as it was at commit 90647ac and against the
# floor (bench/page_floor: a bare 320 x 200 canvas redrawn at every animation
# frame), in the same run: headless Chromium without a GPU, 1280 x 720, all
# the browser's processes summed from /proc (bench/page_cpu.mjs). Builds the old page from
# git into a temporary folder unless OLD_DIST names one; builds the current
# one with web/build.sh unless web/dist has it.
#
#   bench/page_cpu.sh [SECONDS]          (default 20; needs web/install-deps)
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-20}"
old_commit=90647ac
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
[ -f web/dist/index.html ] && [ -f web/dist/vorlund-simd.wasm ] || web/build.sh >/dev/null
work=""
if [ -z "${OLD_DIST:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  git archive "$old_commit" | tar -x -C "$work"
  emcmake cmake -S "$work" -B "$work/build-web" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
  cmake --build "$work/build-web" -j "$(nproc)" >/dev/null
  OLD_DIST="$work/web/dist"
fi
node bench/page_cpu.mjs --seconds "$seconds" "old=$OLD_DIST" "new=web/dist" "floor=bench/page_floor"
