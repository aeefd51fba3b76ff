#!/usr/bin/env bash
# Cross-builds what needs no framework for 64-bit ARM (aarch64) into build-arm64/: the tape
# engine, the audio core, their tests, velmor-render and the LV2 DSP binary
# (cmake/framework-free). Runs the tests under qemu-aarch64-static (the fast engine on NEON and
# on the scalar fallback), compares the reference engine's render there with this machine's, and
# holds the arm64 renderer's fast engine to its reference one. Installs what it needs (Debian
# packages for the arm64 architecture) on first use.
#
#   ./tools/cross-arm64.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(crossbuild-essential-arm64 qemu-user-static libhwy-dev:arm64 libsndfile1-dev:arm64 libogg-dev:arm64 libmpg123-dev:arm64
          libexpat1-dev:arm64 libgtest-dev:arm64 libgtest-dev libhwy-dev libsndfile1-dev libexpat1-dev
          lv2-dev cmake ninja-build sox)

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
cmake --build build-arm64/native -j"$(nproc)" --target velmor-engine-golden velmor-render

# The toolchain file makes CTest start every test program through qemu-aarch64-static. The
# fast engine's tests run on every kernel target the build has: NEON and the scalar fallback.
echo "== arm64 engine and core tests (qemu-aarch64-static; NEON is the default kernel)"
ctest --test-dir build-arm64 --output-on-failure -j"$(nproc)" "$@"

echo "== arm64 engine tests that run the default kernel, with VELMOR_ENGINE_PATH=scalar"
VELMOR_ENGINE_PATH=scalar ctest --test-dir build-arm64 --output-on-failure -j"$(nproc)" \
    -R 'TapeEngineRecord|FastEngineTargets' "$@"

echo "== the reference engine on arm64 against this machine's render"
build-arm64/native/tests/engine/velmor-engine-golden write build-arm64/golden-native.f32
qemu-aarch64-static -L / build-arm64/tests/engine/velmor-engine-golden \
    compare build-arm64/golden-native.f32

echo "== the arm64 LV2 DSP binary: libraries it needs and symbols it exports"
aarch64-linux-gnu-readelf -d build-arm64/Velmor.so | grep NEEDED
exported="$(aarch64-linux-gnu-nm -D --defined-only build-arm64/Velmor.so | awk '{print $3}')"
echo "$exported"
[ "$exported" = "lv2_descriptor" ] || { echo "cross-arm64: Velmor.so exports more than lv2_descriptor" >&2; exit 1; }

echo "== velmor-render on arm64: the reference engine as on this machine, the fast one as the reference one"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Loud material with sharp attacks: a kick-like falling sine and noise bursts, near full scale.
sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/drums.wav" \
    synth 4 sine 150-40 synth 4 pinknoise amod 4 95 tremolo 4 90 gain -n -0.4
arm_render=(qemu-aarch64-static -L / build-arm64/bin/velmor-render)

# Largest and RMS difference of two float WAVs (sox works in 32-bit integers: ample here).
difference() {
    sox -m -v 1 "$1" -v -1 "$2" -n stat 2>&1 | awk '/Maximum amplitude/ { max = $3 } /RMS +amplitude/ { rms = $3 }
        END { print max, rms }'
}
level() { sox "$1" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }

for settings in "--wear 60 --wobble 0" "--wear 100 --tape metal --drive 100" ""; do
    # shellcheck disable=SC2086
    build-arm64/native/bin/velmor-render "$work/drums.wav" "$work/x86-reference.wav" --engine reference $settings > /dev/null
    # shellcheck disable=SC2086
    "${arm_render[@]}" "$work/drums.wav" "$work/arm-reference.wav" --engine reference $settings > /dev/null
    # shellcheck disable=SC2086
    "${arm_render[@]}" "$work/drums.wav" "$work/arm-fast.wav" $settings > /dev/null

    read -r platforms _ <<< "$(difference "$work/x86-reference.wav" "$work/arm-reference.wav")"
    read -r engines engines_rms <<< "$(difference "$work/arm-reference.wav" "$work/arm-fast.wav")"
    signal="$(level "$work/arm-reference.wav")"
    echo "settings '${settings:-default}': reference x86 vs arm64 $platforms; arm64 fast vs reference $engines (RMS $engines_rms of $signal)"
    awk -v p="$platforms" -v e="$engines" -v r="$engines_rms" -v s="$signal" \
        'BEGIN { exit !(p <= 1e-5 && e <= 1e-4 && r <= 1e-5 * s) }' \
        || { echo "cross-arm64: the arm64 renders disagree beyond the limits" >&2; exit 1; }
done
