#!/usr/bin/env bash
# The process as a whole, for a headless run without capture:
#  - time from exec to the first presented frame, bounded from above by the
#    wall time of a whole `--frames 1` run (start-up, one frame, shutdown),
#    each run started with posix_spawn by vorlund_process_bench, so that no
#    fork of a timing tool is counted;
#  - peak RSS of `--headless --frames 10000`, from the child's rusage;
#  - that neither the binary nor the running process loads SDL, X, FFmpeg or
#    chafa libraries (those live in modules that only the window, terminal
#    and video paths open).
# Usage: bench/process.sh [BUILD_DIR]   (default: build; built with --target bench)
set -euo pipefail
build=${1:-build}
binary="$build/vorlund"
bench="$build/bench/vorlund_process_bench"
[ -x "$binary" ] && [ -x "$bench" ] || { echo "no $binary or $bench: build the bench target first" >&2; exit 1; }

"$bench" --benchmark_filter='^(FirstFrame|PeakRss)' --benchmark_counters_tabular=true

"$(dirname "$0")/headless_libraries.sh" "$build"
