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
session_in_xvfb "$@"

app=$1 probe=$2 wm=${3:-bare}

session_begin
session_write_settings unmuted
export XDG_DATA_HOME="$session_dir/data"
presets="$XDG_DATA_HOME/Velmor/Presets"
settings=$(session_settings_file)

if [ "$wm" = openbox ]; then
    # A configuration of the session's own: no user's or system's menus and key bindings.
    mkdir -p "$HOME/.config/openbox"
    cp /etc/xdg/openbox/rc.xml "$HOME/.config/openbox/rc.xml"
    openbox --sm-disable > "$session_dir/openbox.log" 2>&1 &
    session_track $!
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q window && break
        sleep 0.1
    done
fi

shot () # <name>: a screenshot of the screen as PPM
{
    import -window root "$session_dir/$1.png"
    convert "$session_dir/$1.png" "$session_dir/$1.ppm"
}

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
    for _ in $(seq 40); do
        shot start
        python3 "$here/screen-check.py" controls "$session_dir/start.ppm" > "$session_dir/controls.txt" && break
        sleep 0.25
    done
    grep -q '^drive ' "$session_dir/controls.txt" || session_fail "no faceplate on the screen"
}

centre () # <control>: its middle on the screen, "X Y"
{
    awk -v n="$1" '$1 == n { print int($2 + $4 / 2), int($3 + $5 / 2) }' "$session_dir/controls.txt"
}

click () # <control>
{
    local xy
    read -r -a xy <<< "$(centre "$1")"
    xdotool mousemove "${xy[0]}" "${xy[1]}" click 1
    sleep 0.4
}

accent () # <screenshot> <control>: accent pixels on the control and 3 px around it
{
    local r
    read -r -a r <<< "$(awk -v n="$2" '$1 == n { print $2 - 3, $3 - 3, $4 + 6, $5 + 6 }' "$session_dir/controls.txt")"
    python3 "$here/screen-check.py" accent "$session_dir/$1.ppm" "${r[@]}" | cut -d' ' -f1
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
shot before-tab
key Tab
shot first-tab
before=$(accent before-tab previous)
after=$(accent first-tab previous)
[ "$after" -gt $((before + 20)) ] || session_fail "no focus ring on < after the first Tab ($before, then $after accent pixels)"
echo "ok: the first Tab rings < ($before, then $after accent pixels)"

# <, the name, >, SAVE, A, B, COPY (RENAME and DELETE are off for a factory preset), Drive.
key Tab Tab Tab Tab Tab Tab Tab
shot drive-focused
[ "$(accent drive-focused drive)" -gt $(($(accent before-tab drive) + 20)) ] || session_fail "no focus ring on Drive"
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
shot list
read -r -a well <<< "$(awk '$1 == "name" { print $2, $3, $4, $5 }' "$session_dir/controls.txt")"
list=("${well[0]}" $((well[1] + well[3] + 4)) "${well[2]}" $((well[3] * 12)))
background=$(python3 "$here/screen-check.py" colour "$session_dir/list.ppm" "${list[@]}")
expect "the list's background" 211d1a "$background"
read -r lit row <<< "$(python3 "$here/screen-check.py" accent "$session_dir/list.ppm" "${list[@]}")"
[ "$row" -gt 0 ] || session_fail "no entry of the list is lit"
xdotool mousemove $((well[0] + 60)) "$row"
sleep 0.2
xdotool click 1
sleep 0.3
shot list-closed
read -r lit_after _ <<< "$(python3 "$here/screen-check.py" accent "$session_dir/list-closed.ppm" "${list[@]}")"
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
    session_find_window '^Reset to default state$' 50 > /dev/null || { shot no-question; session_fail "Reset to default state asked nothing"; }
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
