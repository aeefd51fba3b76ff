#!/usr/bin/env bash
# The whole test suite from a fresh machine: dependencies, build, every test. Without
# arguments it leaves out the Debian package's checks (label package, about a minute; .ci/run
# runs them after the tests); arguments go to ctest instead, e.g. -L package.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/build.sh
if [ $# -eq 0 ]; then
    set -- -LE '^package$'
fi
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
