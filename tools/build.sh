#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/.
# Repeated runs are fast: ccache keeps JUCE's modules compiled.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$(cd .. && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build -j"$(nproc)" "$@"
