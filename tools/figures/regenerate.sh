#!/usr/bin/env bash
# Rebuilds the figure tool and redraws every picture in docs/figures/ from the tape engine.
# Usage: tools/figures/regenerate.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" -j2 --target velmor-figures
"$build/tools/figures/velmor-figures" "$root/docs/figures"
