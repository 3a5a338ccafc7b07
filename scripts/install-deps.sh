#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and benchmarks with.
# Idempotent: packages already present are skipped, and the package lists are
# refreshed only when something has to be installed.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build pkg-config g++ make
  # Lua runtime (LuaJIT by default, PUC Lua 5.1 as a build option)
  libluajit2-5.1-dev liblua5.1-0-dev lua5.1
  # Lua modules from Debian
  lua-lpeg-dev lua-cjson-dev lua-socket-dev lua-filesystem-dev lua-bitop-dev
  # physics and navigation
  libbullet-dev librecast-dev
  # web, servers used by tools and tests
  libcurl4-openssl-dev libcpp-httplib-dev nginx-light curl
  # make run assembles its content project with jq
  jq
  # crypto, compression, JSON, protobuf
  libssl-dev openssl zlib1g-dev liblz4-dev lz4 nlohmann-json3-dev
  libprotobuf-dev protobuf-compiler
  # storage, images, archives, command lines, window
  libsqlite3-dev libstb-dev libzip-dev libcli11-dev libsdl2-dev
  # drawing: GL ES 3.0 through EGL; headless on Mesa's surfaceless platform and llvmpipe
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  # tests, fuzzers and benches
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev vorbis-tools
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
