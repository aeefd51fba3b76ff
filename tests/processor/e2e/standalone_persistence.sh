#!/usr/bin/env bash
# The real standalone application on a JACK dummy server: every cycle starts it, drags
# a control with the mouse, quits (close button, SIGINT, SIGTERM, or a SIGKILL a few seconds
# after the change) and checks that the settings file holds the restored state plus exactly
# the change made in that run.
#
# usage: standalone_persistence.sh <Velmor binary> <velmor-settings-probe> [cycles]
set -euo pipefail

source "$(dirname "$0")/../../../tools/session.sh"
session_private_shm "$@"
session_in_xvfb "$@"

app=$1
probe=$2
cycles=${3:-20}

session_begin
session_start_jack
session_write_settings jack

settings=$(session_settings_file)
"$probe" seed "$settings" wobble=40 wear=60 mix=50 tape=2 drive=20
previous=$("$probe" read "$settings")

failures=0

for cycle in $(seq 1 "$cycles"); do
    session_app_start "$app" "$session_dir/app-$cycle.log"
    sleep 0.4

    # Drag diagonally (up and right on odd cycles, down and left on even ones) from the point
    # where a control sits in every editor layout, so the value moves both ways and never pins.
    step=$(( cycle % 2 == 1 ? 6 : -6 ))
    eval "$(xdotool getwindowgeometry --shell "$session_app_window")"
    px=$((X + WIDTH / 2))
    py=$((Y + HEIGHT * 82 / 100))
    xdotool mousemove $px $py mousedown 1
    for i in 1 2 3 4 5; do
        xdotool mousemove $((px + i * step)) $((py - i * step))
    done
    xdotool mouseup 1
    sleep 0.2

    # Most runs quit through the close button; some as a terminal's Ctrl+C or a session
    # ending would. Each must keep the state.
    status=0
    case $((cycle % 10)) in
        0|5) session_app_signal INT || status=$? ;;
        3|8) session_app_signal TERM || status=$? ;;
        4)
            # Killed outright, as by a crash: the state written while running must be there.
            sleep 4.5
            session_app_signal KILL || status=$?
            [ $status -eq 137 ] && status=0
            ;;
        *) session_app_close || status=$? ;;
    esac

    if [ $status -ne 0 ]; then
        echo "cycle $cycle: the application exited with status $status" >&2
        cat "$session_dir/app-$cycle.log" >&2
        failures=$((failures + 1))
        continue
    fi

    if ! current=$("$probe" read "$settings"); then
        echo "cycle $cycle: the settings file holds no processor state after a clean quit" >&2
        failures=$((failures + 1))
        continue
    fi

    # The tape type is never dragged: it must come back as seeded in every run. Every other
    # value either stayed or moved the way the mouse went.
    changed=0
    while read -r before && read -r after <&3; do
        id=${before%%=*}
        old=${before#*=}
        new=${after#*=}
        [ "$old" = "$new" ] && continue
        changed=1
        if [ "$id" = tape ] \
            || { [ $step -gt 0 ] && ! awk "BEGIN { exit !($new > $old) }"; } \
            || { [ $step -lt 0 ] && ! awk "BEGIN { exit !($new < $old) }"; }; then
            echo "cycle $cycle: $id went from $old to $new, which no restore plus this run's change explains" >&2
            failures=$((failures + 1))
        fi
    done < <(echo "$previous") 3< <(echo "$current")

    if [ $changed = 0 ]; then
        echo "cycle $cycle: the drag changed nothing (state $current)" >&2
        failures=$((failures + 1))
    fi

    previous=$current
done

echo "$cycles cycles, $failures failures; last state: $(echo $previous)"
[ $failures -eq 0 ]
