#!/usr/bin/env bash
# The committed faceplate picture is what the generator makes: render it again and compare
# the pixels.
# Usage: faceplate-art-matches.sh <velmor-faceplate-art> <repository root>
set -euo pipefail
generator="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$generator" "$work/velmor_faceplate.png" "$root/assets/fonts/Oswald.ttf" > /dev/null
"$root/tests/support/same-pixels.sh" "$work/velmor_faceplate.png" "$root/assets/velmor_faceplate.png" ||
    { echo "regenerate it with assets/generators/faceplate-art/regenerate.sh"; exit 1; }
