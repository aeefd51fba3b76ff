#!/usr/bin/env bash
# The application's keyboard, with real key and mouse events (xdotool) in a virtual X server,
# bare or under a window manager (openbox):
#   - a fresh window takes Tab at once (nothing clicked): the preset bar's buttons first, each
#     with a focus ring, then the Drive knob, whose arrow keys step it;
#   - Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and redo the knob's steps and preset loads, and
#     Space and Return press the focused button;
#   - after a click on SAVE the typed name goes into the dialog's field, and Return saves it
#     and does nothing else (the preset behind the dialog stays); Escape cancels DELETE;
#     RENAME's field takes the new name;
#   - "Reset to default state" asks first: Escape keeps the settings, Return resets them.
# usage: keyboard-e2e.sh VELMOR-BINARY SETTINGS-PROBE [bare|openbox]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/session.sh"
source "$here/screen-controls.sh"
session_in_xvfb "$@"

app=$1 probe=$2 wm=${3:-bare}

session_begin
session_write_settings unmuted
export XDG_DATA_HOME="$session_dir/data"
presets="$XDG_DATA_HOME/Velmor/Presets"
settings=$(session_settings_file)

if [ "$wm" = openbox ]; then session_start_openbox; fi

key () # <keys...>: typed one after another, a little apart, as a person would
{
    local k
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.15
    done
}

# Starts the application, waits for the faceplate and reads where the controls are.
start ()
{
    session_app_start "$app" "$session_dir/$1.log" || session_fail "no window"
    { controls_read 40 0.25 && grep -q '^drive ' "$session_dir/controls.txt"; } || session_fail "no faceplate on the screen"
}

click () # <control>
{
    local xy
    read -r -a xy <<< "$(controls_centre "$1")"
    xdotool mousemove "${xy[0]}" "${xy[1]}" click 1
    sleep 0.4
}

quit ()
{
    session_app_signal TERM || session_fail "the application did not quit cleanly"
}

value () # <state> <id>
{
    sed -n "s/^$2=//p" <<< "$1"
}

expect () # <what> <expected> <actual>
{
    [ "$2" = "$3" ] || session_fail "$1: expected $2, got $3"
    echo "ok: $1 ($3)"
}

# --- A fresh window: Tab, rings, arrows, undo and redo, Space and Return ---------------------
start fresh
# Nothing is clicked, and the pointer is away from the window.
xdotool mousemove 5 5
sleep 0.3
session_screenshot before-tab
key Tab
session_screenshot first-tab
before=$(controls_accent before-tab previous)
after=$(controls_accent first-tab previous)
[ "$after" -gt $((before + 20)) ] || session_fail "no focus ring on < after the first Tab ($before, then $after accent pixels)"
echo "ok: the first Tab rings < ($before, then $after accent pixels)"

# <, the name, >, SAVE, A, B, COPY (RENAME and DELETE are off for a factory preset), Drive.
key Tab Tab Tab Tab Tab Tab Tab
session_screenshot drive-focused
[ "$(controls_accent drive-focused drive)" -gt $(($(controls_accent before-tab drive) + 20)) ] || session_fail "no focus ring on Drive"
echo "ok: the eighth Tab rings Drive"
key Up Up Up
key ctrl+z
key ctrl+shift+z
key ctrl+z ctrl+z
key ctrl+y
# Back to >: Space loads the next preset, Return the one after; one undo goes back to the
# first of them, a second to the knob's step.
key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
key space
key Return
key ctrl+z ctrl+z
quit
state=$("$probe" read "$settings")
expect "Drive after three steps, undo, redo, two undos and a redo, then two preset loads undone" 2 "$(value "$state" drive)"
expect "Wobble" 25 "$(value "$state" wobble)"

# --- The preset list and the dialogs ------------------------------------------------------------
start dialogs
# The list in the kit's warm dark colours; the sixth entry down is Lo-Fi Haze. Chosen with the
# mouse, the list leaves nothing behind on the faceplate.
click name
key Down Down Down Down Down Down
session_screenshot list
read -r -a well <<< "$(awk '$1 == "name" { print $2, $3, $4, $5 }' "$session_dir/controls.txt")"
list=("${well[0]}" $((well[1] + well[3] + 4)) "${well[2]}" $((well[3] * 12)))
background=$(python3 "$screen_check" colour "$session_dir/list.ppm" "${list[@]}")
expect "the list's background" 211d1a "$background"
read -r lit row <<< "$(python3 "$screen_check" accent "$session_dir/list.ppm" "${list[@]}")"
[ "$row" -gt 0 ] || session_fail "no entry of the list is lit"
xdotool mousemove $((well[0] + 60)) "$row"
sleep 0.2
xdotool click 1
sleep 0.3
session_screenshot list-closed
read -r lit_after _ <<< "$(python3 "$screen_check" accent "$session_dir/list-closed.ppm" "${list[@]}")"
[ "$lit_after" -lt $((lit / 10)) ] || session_fail "the list's lit entry is still on the screen ($lit, then $lit_after accent pixels)"
echo "ok: the list closes at once ($lit, then $lit_after accent pixels where it was)"
chosen=$("$probe" preset "Lo-Fi Haze")
click save
xdotool type --delay 60 "Bus Glue"
key Return
sleep 0.5
[ -f "$presets/Bus Glue.xml" ] || session_fail "typing after SAVE and Return saved no \"Bus Glue\" ($(ls "$presets" 2> /dev/null))"
expect "the values saved as Bus Glue" "$(echo $chosen)" "$(echo $("$probe" preset-file "$presets/Bus Glue.xml"))"

click delete
key Escape
sleep 0.3
[ -f "$presets/Bus Glue.xml" ] || session_fail "Escape in the delete dialog deleted the preset"
echo "ok: Escape cancels DELETE"

click rename
xdotool type --delay 60 "Tape Bus"
key Return
sleep 0.5
[ -f "$presets/Tape Bus.xml" ] && [ ! -f "$presets/Bus Glue.xml" ] || session_fail "RENAME did not take the typed name ($(ls "$presets"))"
echo "ok: RENAME's field takes the typed name"

# Options, then "Reset to default state", three below the first item, which opens under the
# pointer: Escape first, then Return.
reset_state ()
{
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$session_app_window")"
    xdotool mousemove $((X + 30)) $((Y + 14)) click 1
    sleep 0.5
    key Down Down Down Return
    session_find_window '^Reset to default state$' 50 > /dev/null || { session_screenshot no-question; session_fail "Reset to default state asked nothing"; }
    key "$1"
    sleep 0.5
}
reset_state Escape
quit
expect "the settings after Escape in the reset question" "$(echo $chosen)" "$(echo $("$probe" read "$settings"))"

start reset
reset_state Return
quit
state=$("$probe" read "$settings")
expect "Drive after Return in the reset question" 0 "$(value "$state" drive)"
expect "Wobble after Return in the reset question" 25 "$(value "$state" wobble)"
echo PASS
