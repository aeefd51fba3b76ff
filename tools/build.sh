#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/.
# Repeated runs are fast: ccache keeps JUCE's modules compiled.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh

# pch_defines and the include-file times let ccache cache files that use the precompiled headers.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$(cd .. && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build -j"$(nproc)" "$@"
