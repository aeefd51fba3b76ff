#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/.
# Repeated runs are fast: ccache keeps JUCE's modules compiled.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh

source tools/ccache-env.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build -j"$(nproc)" "$@"
