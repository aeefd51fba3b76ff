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
session_private_shm "$@"
session_in_xvfb "$@"
bundle=$(realpath "$1")
check="$here/../editor/screen-check.py"

session_begin
export XDG_DATA_HOME="$session_dir/data"
mkdir -p "$session_dir/lv2"
ln -s "$bundle" "$session_dir/lv2/"
for vocabulary in /usr/lib/lv2/*.lv2; do
    grep -q "lv2:Specification" "$vocabulary/manifest.ttl" 2> /dev/null && ln -s "$vocabulary" "$session_dir/lv2/"
done
export LV2_PATH="$session_dir/lv2"

mkdir -p "$HOME/.config/openbox"
cp /etc/xdg/openbox/rc.xml "$HOME/.config/openbox/rc.xml"
openbox --sm-disable > "$session_dir/openbox.log" 2>&1 &
session_track $!
session_start_jack

jalv.gtk3 -n velmor-keys https://brimwold.audio/plugins/velmor > "$session_dir/jalv.log" 2>&1 &
session_track $!

shot ()
{
    import -window root "$session_dir/$1.png"
    convert "$session_dir/$1.png" "$session_dir/$1.ppm"
}

for _ in $(seq 60); do
    sleep 0.5
    shot start
    python3 "$check" controls "$session_dir/start.ppm" > "$session_dir/controls.txt" 2> /dev/null && break
done
grep -q '^wear ' "$session_dir/controls.txt" || session_fail "jalv.gtk3 shows no faceplate"

centre () # <control>: "X Y R"
{
    awk -v n="$1" '$1 == n { print int($2 + $4 / 2), int($3 + $5 / 2), int($4 / 2 - 2) }' "$session_dir/controls.txt"
}

# Another window has the focus first, as when the user comes from elsewhere.
xmessage -geometry +0+0 "another window" > /dev/null 2>&1 &
session_track $!
other=$(session_find_window '^xmessage$' 50) || session_fail "no other window"
eval "$(xdotool getwindowgeometry --shell "$other")"
xdotool mousemove $((X + 10)) $((Y + 10)) click 1
sleep 0.5
[ "$(xdotool getwindowfocus)" = "$other" ] || session_fail "the other window did not take the focus"

accent () # <screenshot> <control>: accent pixels on the control and 3 px around it
{
    local r
    read -r -a r <<< "$(awk -v n="$2" '$1 == n { print $2 - 3, $3 - 3, $4 + 6, $5 + 6 }' "$session_dir/controls.txt")"
    python3 "$check" accent "$session_dir/$1.ppm" "${r[@]}" | cut -d' ' -f1
}

read -r x y _ <<< "$(centre cassette)"
xdotool mousemove "$x" "$y" click 1
sleep 0.4
xdotool key Tab
sleep 0.4
shot tab
[ "$(accent tab previous)" -gt $(($(accent start previous) + 20)) ] || session_fail "a click on the faceplate did not give it the keys (no ring on < after Tab)"
echo "ok: a click on the faceplate gives it the keys"

read -r x y r <<< "$(centre wear)"
xdotool mousemove "$x" "$y" click 1
sleep 0.4
xdotool key Prior Prior Prior
sleep 0.5
shot turned
python3 "$check" knob "$session_dir/start.ppm" "$session_dir/turned.ppm" "$x" "$y" "$r" \
    || session_fail "Page Up on the clicked Wear knob did not turn it"
echo "ok: Page Up turns the clicked knob"

xdotool key ctrl+z ctrl+z ctrl+z
sleep 0.5
shot undone
python3 "$check" knob "$session_dir/undone.ppm" "$session_dir/turned.ppm" "$x" "$y" "$r" \
    || session_fail "Ctrl+Z did not turn the knob back"
echo "ok: Ctrl+Z turns it back"

read -r x y _ <<< "$(centre save)"
xdotool mousemove "$x" "$y" click 1
sleep 0.5
xdotool type --delay 60 "Host Keys"
xdotool key Return
sleep 0.5
[ -f "$XDG_DATA_HOME/Velmor/Presets/Host Keys.xml" ] \
    || session_fail "typing after SAVE and Return saved no preset ($(ls "$XDG_DATA_HOME/Velmor/Presets" 2> /dev/null))"
echo "ok: the SAVE dialog takes the typed name"
echo PASS
