#!/usr/bin/env bash
# make run: the demo package boots into Lua, then updates its content from a
# corvane-server on loopback (twice: the second run finds everything on the
# device), then shows its autotiled map. The content is signed with a
# throw-away key pair made for this run in a temporary folder, outside the
# repository, and the player is given its public key (--content-key).
set -euo pipefail

build=${1:?usage: run-demo.sh BUILD_DIR}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$build/demo-run
corvane=$build/tools/corvane/corvane

rm -rf "$work"
mkdir -p "$work/server/update" "$work/data"
keys=$(mktemp -d "${TMPDIR:-/tmp}/corvane-demo-keys.XXXXXX")
trap 'rm -rf "$keys"' EXIT
"$build/tools/corvane-content/corvane-content" keygen --out "$keys" > /dev/null

hash=$("$build/tools/corvane-content/corvane-content" build "$here/examples/demo-content/content.json" \
  --out "$work/server/catalog" --signing-key "$keys/content-signing-key.pem" --quiet | tail -n 1)

"$build/tools/corvane-server/corvane-server" --content "$work/server" --port 0 \
  --port-file "$work/port.json" --log "$work/server.log" > /dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$keys"' EXIT
for _ in $(seq 1 100); do
  [ -s "$work/port.json" ] && break
  kill -0 "$server" 2>/dev/null || { echo "run-demo: corvane-server did not start" >&2; exit 1; }
  sleep 0.05
done
port=$(sed -n 's/.*"port":\([0-9]*\).*/\1/p' "$work/port.json")
[ -n "$port" ] || { echo "run-demo: corvane-server wrote no port" >&2; exit 1; }
base="http://127.0.0.1:$port"

# The records are read on every call, so writing them once the port is known is enough.
cat > "$work/server/update/version.json" <<JSON
{"version": 1, "hash": "$hash", "dev_hash": "$hash", "hash_ios": "$hash", "hash_ios_dev": "$hash",
 "catalog_url": "$base/catalog/"}
JSON
echo "run-demo: corvane-server on $base serves catalog $hash (request log: $work/server.log)"

fail() {
  echo "run-demo: FAILED: $1 (request log: $work/server.log)" >&2
  exit 1
}

"$corvane" run "$here/examples/demo" --frames 90 || fail "the demo did not boot"
for pass in first second; do
  "$corvane" run "$here/examples/demo" --scene content --frames 600 --data-dir "$work/data" \
    --var "ApiUrl=$base/" --var "RemoteLoadPath=$base/catalog" --content-key "$keys/content-public-key.pem" ||
    fail "the $pass content update"
done
"$corvane" run "$here/examples/demo" --scene map || fail "the map scene"
echo "run-demo: every step passed"
