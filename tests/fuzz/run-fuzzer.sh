#!/usr/bin/env bash
# Runs one libFuzzer target: replays its kept crash inputs, then fuzzes from its seeds for
# VELMOR_FUZZ_SECONDS (default 60) with its dictionary. A new crash input is copied to
# ${TMPDIR:-/tmp}/velmor-fuzz-crashes/; add it to the target's regressions/ folder.
#
# usage: run-fuzzer.sh <fuzzer binary> <inputs folder> <largest input in bytes>
set -euo pipefail

fuzzer=$1
inputs=$2
max_len=$3
seconds=${VELMOR_FUZZ_SECONDS:-60}
name=$(basename "$fuzzer")

work=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
trap 'rm -rf "$work"' EXIT

regressions=("$inputs"/regressions/*)
if [ -e "${regressions[0]}" ]; then
    echo "$name: replaying ${#regressions[@]} kept inputs"
    "$fuzzer" -rss_limit_mb=4096 "${regressions[@]}" > "$work/replay.log" 2>&1 \
        || { tail -40 "$work/replay.log"; exit 1; }
fi

options=(-seed="${VELMOR_FUZZ_SEED:-1}" -max_total_time="$seconds" -max_len="$max_len" -timeout=10
         -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$work/artifacts/")
[ -f "$inputs/dictionary" ] && options+=(-dict="$inputs/dictionary")

mkdir -p "$work/corpus" "$work/artifacts"
echo "$name: fuzzing for $seconds s"
if ! "$fuzzer" "${options[@]}" "$work/corpus" "$inputs/seeds" 2> "$work/fuzz.log"; then
    tail -40 "$work/fuzz.log"
    kept="${TMPDIR:-/tmp}/velmor-fuzz-crashes"
    mkdir -p "$kept"
    cp "$work"/artifacts/* "$kept"/ 2> /dev/null || true
    echo "$name: crash inputs copied to $kept; add them to $inputs/regressions/" >&2
    exit 1
fi

grep -E "stat::number_of_executed_units|cov:" "$work/fuzz.log" | tail -2
