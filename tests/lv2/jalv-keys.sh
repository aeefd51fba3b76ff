#!/usr/bin/env bash
# The faceplate UI in jalv.gtk3 under a window manager (openbox) takes the keyboard the way a
# well-behaved X11 plug-in UI does, coming from another window: a click on the bare faceplate
# gives it the keys (Tab rings the first button), a click on a knob gives them to the knob
# (Page Up turns it, Ctrl+Z turns it back), and after a click on SAVE the typed name goes
# into the dialog, which Return confirms. Real key and mouse events (xdotool).
# usage: jalv-keys.sh BUNDLE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/session.sh"
source "$here/../editor/screen-controls.sh"
session_private_shm "$@"
session_in_xvfb "$@"
bundle=$(realpath "$1")

session_begin
export XDG_DATA_HOME="$session_dir/data"
mkdir -p "$session_dir/lv2"
ln -s "$bundle" "$session_dir/lv2/"
for vocabulary in /usr/lib/lv2/*.lv2; do
    grep -q "lv2:Specification" "$vocabulary/manifest.ttl" 2> /dev/null && ln -s "$vocabulary" "$session_dir/lv2/"
done
export LV2_PATH="$session_dir/lv2"

session_start_openbox
session_start_jack

jalv.gtk3 -n velmor-keys https://brimwold.audio/plugins/velmor > "$session_dir/jalv.log" 2>&1 &
session_track $!

{ controls_read 60 0.5 && grep -q '^wear ' "$session_dir/controls.txt"; } || session_fail "jalv.gtk3 shows no faceplate"

# Another window has the focus first, as when the user comes from elsewhere.
xmessage -geometry +0+0 "another window" > /dev/null 2>&1 &
session_track $!
other=$(session_find_window '^xmessage$' 50) || session_fail "no other window"
eval "$(xdotool getwindowgeometry --shell "$other")"
xdotool mousemove $((X + 10)) $((Y + 10)) click 1
sleep 0.5
[ "$(xdotool getwindowfocus)" = "$other" ] || session_fail "the other window did not take the focus"

read -r x y _ <<< "$(controls_centre cassette)"
xdotool mousemove "$x" "$y" click 1
sleep 0.4
xdotool key Tab
sleep 0.4
session_screenshot tab
[ "$(controls_accent tab previous)" -gt $(($(controls_accent start previous) + 20)) ] || session_fail "a click on the faceplate did not give it the keys (no ring on < after Tab)"
echo "ok: a click on the faceplate gives it the keys"

read -r x y r <<< "$(controls_centre wear)"
xdotool mousemove "$x" "$y" click 1
sleep 0.4
xdotool key Prior Prior Prior
sleep 0.5
session_screenshot turned
python3 "$screen_check" knob "$session_dir/start.ppm" "$session_dir/turned.ppm" "$x" "$y" "$r" \
    || session_fail "Page Up on the clicked Wear knob did not turn it"
echo "ok: Page Up turns the clicked knob"

xdotool key ctrl+z ctrl+z ctrl+z
sleep 0.5
session_screenshot undone
python3 "$screen_check" knob "$session_dir/undone.ppm" "$session_dir/turned.ppm" "$x" "$y" "$r" \
    || session_fail "Ctrl+Z did not turn the knob back"
echo "ok: Ctrl+Z turns it back"

read -r x y _ <<< "$(controls_centre save)"
xdotool mousemove "$x" "$y" click 1
sleep 0.5
xdotool type --delay 60 "Host Keys"
xdotool key Return
sleep 0.5
[ -f "$XDG_DATA_HOME/Velmor/Presets/Host Keys.xml" ] \
    || session_fail "typing after SAVE and Return saved no preset ($(ls "$XDG_DATA_HOME/Velmor/Presets" 2> /dev/null))"
echo "ok: the SAVE dialog takes the typed name"
echo PASS
