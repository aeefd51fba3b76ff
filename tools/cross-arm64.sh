#!/usr/bin/env bash
# Cross-builds the tape engine and its tests for 64-bit ARM (aarch64) into build-arm64/ and
# runs the tests under qemu-aarch64-static, once on NEON and once on the scalar fallback.
# Installs what it needs (Debian packages for the arm64 architecture) on first use.
#
#   ./tools/cross-arm64.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(crossbuild-essential-arm64 qemu-user-static libhwy-dev:arm64 libsndfile1-dev:arm64
          libgtest-dev:arm64 cmake ninja-build)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $SUDO dpkg --add-architecture arm64
  updated=no
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

cmake -S cmake/engine-only -B build-arm64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" "${launcher[@]}" >/dev/null
cmake --build build-arm64 -j"$(nproc)"

# The toolchain file makes CTest start every test program through qemu-aarch64-static.
for target in neon scalar; do
  echo "== arm64 engine tests on the $target kernel (qemu-aarch64-static)"
  VELMOR_ENGINE_PATH=$target ctest --test-dir build-arm64 --output-on-failure -j"$(nproc)" "$@"
done
