#!/usr/bin/env bash
# The committed faceplate picture is what the generator makes: render it again and compare
# pixel by pixel (PNG bytes may differ with the compressor; the pixels may not).
# Usage: faceplate-art-matches.sh <velmor-faceplate-art> <repository root>
set -euo pipefail
generator="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$generator" "$work/face.png" "$root/assets/fonts/Oswald.ttf" > /dev/null
differing="$(compare -metric AE "$work/face.png" "$root/assets/velmor_faceplate.png" null: 2>&1 || true)"
echo "pixels that differ from assets/velmor_faceplate.png: $differing"
[ "$differing" = "0" ] || { echo "regenerate it with tools/faceplate-art/regenerate.sh"; exit 1; }
