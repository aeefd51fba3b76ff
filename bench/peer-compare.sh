#!/usr/bin/env bash
# Times Velmor's plug-in build and the Calf Tape Simulator (Debian package calf-plugins, installed
# here when missing) in one velmor-host process per kernel target this processor runs (avx3,
# avx2, sse4, scalar; neon on arm64): ns of CPU per stereo frame, realtime factor and ratio, in
# blocks of 16, 64, 512 and 4096 frames, at the default settings and at the worst case. Then the
# memory per instance at 48 kHz, from velmor-bench when it is built. Without calf-plugins (no
# package source reachable) it times Velmor alone and says so.
#
#   bench/peer-compare.sh [--repetitions N] [--blocks N,N...]   (build velmor-host and a plug-in first)
#
# Our plug-in is VELMOR_PLUGIN_BUNDLE (an .lv2 or .vst3 folder) when set, else the newest LV2
# bundle of the build (an *.lv2 folder whose manifest names velmor), else its VST3 bundle.
# BUILD_DIR picks another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build}"
host="$build/bin/velmor-host"

if [[ ! -x "$host" ]]; then
    echo "peer-compare: no $host; build it first: ./tools/build.sh --target velmor-host" >&2
    exit 2
fi

bundle="${VELMOR_PLUGIN_BUNDLE:-}"
format=""

if [[ -n "$bundle" ]]; then
    format="${bundle##*.}"
else
    while IFS= read -r manifest; do
        if grep -qi "velmor" "$manifest"; then
            bundle="$(dirname "$manifest")"
            format=lv2
            break
        fi
    done < <(find "$build" -path '*.lv2/manifest.ttl' -printf '%T@ %p\n' 2>/dev/null | sort -rn | cut -d' ' -f2-)
fi

if [[ -z "$bundle" ]]; then
    bundle="$(find "$build" -type d -name 'Velmor.vst3' 2>/dev/null | sort | head -n 1)"
    format=vst3
fi

if [[ -z "$bundle" ]]; then
    echo "peer-compare: no Velmor plug-in under $build; build the LV2 or VST3 target first" >&2
    exit 2
fi

# PEER_COMPARE_NO_INSTALL=1 (the test suite's run) leaves the system's packages alone.
if [[ "${PEER_COMPARE_NO_INSTALL:-0}" != 1 ]] &&
    ! dpkg-query -W -f='${Status}' calf-plugins 2>/dev/null | grep -q "install ok installed"; then
    echo "peer-compare: installing the peer (calf-plugins)" >&2
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends calf-plugins >/dev/null ||
        echo "peer-compare: calf-plugins could not be installed; timing Velmor alone" >&2
fi

# The kernel targets this processor runs, by the flags Highway checks for each.
flags="$(grep -m1 -E '^(flags|Features)' /proc/cpuinfo || true)"
has() { for flag in "$@"; do [[ " $flags " == *" $flag "* ]] || return 1; done; }
targets=()
if [[ "$(uname -m)" == aarch64 ]]; then
    targets+=(neon)
else
    has avx512f avx512vl avx512dq avx512bw && targets+=(avx3)
    has avx2 fma bmi2 && targets+=(avx2)
    has sse4_1 sse4_2 && targets+=(sse4)
fi
targets+=(scalar)

echo "Velmor: $format bundle $bundle"

for target in "${targets[@]}"; do
    echo
    echo "== kernel target $target"
    # lilv warns about every plug-in of a bundle it meets twice while the host looks for the peer.
    VELMOR_ENGINE_PATH="$target" "$host" bench "$format" "$bundle" "$@" \
        2> >(grep -v "warning: Reloading plugin" >&2)
done

echo
if [[ -x "$build/bench/velmor-bench" ]]; then
    echo "== memory per instance at 48 kHz, by the largest block the host declares"
    "$build/bench/velmor-bench" --benchmark_filter='^MemoryPerInstance' 2>/dev/null |
        awk '/^MemoryPerInstance/ { split ($1, name, "/"); for (i = 1; i <= NF; ++i) if ($i ~ /^kB=/) print "block " name[2] ": " substr ($i, 4) " kB" }'
else
    echo "== memory per instance: build velmor-bench for it (./tools/build.sh --target velmor-bench)"
fi
