#!/usr/bin/env bash
# Every version a user or a host reads is the release the top-level CMakeLists.txt names in
# project(Velmor VERSION ...): the application's and the renderer's --version, the LV2
# Turtle's minor and micro version, and the version the VST3 plug-in reports to a host.
# Usage: versions-agree.sh <repository root> <velmor> <velmor-render> <LV2 bundle> <velmor-host> <VST3 bundle>
set -euo pipefail
root="$1"
app="$2"
render="$3"
lv2="$4"
host="$5"
vst3="$6"
status=0
fail() { echo "FAIL $*"; status=1; }

version="$(sed -n 's/^project(Velmor VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' "$root/CMakeLists.txt")"
[ -n "$version" ] || { echo "FAIL no project(Velmor VERSION x.y.z) line in $root/CMakeLists.txt"; exit 1; }
IFS=. read -r _ minor patch <<< "$version"
echo "project version: $version"

[ "$("$app" --version)" = "velmor $version" ] || fail "velmor --version: $("$app" --version)"
[ "$("$render" --version)" = "velmor-render $version" ] || fail "velmor-render --version: $("$render" --version)"

ttl="$lv2/Velmor.ttl"
grep -qx "    lv2:minorVersion $minor ;" "$ttl" || fail "$ttl: $(grep minorVersion "$ttl")"
grep -qx "    lv2:microVersion $patch ;" "$ttl" || fail "$ttl: $(grep microVersion "$ttl")"

listed="$("$host" list vst3 "$vst3" 2>&1 | head -n 1 || true)"
[ "$listed" = "Velmor $version (VST3)" ] || fail "the VST3 plug-in reports: $listed"

[ $status -eq 0 ] && echo "all report $version"
exit $status
