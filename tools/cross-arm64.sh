#!/usr/bin/env bash
# Cross-builds what needs no framework for 64-bit ARM (aarch64) into build-arm64/: the tape
# engine, the audio core, their tests and the LV2 DSP binary (cmake/framework-free). Runs the
# tests under qemu-aarch64-static (the fast engine on NEON and on the scalar fallback) and
# compares the clear engine's render there with this machine's. Installs what it needs (Debian
# packages for the arm64 architecture) on first use.
#
#   ./tools/cross-arm64.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(crossbuild-essential-arm64 qemu-user-static libhwy-dev:arm64 libsndfile1-dev:arm64
          libgtest-dev:arm64 libgtest-dev libhwy-dev lv2-dev cmake ninja-build)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $SUDO dpkg --add-architecture arm64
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

cmake -S cmake/framework-free -B build-arm64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" "${launcher[@]}" >/dev/null
cmake --build build-arm64 -j"$(nproc)"

# The same project built for this machine, for the reference render.
cmake -S cmake/framework-free -B build-arm64/native -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build-arm64/native -j"$(nproc)" --target velmor-engine-golden

# The toolchain file makes CTest start every test program through qemu-aarch64-static. The
# fast engine's tests run on every kernel target the build has: NEON and the scalar fallback.
echo "== arm64 engine and core tests (qemu-aarch64-static; NEON is the default kernel)"
ctest --test-dir build-arm64 --output-on-failure -j"$(nproc)" "$@"

echo "== arm64 engine tests that run the default kernel, with VELMOR_ENGINE_PATH=scalar"
VELMOR_ENGINE_PATH=scalar ctest --test-dir build-arm64 --output-on-failure -j"$(nproc)" \
    -R 'SelectableTapeEngine|FastEngineTargets' "$@"

echo "== the clear engine on arm64 against this machine's render"
build-arm64/native/tests/engine/velmor-engine-golden write build-arm64/golden-native.f32
qemu-aarch64-static -L /usr/aarch64-linux-gnu build-arm64/tests/engine/velmor-engine-golden \
    compare build-arm64/golden-native.f32

echo "== the arm64 LV2 DSP binary: libraries it needs and symbols it exports"
aarch64-linux-gnu-readelf -d build-arm64/Velmor.so | grep NEEDED
exported="$(aarch64-linux-gnu-nm -D --defined-only build-arm64/Velmor.so | awk '{print $3}')"
echo "$exported"
[ "$exported" = "lv2_descriptor" ] || { echo "cross-arm64: Velmor.so exports more than lv2_descriptor" >&2; exit 1; }
