#!/usr/bin/env bash
# End to end: the real standalone application in an X server (Xvfb) with JACK's dummy driver
# and a 440 Hz tone fed into its input. Passes when a screenshot shows the faceplate with its
# two meters, the output meter's needle has left its rest position while the tone plays, a
# mouse drag turns a knob, and a click on the logo plate opens the about box.
#
# Usage: standalone-e2e.sh <standalone-binary> [directory for the screenshots]
# VELMOR_E2E_CPU_SECONDS=10 also prints the application's CPU use over that many seconds
# with the window open and audio running.
set -euo pipefail

app="$(realpath "$1")"
keep="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"

# A private X server, home, update folder and JACK server, so nothing here touches another run.
source "$here/../../tools/session.sh"
session_private_shm "$@"
session_in_xvfb "$@"
session_begin

# Open JACK at once, and let the input through.
session_write_settings jack unmuted

wait_for_port()
{
    for _ in $(seq 100); do
        port="$(jack_lsp 2>/dev/null | grep -E "$1" | head -${2:-1} || true)"
        [ -n "$port" ] && { echo "$port"; return 0; }
        sleep 0.1
    done
    return 1
}

# A private JACK server, then the application, which opens JACK when it starts. JACK's
# client set-up occasionally fails when several servers start at once on a busy machine:
# that is the test rig, not the application, so the set-up is tried up to three times.
start_session()
{
    session_start_jack || return 1
    session_app_start "$app" "$session_dir/app.log" || return 1
    inputs="$(wait_for_port '^Velmor:in' 2)" || return 1
}

for attempt in 1 2 3; do
    start_session && break
    echo "JACK session set-up failed (attempt $attempt)" >&2
    [ "$attempt" = 3 ] && session_fail "Velmor did not come up with JACK inputs"
    [ -n "$session_app_pid" ] && session_stop "$session_app_pid"
    session_stop "$session_jack_pid"
    sleep 1
done
app_pid=$session_app_pid
window=$session_app_window

# CPU use of the application over the measuring time, in percent of one core.
measure_cpu()
{
    [ -n "${VELMOR_E2E_CPU_SECONDS:-}" ] || return 0
    ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
    local t0 s0 t1 s1
    t0="$(ticks)"; s0="$(date +%s.%N)"
    sleep "$VELMOR_E2E_CPU_SECONDS"
    t1="$(ticks)"; s1="$(date +%s.%N)"
    awk -v t="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" -v s0="$s0" -v s1="$s1" -v what="$1" \
        'BEGIN { printf "CPU %s: %.1f %% of one core over %.1f s\n", what, 100 * t / hz / (s1 - s0), s1 - s0 }'
}

sleep 1.5
measure_cpu "(window open, audio running, silence: needles at rest)"
import -window root "$session_dir/rest.png"

jack_metro -n tone -b 60 -f 440 -A 0.8 -D 990 -a 1 -d 1 > "$session_dir/tone.log" 2>&1 &
session_track $!
tone="$(wait_for_port '^tone:')" || session_fail "no tone port"
for input in $inputs; do
    jack_connect "$tone" "$input"
done

sleep 2
measure_cpu "(window open, audio running, 440 Hz tone: needles moving)"
import -window root "$session_dir/playing.png"
import -window "$window" "$session_dir/window.png"

if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$session_dir/rest.png" "$session_dir/playing.png" "$session_dir/window.png" "$keep/"
fi

convert "$session_dir/rest.png" "$session_dir/rest.ppm"
convert "$session_dir/playing.png" "$session_dir/playing.ppm"
python3 "$here/screen-check.py" needle "$session_dir/rest.ppm" "$session_dir/playing.ppm" | tee "$session_dir/needle.txt" || session_fail "needle check"

# An upward mouse drag on the Wobble knob turns it.
read -r _ knob_x knob_y knob_r < <(grep '^wobble ' "$session_dir/needle.txt")
xdotool mousemove "$knob_x" "$knob_y" mousedown 1 mousemove "$knob_x" $((knob_y - 20)) \
        mousemove "$knob_x" $((knob_y - 40)) mouseup 1
sleep 0.5
session_screenshot dragged
python3 "$here/screen-check.py" knob "$session_dir/playing.ppm" "$session_dir/dragged.ppm" "$knob_x" "$knob_y" "$knob_r" || session_fail "knob drag"

# A click on the logo plate opens the about box: a second window named Velmor.
read -r _ plate_x plate_y < <(grep '^plate ' "$session_dir/needle.txt")
xdotool mousemove "$plate_x" "$plate_y" click 1
for _ in $(seq 50); do
    [ "$(xdotool search --name '^Velmor$' | wc -l)" -ge 2 ] && break
    sleep 0.1
done
[ "$(xdotool search --name '^Velmor$' | wc -l)" -ge 2 ] || session_fail "the logo plate opened no about box"
[ -n "$keep" ] && import -window root "$keep/about.png"
echo "about box open"
echo "1 passed, 0 failed"
