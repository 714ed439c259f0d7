#!/bin/sh
# Builds the browser version with Debian's Emscripten (apt-get install
# emscripten) into web/dist, static files to serve from any folder:
# index.html, vorlund-simd.js/.wasm (WebAssembly SIMD) and vorlund.js/.wasm
# (without, for browsers that lack it), sw.js, manifest.webmanifest and the
# icons; and vorlund-standalone.html, one file with everything inside, to
# open from disk. The build folders are build-web-simd and build-web.
#
#   web/build.sh
#   python3 -m http.server -b 127.0.0.1 -d web/dist 8000   # then open http://127.0.0.1:8000/
set -eu
cd "$(dirname "$0")/.."
# Debian's Node.js modules (acorn and the like) live here, where a Node.js from
# elsewhere does not look by itself; every compile needs them.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
emcmake cmake -S . -B build-web-simd -DCMAKE_BUILD_TYPE=MinSizeRel -DVORLUND_WEB_SIMD=ON >/dev/null
cmake --build build-web-simd -j "$jobs"
# Second, so that the page is put together with both modules there; it
# prints the sizes (the goal: at most 64 KB gzipped for all the page fetches).
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=MinSizeRel -DVORLUND_WEB_SIMD=OFF >/dev/null
cmake --build build-web -j "$jobs"
node web/assemble.mjs --sizes web/dist
