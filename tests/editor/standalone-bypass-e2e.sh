#!/usr/bin/env bash
# The application's faceplate switches, clicked with the mouse under Xvfb: the lamp under the
# tape buttons goes dark as it bypasses the tape, the latency switch turns amber; both are in
# the settings file after a quit, and the next start shows them as they were left.
# usage: standalone-bypass-e2e.sh VELMOR-BINARY VELMOR-SETTINGS-PROBE
set -euo pipefail
source "$(dirname "$0")/../../tools/session.sh"
session_private_shm "$@"
session_in_xvfb "$@"
app=$1 probe=$2
here=$(cd "$(dirname "$0")" && pwd)

session_begin
session_write_settings unmuted

# Screen positions of faceplate points (design units, 1000 across the face), from where the
# editor is measured to be in a screenshot.
shot=0
take_shot ()
{
    shot=$((shot + 1))
    session_screenshot "shot-$shot"
    read -r ex ey ew _ <<< "$(python3 "$here/screen-check.py" editor "$session_dir/shot-$shot.ppm" |
        awk '/^editor/ { print $2, $3, $4, $5 }')" || true
    [ -n "${ew:-}" ] || session_fail "no faceplate in the screenshot"
}
at () # <design x> <design y>: "X Y" on the screen
{
    awk -v x="$1" -v y="$2" -v ex="$ex" -v ey="$ey" -v ew="$ew" \
        'BEGIN { s = ew / 750; printf "%d %d\n", ex + x * 0.75 * s, ey + (26 + y * 0.75) * s }'
}
# The pixel at a faceplate point in the last screenshot, as "R G B".
pixel ()
{
    read -r x y <<< "$(at "$1" "$2")"
    convert "$session_dir/shot-$shot.png" -format "%[pixel:p{$x,$y}]" info: | tr -c '0-9\n' ' ' | awk '{ print $1, $2, $3 }'
}
lamp_lit () { read -r r g b <<< "$(pixel 209 512.5)"; [ $((r + g + b)) -gt 600 ]; }
switch_amber () { read -r r g b <<< "$(pixel 80 546)"; [ "$r" -gt 180 ] && [ "$b" -lt 100 ]; }
click () { read -r x y <<< "$(at "$1" "$2")"; xdotool mousemove "$x" "$y" sleep 0.2 click 1 sleep 0.5; }

session_app_start "$app" "$session_dir/first.log"
sleep 1
take_shot
lamp_lit || session_fail "the lamp is not lit at first ($(pixel 209 512.5))"
! switch_amber || session_fail "latency compensation is on at first"

click 209 512.5
click 126 546
take_shot
! lamp_lit || session_fail "the lamp is still lit after the click ($(pixel 209 512.5))"
switch_amber || session_fail "the latency switch is not amber after the click ($(pixel 80 546))"
session_app_close || session_fail "the application did not quit"

state=$("$probe" xml "$(session_settings_file)")
grep -qE '<PARAM id="bypass" value="1(\.0)?"' <<< "$state" || session_fail "the settings file has no bypass: $state"
grep -qE '<PARAM id="latencyCompensation" value="1(\.0)?"' <<< "$state" ||
    session_fail "the settings file has no latency compensation: $state"

session_app_start "$app" "$session_dir/second.log"
sleep 1
take_shot
! lamp_lit || session_fail "the lamp is lit again after a restart"
switch_amber || session_fail "latency compensation is off again after a restart"
session_app_signal TERM || true
echo "PASS lamp and latency switch clicked, saved and shown again after a restart"
