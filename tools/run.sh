#!/usr/bin/env bash
# Builds Velmor and runs it. For now: renders a generated demo signal through the tape chain.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/build.sh --target velmor-render

out="${TMPDIR:-/tmp}/velmor-demo"
mkdir -p "$out"
sox -n -r 48000 -b 24 -c 2 "$out/demo-in.wav" synth 6 sine 220 sine 331 gain -9 fade 0.05 6 0.5
./build/bin/velmor-render "$out/demo-in.wav" "$out/demo-out.wav" --wobble 40 --wear 50 --tape chrome
echo "Rendered: $out/demo-out.wav"
