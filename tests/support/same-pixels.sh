#!/usr/bin/env bash
# The one way the tests compare a picture a generator made with the committed one: pixel by
# pixel, never the PNG bytes (another compressor or zlib version may pack the same pixels
# differently). Prints how many pixels differ; exits 0 only when none do and both pictures
# have the same size.
# Usage: same-pixels.sh <made.png> <committed.png>
set -euo pipefail
made="$1"
committed="$2"
[ -f "$committed" ] || { echo "$(basename "$committed"): missing"; exit 1; }
size() { identify -format '%wx%h' "$1" 2> /dev/null || echo unreadable; }
if [ "$(size "$made")" != "$(size "$committed")" ]; then
    echo "$(basename "$committed"): $(size "$made") instead of $(size "$committed")"
    exit 1
fi
# compare prints the count, or an error that is not a number.
differing="$(compare -metric AE "$made" "$committed" null: 2>&1 || true)"
echo "$(basename "$committed"): $differing pixels differ"
[ "$differing" = "0" ]
