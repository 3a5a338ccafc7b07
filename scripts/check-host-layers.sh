#!/usr/bin/env bash
# Checks that the host's libraries use each other one way only: a file may
# include headers of its own layer and of the layers below it, never above.
# The order is the one docs/ARCHITECTURE.md lists (host/CMakeLists.txt).
# usage: scripts/check-host-layers.sh [SOURCE_ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

# boot's start-up files form their own library above the Lua host.
layer_of() {
  local path="$1"
  case "$path" in
    # The direction enumeration sits below the world kit that names it.
    host/movement/InGameDirection.h) echo 0 ;;
    host/util/*) echo 1 ;;
    host/level/*|host/fx/*) echo 1 ;;
    host/boot/GameManager.*|host/boot/Main.*|host/boot/StartUpCommand.*) echo 11 ;;
    host/boot/*) echo 2 ;;
    host/luahost/*) echo 3 ;;
    host/luaservices/*) echo 4 ;;
    host/assets/*) echo 5 ;;
    host/scene_utils/*) echo 6 ;;
    host/isometric/*) echo 7 ;;
    # 8 is kept for navigation, between the world kit and the movement over it.
    host/movement/*) echo 9 ;;
    host/bridges/*) echo 10 ;;
    host/binding/*) echo 12 ;;
    *) echo "" ;;
  esac
}

problems=0
while IFS= read -r file; do
  relative="${file#"$root"/}"
  own="$(layer_of "$relative")"
  if [ -z "$own" ]; then
    echo "check-host-layers: $relative is in no known layer (add its folder here)" >&2
    problems=$((problems + 1))
    continue
  fi
  while IFS= read -r included; do
    target="$(layer_of "$included")"
    [ -n "$target" ] || continue
    if [ "$target" -gt "$own" ]; then
      echo "check-host-layers: $relative includes $included from a layer above it" >&2
      problems=$((problems + 1))
    fi
  done < <(sed -n 's|^#include "\(host/[^"]*\)".*|\1|p' "$file")
done < <(find "$root/host" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$problems" -ne 0 ]; then
  echo "check-host-layers: $problems include(s) against the library order" >&2
  exit 1
fi
echo "check-host-layers: every host include points down"
