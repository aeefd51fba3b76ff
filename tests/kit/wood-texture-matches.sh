#!/usr/bin/env bash
# The committed wood texture is what the generator makes (fixed seed): make it again and
# compare the pixels.
# Usage: wood-texture-matches.sh <velmor-wood-texture> <repository root>
set -euo pipefail
generator="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$generator" "$work/fx_wood.png" > /dev/null
"$root/tests/support/same-pixels.sh" "$work/fx_wood.png" "$root/assets/fx_wood.png" ||
    { echo "regenerate it with velmor-wood-texture and commit it"; exit 1; }
