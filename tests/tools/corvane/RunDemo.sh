#!/usr/bin/env bash
# ctest's run of `make run` (scripts/run-demo.sh) in a temporary work folder,
# removed afterwards; the script's output is shown only when it fails.
# usage: RunDemo.sh RUN_DEMO_SCRIPT BUILD_DIR
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-demo-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
CORVANE_DEMO_WORK=$work/run bash "$1" "$2" > "$work/output.log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  grep -v "shows .* at order\|content demo: downloading\|demo: tick" "$work/output.log" | tail -n 80
fi
exit "$status"
