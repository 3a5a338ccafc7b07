#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a few seconds each.
# usage: scripts/run-fuzzers.sh BUILD_DIR [SECONDS]
set -euo pipefail
build="$1"
seconds="${2:-5}"
list="$build/corvane-fuzzers.txt"
root="$(cd "$(dirname "$0")/.." && pwd)"
[ -s "$list" ] || { echo "fuzz: no targets"; exit 0; }
passed=0
failed=0
while read -r target; do
  [ -n "$target" ] || continue
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  seeds="$root/tests/fuzz/seeds/$target"
  dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  exe="$(find "$build" -name "$target" -type f -perm -u+x | head -1)"
  echo "fuzz: $target for ${seconds}s"
  mkdir -p "$build/artifacts/$target"
  if "$exe" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$build/artifacts/$target/" \
       "${dirs[@]}" > "$build/$target.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz: $target FAILED, see $build/$target.log"
    tail -40 "$build/$target.log"
  fi
done < "$list"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
