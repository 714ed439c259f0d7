#!/bin/sh
# Builds the browser version with Debian's Emscripten (apt-get install
# emscripten) into web/dist: index.html, vorlund.js and vorlund.wasm, three
# static files to serve from any folder. The build folder is build-web.
#
#   web/build.sh
#   python3 -m http.server -b 127.0.0.1 -d web/dist 8000   # then open http://127.0.0.1:8000/
set -eu
cd "$(dirname "$0")/.."
# Debian's Node.js modules (acorn and the like) live here, where a Node.js from
# elsewhere does not look by itself; every compile needs them.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build-web -j "$(nproc)"
# The goal is at most 100 KB for the two together, gzipped.
for f in vorlund.js vorlund.wasm; do
  printf '%s: %s bytes, %s gzipped\n' "$f" "$(wc -c < "web/dist/$f")" "$(gzip -9c "web/dist/$f" | wc -c)"
done
