#!/usr/bin/env bash
# Records what the application and the update checker keep in a home folder (existence,
# size, time and checksum of every file), or with --compare checks that nothing changed
# since it was recorded.
#
# usage: real-home-snapshot.sh <home> <snapshot file> [--compare]
set -euo pipefail

home=$1
snapshot=$2

describe ()
{
    for path in "$home/.config/Velmor.settings" "$home/.config/Brimwold"; do
        if [ -e "$path" ] || [ -L "$path" ]; then
            find "$path" -printf '%p %y %s %T@\n' | sort
            find "$path" -type f -exec sha256sum {} + | sort
        else
            echo "$path absent"
        fi
    done
}

if [ "${3:-}" != --compare ]; then
    describe > "$snapshot"
    exit 0
fi

if ! describe | diff "$snapshot" - ; then
    echo "the tests created or changed the above in the real home folder $home" >&2
    exit 1
fi
echo "nothing changed in $home/.config"
