#!/usr/bin/env bash
# The committed icons are what the generator draws: draw them again and compare the bitmaps
# pixel by pixel and the scalable icon byte by byte.
# Usage: icon-matches.sh <velmor-app-icon> <repository root>
set -euo pipefail
generator="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$generator" "$work" > /dev/null
status=0
for drawn in "$work"/velmor-*.png; do
    "$root/tests/support/same-pixels.sh" "$drawn" "$root/assets/icons/$(basename "$drawn")" || status=1
done
if cmp -s "$work/velmor.svg" "$root/assets/icons/velmor.svg"; then
    echo "velmor.svg: same"
else
    echo "velmor.svg: differs"
    status=1
fi
[ $status -eq 0 ] || echo "regenerate them with assets/generators/app-icon/regenerate.sh"
exit $status
