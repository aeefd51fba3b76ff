#!/usr/bin/env bash
# Rebuilds the faceplate generator and rewrites assets/velmor_faceplate.png.
# Usage: assets/generators/faceplate-art/regenerate.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" -j2 --target velmor-faceplate-art
"$build/assets/generators/faceplate-art/velmor-faceplate-art" "$root/assets/velmor_faceplate.png" "$root/assets/fonts/Oswald.ttf"
