#!/usr/bin/env bash
# make run: the demo package boots into Lua from its shipped script overlay,
# updates its content from a corvane-server on loopback (twice: the second
# run finds everything on the device), shows its autotiled map, then boots
# the game from script packs in release mode on three emulated devices: a
# 64-bit Android phone (the small packs, delivered as content, after the
# overlay), a 32-bit one (the full "android" pack, delivered as content) and
# the desktop (the package's own pair). Each boot is checked against its log.
#
# The build packs the scripts (examples/CMakeLists.txt); this script puts
# the packs into package copies and a copy of the content project in its
# work folder, so the source tree stays as it is. The content is signed with
# a throw-away key pair made for this run in a temporary folder, outside the
# repository, and the player is given its public key (--content-key).
set -euo pipefail

build=${1:?usage: run-demo.sh BUILD_DIR}
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
# The work folder; the end-to-end test points it into its temporary folder.
work=${CORVANE_DEMO_WORK:-$build/demo-run}
packs=$build/examples/demo-packs
corvane=$build/tools/corvane/corvane

fail() {
  echo "run-demo: FAILED: $1 (request log: $work/server.log)" >&2
  exit 1
}

for pack in update_ min_ minconf_ mintalk_ mingame_ android ""; do
  for half in luamap kadata; do
    [ -f "$packs/$pack$half.bytes" ] || fail "no $packs/$pack$half.bytes: build the target demo_packs first"
  done
done

rm -rf "$work"
mkdir -p "$work/server/update" "$work/data"
keys=$(mktemp -d "${TMPDIR:-/tmp}/corvane-demo-keys.XXXXXX")
trap 'rm -rf "$keys"' EXIT
"$build/tools/corvane-content/corvane-content" keygen --out "$keys" > /dev/null

# The content project with the packs as text assets: the small packs under
# the label "lua_min", the full pack for 32-bit devices by address. An asset
# is named after its file, so name + ".bytes" is the pack file the host asks for.
project=$work/content-project
cp -r "$here/examples/demo-content" "$project"
mkdir -p "$project/lua"
pack_assets() {  # LABEL FILE...: the assets' JSON array
  local label=$1
  shift
  for file in "$@"; do
    cp "$packs/$file" "$project/lua/$file"
    jq -n --arg f "$file" --arg l "$label" '{path: ("lua/" + $f), address: $f} + (if $l == "" then {} else {labels: [$l]} end)'
  done | jq -s .
}
small=$(pack_assets lua_min min_luamap.bytes min_kadata.bytes minconf_luamap.bytes minconf_kadata.bytes \
  mintalk_luamap.bytes mintalk_kadata.bytes mingame_luamap.bytes mingame_kadata.bytes)
full=$(pack_assets "" androidluamap.bytes androidkadata.bytes)
jq --argjson small "$small" --argjson full "$full" \
  '.groups += [{name: "lua_min", location: "remote", assets: $small},
               {name: "lua_full", location: "remote", assets: $full}]' \
  "$here/examples/demo-content/content.json" > "$project/content.json"

hash=$("$build/tools/corvane-content/corvane-content" build "$project/content.json" \
  --out "$work/server/catalog" --signing-key "$keys/content-signing-key.pem" --quiet | tail -n 1)

# Package copies in release mode: the loose scripts go (a release run must not need them),
# the shipped overlay goes into Resources/, and the desktop package carries
# the package pair in StreamingAssets/. The Android package has no pair of
# its own, so its devices take their scripts from the content.
make_package() {  # NAME [PAIR]
  local pkg=$work/packages/$1
  mkdir -p "$work/packages"
  cp -r "$here/examples/demo" "$pkg"
  rm -rf "$pkg/StreamingAssets/Lua"
  # Release mode: the source package may be set to read loose files.
  jq 'del(.debugMode)' "$here/examples/demo/package.json" > "$pkg/package.json"
  cp "$packs/update_luamap.bytes" "$packs/update_kadata.bytes" "$pkg/Resources/"
  if [ "${2:-}" = pair ]; then cp "$packs/luamap.bytes" "$packs/kadata.bytes" "$pkg/StreamingAssets/"; fi
}
make_package desktop pair
make_package android
for bits in 64 32; do
  supports64=$([ "$bits" = 64 ] && echo true || echo false)
  echo "{\"name\": \"$bits-bit phone\", \"platform\": \"android\", \"native\": {\"isSupport64\": $supports64}}" \
    > "$work/android$bits.json"
done

"$build/tools/corvane-server/corvane-server" --content "$work/server" --port 0 \
  --port-file "$work/port.json" --log "$work/server.log" > /dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$keys"' EXIT
for _ in $(seq 1 100); do
  [ -s "$work/port.json" ] && break
  kill -0 "$server" 2>/dev/null || fail "corvane-server did not start"
  sleep 0.05
done
port=$(sed -n 's/.*"port":\([0-9]*\).*/\1/p' "$work/port.json")
[ -n "$port" ] || fail "corvane-server wrote no port"
base="http://127.0.0.1:$port"

# The records are read on every call, so writing them once the port is known is enough.
cat > "$work/server/update/version.json" <<JSON
{"version": 1, "hash": "$hash", "dev_hash": "$hash", "hash_ios": "$hash", "hash_ios_dev": "$hash",
 "catalog_url": "$base/catalog/"}
JSON
echo "run-demo: corvane-server on $base serves catalog $hash (request log: $work/server.log)"
content=(--var "ApiUrl=$base/" --var "RemoteLoadPath=$base/catalog" --content-key "$keys/content-public-key.pem")

# run LOG ARGS...: a corvane run whose console goes to the screen and to LOG.
run() {
  local log=$1
  shift
  "$corvane" run "$@" 2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}
# expect LOG WHAT TEXT...: every TEXT is in LOG.
expect() {
  local log=$1 what=$2
  shift 2
  for text in "$@"; do
    grep -qF -- "$text" "$log" || fail "$what: the log has no \"$text\" ($log)"
  done
}
# refuse LOG WHAT TEXT: TEXT is not in LOG.
refuse() {
  grep -qF -- "$3" "$1" && fail "$2: the log has \"$3\", which this device must not read ($1)"
  return 0
}
# before LOG WHAT FIRST SECOND: FIRST is logged before SECOND.
before() {
  local first second
  first=$(grep -nF -- "$3" "$1" | head -n 1 | cut -d: -f1)
  second=$(grep -nF -- "$4" "$1" | head -n 1 | cut -d: -f1)
  [ -n "$first" ] && [ -n "$second" ] && [ "$first" -lt "$second" ] || fail "$2: \"$3\" does not come before \"$4\" ($1)"
}

# The update scene in release mode: "Main" runs from the shipped overlay.
run "$work/update.log" "$work/packages/desktop" --frames 90 --data-dir "$work/data-update" ||
  fail "the demo did not boot"
expect "$work/update.log" "the update scene" "lua addUpdateLuaFile 耗时：" "lua: Main running in scene update" \
  "lua: 10 frames driven from Lua"
echo "run-demo: the update scene ran Main on the shipped overlay (Resources/\"update_luamap\")"

for pass in first second; do
  "$corvane" run "$here/examples/demo" --scene content --frames 600 --data-dir "$work/data" "${content[@]}" ||
    fail "the $pass content update"
done
"$corvane" run "$here/examples/demo" --scene map || fail "the map scene"

# The boots from packs: the boot scene updates the content, then enters the
# game scene "ugui" by address, whose "GameManager" starts the Lua host; the
# game quits itself once Lua has driven 30 frames.
boot() {  # NAME PACKAGE [corvane options]
  local name=$1 pkg=$2
  shift 2
  echo "run-demo: booting from packs on $name"
  run "$work/boot-$name.log" "$work/packages/$pkg" --scene boot --frames 900 --data-dir "$work/data-$name" \
    "${content[@]}" "$@" || fail "the boot on $name"
  expect "$work/boot-$name.log" "the boot on $name" "lua addUpdateLuaFile 耗时：" "lua: Main running in scene ugui" \
    "lua: game modules loaded" "lua: 10 frames driven from Lua" "stopped by the game"
}
boot android64 android --device "$work/android64.json"
expect "$work/boot-android64.log" "64-bit Android" "lua addMinLuaFile 耗时：" "lua KaConfig.LoadLuaDataAsync min, 耗时："
refuse "$work/boot-android64.log" "64-bit Android" "getTestLua  luaData Length"
before "$work/boot-android64.log" "64-bit Android" "lua addMinLuaFile 耗时：" "lua: Main running in scene ugui"
echo "run-demo: 64-bit Android ran Main on the overlay and the small packs (content, label \"lua_min\")"

grep -q "lua_full_" "$work/server.log" && fail "the full pack was fetched before a 32-bit device asked for it"
boot android32 android --device "$work/android32.json"
expect "$work/boot-android32.log" "32-bit Android" "lua KaConfig.LoadLuaDataAsync, 耗时："
refuse "$work/boot-android32.log" "32-bit Android" "lua addMinLuaFile 耗时："
grep -q "lua_full_" "$work/server.log" || fail "32-bit Android: the full pack was never fetched"
echo "run-demo: 32-bit Android ran Main on the full pack (content, \"androidluamap.bytes\")"

boot desktop desktop
expect "$work/boot-desktop.log" "the desktop" "getTestLua  luaData Length" "AddressablesManager.Instance.luaCaching"
before "$work/boot-desktop.log" "the desktop" "getTestLua  luaData Length" "lua: Main running in scene ugui"
echo "run-demo: the desktop ran Main on the package pair (StreamingAssets/\"luamap.bytes\")"

echo "run-demo: every step passed"
