#!/usr/bin/env bash
# The documents say what the programs do: every option velmor-render --help lists is
# described in its manual page and named in README's section on rendering, and the manual
# page describes no option the program lacks; the values README's synopsis offers for an
# option are the ones --help and the manual page give; both manual pages and CONTRIBUTING
# name the same engine paths; every screenshot the metainfo declares has the size it states;
# the changelog's newest entry is this version, and LICENSE holds the GPL-3.0.
# usage: docs-agree.sh <source dir> <velmor-render> <build dir> <app id>
set -euo pipefail
source_dir=$1
render=$2
build=$3
app_id=$4
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

manual() { MANWIDTH=200 MAN_KEEP_FORMATTING=0 man -l "$build/man/$1.1" 2> /dev/null | col -b; }
manual velmor-render > "$work/render.txt"
manual velmor > "$work/velmor.txt"
[ -s "$work/render.txt" ] || fail "man velmor-render renders nothing"

# The options, as the program lists them and as the page's OPTIONS section heads its entries.
"$render" --help | sed -n 's/^  \(-[^ ,]*\)\(, \(-[^ ]*\)\)\{0,1\}.*/\1 \3/p' | tr ' ' '\n' | grep . | sort -u > "$work/help-options"
sed -n '/^OPTIONS$/,/^[A-Z][A-Z ]*$/p' "$work/render.txt" | grep -oE '^ {7}-[-a-z]*(, -[-a-z]+)?' |
    tr -d ' ' | tr ',' '\n' | grep . | sort -u > "$work/man-options"
echo "--help: $(tr '\n' ' ' < "$work/help-options")"
echo "manual: $(tr '\n' ' ' < "$work/man-options")"
[ "$(wc -l < "$work/help-options")" -ge 10 ] || fail "--help lists too few options"
comm -23 "$work/help-options" "$work/man-options" | sed 's/^/man velmor-render does not describe /' > "$work/missing"
comm -13 "$work/help-options" "$work/man-options" | sed 's/^/--help does not list /' >> "$work/missing"
while read -r line; do fail "$line"; done < "$work/missing"

# README's section on rendering names every option but the help itself and "--".
sed -n '/^## Rendering files/,/^## /p' "$source_dir/README.md" > "$work/readme-render"
while read -r option; do
    case "$option" in -h | --help | --) continue ;; esac
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$work/readme-render" || fail "README's rendering section does not name $option"
done < "$work/help-options"

# Each "--option a|b|c" of README's synopsis: every value is in --help and in the manual page.
for choice in $(grep -oE -- '--[a-z-]+ [a-z0-9]+(\|[a-z0-9]+)+' "$work/readme-render" | tr ' ' '=' | sort -u); do
    option=${choice%%=*}
    help_line="$("$render" --help | grep -E -- "^  $option " || true)"
    man_entry="$(sed -n "/^ \{7\}$option /,/^ \{7\}-/p" "$work/render.txt")"
    for value in $(tr '|' ' ' <<< "${choice#*=}"); do
        grep -qw -- "$value" <<< "$help_line" || fail "README offers $option $value, --help does not: $help_line"
        grep -qw -- "$value" <<< "$man_entry" || fail "README offers $option $value, man velmor-render does not"
    done
done

# The engine paths: the same names in both pages and in CONTRIBUTING.
paths() { grep -A4 -E '^ {7}VELMOR_ENGINE_PATH' "$1" | grep -oE '\b(avx3|avx2|sse4|sse2|neon|scalar)\b' | sort -u | tr '\n' ' '; }
contributing="$(tr '\n' ' ' < "$source_dir/CONTRIBUTING.md" | { grep -oE '`VELMOR_ENGINE_PATH` names another one \([^)]*\)' || true; } |
    grep -oE '\b(avx3|avx2|sse4|sse2|neon|scalar)\b' | sort -u | tr '\n' ' ')"
echo "engine paths: man velmor-render: $(paths "$work/render.txt")/ man velmor: $(paths "$work/velmor.txt")/ CONTRIBUTING: $contributing"
[ -n "$contributing" ] || fail "CONTRIBUTING names no engine paths"
[ "$(paths "$work/render.txt")" = "$contributing" ] || fail "man velmor-render's engine paths differ from CONTRIBUTING's"
[ "$(paths "$work/velmor.txt")" = "$contributing" ] || fail "man velmor's engine paths differ from CONTRIBUTING's"

# The metainfo's screenshots are the pictures of docs/ at the sizes it declares.
metainfo="$build/packaging/$app_id.metainfo.xml"
count=0
while read -r width height name; do
    picture="$(find "$source_dir/docs" -name "$name" | head -n 1)"
    count=$((count + 1))
    if [ -z "$picture" ]; then
        fail "metainfo names $name, which docs/ does not have"
        continue
    fi
    actual="$(identify -format '%wx%h' "$picture")"
    echo "$name: declared ${width}x$height, is $actual"
    [ "$actual" = "${width}x$height" ] || fail "$name is $actual, the metainfo says ${width}x$height"
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/<]*\)</image>.*|\1 \2 \3|p' "$metainfo")
[ "$count" -gt 0 ] || fail "the metainfo declares no screenshots"

# The changelog's newest entry is this version, and the licence is the GPL's text.
version="$("$render" --version | sed 's/^velmor-render //')"
newest="$(sed -n 's/^## \([0-9][^ ]*\).*/\1/p' "$source_dir/CHANGELOG.md" | head -n 1)"
echo "changelog: newest entry $newest, the programs say $version"
[ "$newest" = "$version" ] || fail "CHANGELOG.md's newest entry is ${newest:-missing}, the version is $version"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$source_dir/LICENSE" && grep -q 'Version 3, 29 June 2007' "$source_dir/LICENSE" ||
    fail "LICENSE does not hold the GPL-3.0 text"

[ "$failures" -eq 0 ] || { echo "$failures disagreement(s)"; exit 1; }
echo "PASS"
