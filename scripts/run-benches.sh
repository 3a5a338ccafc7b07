#!/usr/bin/env bash
# Runs every benchmark executable of a build. Each suite prints its own
# ratios against the raw baseline it measures in the same run.
set -euo pipefail
build="$1"
mapfile -t benches < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort)
if [ ${#benches[@]} -eq 0 ]; then
  echo "bench: no benchmarks built"
  exit 0
fi
for exe in "${benches[@]}"; do
  echo "== $(basename "$exe")"
  (cd "$(dirname "$exe")" && "$exe" --benchmark_counters_tabular=true)
done
