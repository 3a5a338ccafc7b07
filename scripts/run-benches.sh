#!/usr/bin/env bash
# Runs every benchmark executable of a build. Each suite prints its own
# ratios against the raw baseline it measures in the same run.
set -euo pipefail
build="$1"
shopt -s nullglob
found=0
for exe in "$build"/bench/*/bench_*; do
  [ -x "$exe" ] || continue
  found=1
  echo "== $(basename "$exe")"
  "$exe" --benchmark_counters_tabular=true
done
[ "$found" -eq 1 ] || echo "bench: no benchmarks built"
