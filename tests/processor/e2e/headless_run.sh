#!/usr/bin/env bash
# The run script's headless mode: the window is captured and the JACK dummy driver's blocks
# reach the processor at the real-time pace of 48000 / 512 = 93.75 blocks a second.
#
# usage: headless_run.sh <Velmor binary> <run-headless.sh>
set -euo pipefail

out=$(mktemp -d "${TMPDIR:-/tmp}/velmor-headless-test.XXXXXX")
trap 'rm -rf "$out"' EXIT

seconds=3
report=$("$2" "$1" "$out" $seconds)
echo "$report"

blocks=$(echo "$report" | sed -n 's/^Audio: \([0-9]*\) blocks.*/\1/p')
[ -s "$out/velmor-screenshot.png" ] || { echo "no screenshot was saved" >&2; exit 1; }

# The sleep is a lower bound on the running time; start-up and quitting add a little more,
# and a busy machine may lag the dummy driver. An unpaced device would deliver thousands.
if [ "$blocks" -lt $((seconds * 9375 / 100 / 2)) ] || [ "$blocks" -gt $((seconds * 9375 / 100 * 3)) ]; then
    echo "$blocks blocks in about $seconds s is not the pace of a 48 kHz / 512 device" >&2
    exit 1
fi
