#!/usr/bin/env bash
# The process as a whole, for a headless run without capture:
#  - time from exec to the first presented frame, bounded from above by the
#    wall time of a whole `--frames 1` run (start-up, one frame, shutdown);
#  - peak RSS of a longer run (/usr/bin/time -v, Debian package `time`);
#  - that neither the binary nor the running process loads SDL, X, FFmpeg or chafa
#    libraries (those live in modules that only the window, terminal and
#    video paths open).
# Usage: bench/process.sh [path/to/vorlund]   (default: build/vorlund)
set -euo pipefail
binary=${1:-build/vorlund}
runs=${RUNS:-50}

now_us() { echo $(( $(date +%s%N) / 1000 )); }

times=()
for _ in $(seq "$runs"); do
  start=$(now_us)
  "$binary" --headless --frames 1 >/dev/null
  times+=($(( $(now_us) - start )))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p")
worst=$(echo "$sorted" | tail -1)
echo "first frame (whole --frames 1 run, $runs runs): median $(( median / 1000 )).$(( median % 1000 / 100 )) ms, worst $(( worst / 1000 )).$(( worst % 1000 / 100 )) ms (target <= 30 ms)"

rss=$(/usr/bin/time -v "$binary" --headless --frames 10000 2>&1 >/dev/null |
  sed -n 's/.*Maximum resident set size (kbytes): //p')
echo "peak RSS (--headless --frames 10000): $rss KiB = $(( rss * 100 / 1024 / 100 )).$(( rss * 100 / 1024 % 100 )) MiB (target <= 8 MiB)"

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
