#!/usr/bin/env bash
# Rebuilds the icon generator and rewrites assets/icons/.
# Usage: assets/generators/app-icon/regenerate.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" -j2 --target velmor-app-icon
"$build/assets/generators/app-icon/velmor-app-icon" "$root/assets/icons"
