#!/usr/bin/env bash
# Checks that neither the vorlund binary nor a running headless process has
# SDL, X, FFmpeg or chafa libraries: those live in modules that only the
# window, terminal and video paths open. Usage: bench/headless_libraries.sh [BUILD_DIR]
set -euo pipefail
binary="${1:-build}/vorlund"
pattern='libSDL|libX|libxcb|libav|libsw|libwayland|libGL|libchafa|libglib'
if ldd "$binary" | grep -Eq "$pattern"; then
  echo "the binary links display or video libraries:" && ldd "$binary" | grep -E "$pattern"
  exit 1
fi
"$binary" --headless --frames 100000000 >/dev/null &
pid=$!
sleep 0.3
loaded=$(grep -Ec "$pattern" "/proc/$pid/maps" || true)
kill "$pid"
wait "$pid" 2>/dev/null || true
if [ "$loaded" -ne 0 ]; then
  echo "a headless run mapped display or video libraries"
  exit 1
fi
echo "headless: no SDL, X, FFmpeg or chafa library linked or mapped"
