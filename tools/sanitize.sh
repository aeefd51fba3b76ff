#!/usr/bin/env bash
# The engine's, the core's, the processor's and the renderer's tests under AddressSanitizer
# and UndefinedBehaviorSanitizer (the asan-ubsan preset, build-asan/). Only the programs those
# tests run are built; the end-to-end and host tests, which need the application and the
# plug-ins, are left to the plain build. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh

source tools/ccache-env.sh

cmake --preset asan-ubsan -G Ninja -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build-asan -j"$(nproc)" --target \
    velmor-engine-tests velmor-core-tests velmor-processor-tests velmor-render-tests velmor-render
ctest --preset asan-ubsan -j"$(nproc)" -L '^(engine|core|processor|render)$' -LE '^(e2e|host)$' "$@"
