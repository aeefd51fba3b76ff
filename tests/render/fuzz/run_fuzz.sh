#!/usr/bin/env bash
# Builds the renderer's input fuzzer with clang, replays every kept crash input, then fuzzes
# for a bounded time from the seeds (small files of every format libsndfile reads). A new crash
# input is reported with its path; copy it into regressions/, where velmor-render-tests also
# replays it through velmor-render.
#
# usage: run_fuzz.sh <build folder> [seconds]
# Outside the default test run: without VELMOR_FUZZ=1 it reports itself skipped (exit 77).
set -euo pipefail

if [ "${VELMOR_FUZZ:-0}" != 1 ]; then
    echo "skipped: set VELMOR_FUZZ=1 to fuzz (ctest -L fuzz)"
    exit 77
fi

here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=${2:-60}

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" > "$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" > "$build.build.log" 2>&1 || { tail -50 "$build.build.log"; exit 1; }

fuzzer="$build/velmor-render-input-fuzz"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
work=$(mktemp -d "${TMPDIR:-/tmp}/velmor-render-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

regressions=("$here"/regressions/*)
if [ -e "${regressions[0]}" ]; then
    echo "replaying ${#regressions[@]} kept inputs"
    "$fuzzer" -rss_limit_mb=2048 "${regressions[@]}"
fi

mkdir -p "$work/corpus" "$work/artifacts"
if ! "$fuzzer" -seed=1 -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$here/seeds" 2> "$work/fuzz.log"; then
    tail -40 "$work/fuzz.log"
    kept="${TMPDIR:-/tmp}/velmor-render-fuzz-crashes"
    mkdir -p "$kept"
    cp "$work"/artifacts/* "$kept"/ 2> /dev/null || true
    echo "crash inputs copied to $kept; add them to $here/regressions/" >&2
    exit 1
fi

grep -E "stat::number_of_executed_units|cov:" "$work/fuzz.log" | tail -2
