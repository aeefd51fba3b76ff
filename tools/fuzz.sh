#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/) with clang into build-fuzz/ and runs them:
# each replays its kept crash inputs, then fuzzes for the given time.
#
# usage: tools/fuzz.sh [seconds per target, default 60] [target name regex]
#   e.g. tools/fuzz.sh 600 state
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
filter=${2:-}

./tools/install-deps.sh

source tools/ccache-env.sh
export CCACHE_SLOPPINESS=time_macros # no precompiled headers here

cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache > /dev/null
cmake --build build-fuzz -j"$(nproc)"

VELMOR_FUZZ_SECONDS=$seconds ctest --test-dir build-fuzz -L fuzz ${filter:+-R "$filter"} --output-on-failure
