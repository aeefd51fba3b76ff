#!/usr/bin/env bash
# Every include of ours names its file from the top of the tree ("core/VelmorCore.h"): an
# include written relative to the including file's folder would still compile (the compiler
# looks there first) and hide which layer it reaches into. Generated headers are the
# exceptions. usage: include-style.sh SOURCE-DIR
set -euo pipefail
cd "$1"
status=0

while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    target=$(sed -E 's/.*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<< "$rest")

    case "$target" in
        velmor/Version.h | BinaryData.h) continue ;;
    esac

    if [ ! -f "$target" ]; then
        echo "$file:$line: #include \"$target\" is not a path from the top of the tree" >&2
        status=1
    fi
done < <(
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z '*.cpp' '*.h'
    else
        find . -name 'build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
    fi | xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"')

exit $status
