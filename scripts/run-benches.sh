#!/usr/bin/env bash
# Runs every benchmark executable of a build. Each suite prints its own
# ratios against the raw baseline it measures in the same run.
# usage: scripts/run-benches.sh BUILD_DIR [--quick]
# --quick runs each benchmark for one short pass (CI uses it so the benches
# keep building and running; its numbers mean nothing).
set -euo pipefail
build="$(cd "${1:?usage: run-benches.sh BUILD_DIR [--quick]}" && pwd)"
quick="${2:-}"
args=(--benchmark_counters_tabular=true)
if [ "$quick" = "--quick" ]; then
  args+=(--benchmark_min_time=0)
elif [ -n "$quick" ]; then
  echo "run-benches: unknown option $quick" >&2
  exit 2
fi
mapfile -t benches < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort)
if [ ${#benches[@]} -eq 0 ]; then
  echo "bench: no benchmarks built" >&2
  exit 1
fi
failed=0
for exe in "${benches[@]}"; do
  echo "== $(basename "$exe")"
  # Each bench runs in its own folder, where it keeps its scratch files.
  if ! (cd "$(dirname "$exe")" && "$exe" "${args[@]}"); then
    echo "bench: $(basename "$exe") FAILED" >&2
    failed=$((failed + 1))
  fi
done
[ "$failed" -eq 0 ]
