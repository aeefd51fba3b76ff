#!/usr/bin/env bash
# Times Velmor's plug-in build and the Calf Tape Simulator (Debian package calf-plugins) in one
# velmor-host process: ns of CPU per stereo frame, realtime factor and ratio, at the default
# settings and at the worst case. Without calf-plugins it times Velmor alone and says so.
#
#   bench/peer-compare.sh [--repetitions N]      (build velmor-host and a plug-in first)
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

echo "Velmor: $format bundle $bundle"
# lilv warns about every plug-in of a bundle it meets twice while the host looks for the peer.
exec "$host" bench "$format" "$bundle" "$@" 2> >(grep -v "warning: Reloading plugin" >&2)
