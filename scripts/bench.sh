#!/usr/bin/env bash
# Builds Kalvores in Release with the benchmarks and runs them all, printing the figures: every
# Google Benchmark program (bench_*: the core, the page scan, the console watch, the update
# in the real windows) and the start-up measure (the program against a bare Qt window,
# from exec to first paint). The window measures run under Xvfb.
#
#     bash scripts/bench.sh [start-up runs]     (default 21; KALVORES_BENCH_BUILD: build folder)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-21}
build=${KALVORES_BENCH_BUILD:-$top/build-bench}
"$top/scripts/deps.sh" bench

echo "=== $(basename "$build"): configure and build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVORES_BUILD_BENCH=ON -DKALVORES_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

xvfb() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
# Qt wants a runtime folder of its own; a fresh one keeps the figures free of its warnings.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
unset QT_QPA_PLATFORM

for bench in "$build"/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "=== $(basename "$bench")"
  case $(basename "$bench") in
    bench_ui_*) xvfb "$bench" ;;
    *) "$bench" ;;
  esac
done

if [ -x "$build/bench/startup_measure" ]; then
  echo "=== start-up: exec to first paint, $runs runs of each"
  xvfb "$build/bench/startup_measure" "$runs"
fi
