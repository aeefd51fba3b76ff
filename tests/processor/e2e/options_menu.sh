#!/usr/bin/env bash
# The application's Options menu, worked with the mouse and keys under Xvfb:
# - "Save current state..." on a home without a Documents folder proposes a file in a folder
#   that exists, and Return saves it there; saved again over a read-only file, the file stays
#   as it was and the window says "Not saved";
# - an audio device chosen in the Audio Settings dialog is in the settings file a few seconds
#   later, while the application runs (it is then killed: nothing is saved on the way out);
# - "Check for updates" unticked is remembered, and a start with it off asks the update feed
#   nothing (a start with it on does).
# usage: options_menu.sh VELMOR-BINARY
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../tools/session.sh"
session_private_shm "$@"
session_in_xvfb "$@"
app=$1

session_begin
session_write_settings jack unmuted
session_start_jack
settings=$(session_settings_file)

# The update feed, served on this machine; its log shows every request.
echo '{ "schema": 1, "products": {} }' > "$session_dir/updates.json"
session_start_feed "$session_dir/updates.json" "$session_dir/feed.log"

# click <x> <y>: the pointer goes there first, as a hand would, then clicks (window coordinates).
click ()
{
    xdotool mousemove $((X + $1)) $((Y + $2))
    sleep 0.3
    xdotool click 1
    sleep 0.5
}
# options_item <y>: the entry of the Options menu at that height (Audio Settings at 26, Save
# current state at 58: the first entries, which stay where they are).
options_item ()
{
    click 40 14
    click 90 "$1"
}
settings_value () { sed -n "s/.*name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$settings"; }

session_app_start "$app" "$session_dir/first.log"
eval "$(xdotool getwindowgeometry --shell "$session_app_window")"
for _ in $(seq 50); do grep -q 'GET /updates.json' "$session_dir/feed.log" && break; sleep 0.1; done
grep -q 'GET /updates.json' "$session_dir/feed.log" || session_fail "with update checks on, the feed was not asked"

section=save
[ ! -e "$HOME/Documents" ] || session_fail "the test's home has a Documents folder"
options_item 58
sleep 1
xdotool key Return
for _ in $(seq 30); do [ -s "$HOME/Velmor.xml" ] && break; sleep 0.1; done
[ -s "$HOME/Velmor.xml" ] || session_fail "$section: Save current state did not write \$HOME/Velmor.xml: $(ls -A "$HOME")"
grep -q '<PARAMS' "$HOME/Velmor.xml" || session_fail "$section: \$HOME/Velmor.xml holds no state"
echo "save: the state went to \$HOME/Velmor.xml without a Documents folder"

# Saved again over a read-only file (asked to overwrite, yes): the file stays as it was, and
# the window says "Not saved" with the reason.
section=read-only
chmod 444 "$HOME/Velmor.xml"
cp "$HOME/Velmor.xml" "$session_dir/before.xml"
options_item 58
sleep 1
# Return takes the proposed file, and again answers the question whether to replace it.
alert=""
for answer in 1 2; do
    xdotool key Return
    alert=$(session_find_window '^Not saved$' 20) && break
done
[ -n "$alert" ] || session_fail "$section: no \"Not saved\" in the window"
# Its warning icon is whole: drawn in the alert's left column, clear of the alert's edges.
# (A picture taken while the new window is still being placed can show it shifted: the
# check is made on a few pictures until one passes.)
icon_fits ()
{
    import -window "$alert" "$session_dir/alert.png"
    convert "$session_dir/alert.png" "$session_dir/alert.ppm"
    python3 - "$session_dir/alert.ppm" "$here/../../support" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from ppm import read_ppm
width, height, px = read_ppm(sys.argv[1])
def warm(x, y):  # the icon's colour: strongly red-orange, unlike the grey box and its text
    i = 3 * (y * width + x)
    r, g, b = px[i], px[i + 1], px[i + 2]
    return r > 150 and r - b > 90
icon = [(x, y) for y in range(height) for x in range(min(width, 90)) if warm(x, y)]
xs, ys = [x for x, _ in icon], [y for _, y in icon]
report = f"{len(icon)} icon pixels" + (f", x {min(xs)}-{max(xs)}, y {min(ys)}-{max(ys)}" if icon else "")
open(sys.argv[1].replace("alert.ppm", "icon.txt"), "w").write(report)
print("alert icon:", report)
sys.exit(0 if len(icon) > 400 and min(xs) >= 4 and min(ys) >= 4 and max(xs) < 80 else 1)
PY
}
fits=0
for _ in $(seq 10); do
    if icon_fits; then fits=1; break; fi
    sleep 0.3
done
[ "$fits" = 1 ] || session_fail "$section: the alert's icon does not fit: $(cat "$session_dir/icon.txt")"
cmp -s "$HOME/Velmor.xml" "$session_dir/before.xml" || session_fail "$section: the read-only file was replaced"
[ "$(stat -c %a "$HOME/Velmor.xml")" = 444 ] || session_fail "$section: its mode was changed"
xdotool key Return
sleep 0.5
echo "read-only: the file stayed as it was and the window said Not saved"

# Audio Settings: the device type's list, from JACK to ALSA.
section=device
grep -q 'deviceType="JACK"' "$settings" || session_fail "the settings do not start on JACK"
options_item 26
dialog=$(session_find_window '^Audio Settings$' 40) || session_fail "$section: the Audio Settings dialog did not open"
sleep 0.5
# The device type's list sits under the mute row.
DX=0 DY=0
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^X=/DX=/; s/^Y=/DY=/')"
# The list opens under it: ALSA, JACK. On a busy machine a click can come before the list is
# up, so the choice is made again until the settings (written a few seconds after a change)
# hold it.
for _ in 1 2 3; do
    xdotool mousemove $((DX + 300)) $((DY + 63)); sleep 0.3; xdotool click 1; sleep 1
    xdotool mousemove $((DX + 300)) $((DY + 88)); sleep 0.3; xdotool click 1
    for _ in $(seq 60); do grep -q 'deviceType="ALSA"' "$settings" && break 2; sleep 0.1; done
done
xdotool windowfocus "$dialog"
xdotool key Escape
sleep 0.5

# "Check for updates" off: the menu's last entry, which Up reaches first.
click 40 14
xdotool key Up Return
for _ in $(seq 100); do
    grep -q 'deviceType="ALSA"' "$settings" && [ "$(settings_value checkForUpdates)" = 0 ] && break
    sleep 0.1
done
session_app_signal KILL || true
grep -q 'deviceType="ALSA"' "$settings" ||
    session_fail "$section: the device chosen is not in the settings while the application runs: $(grep -o 'deviceType="[^"]*"' "$settings")"
echo "device: ALSA chosen, in the settings before the application was killed"
[ "$(settings_value checkForUpdates)" = 0 ] ||
    session_fail "updates: Check for updates unticked is not in the settings ($(settings_value checkForUpdates))"

# With checks off, a new start asks the feed nothing.
section=updates
: > "$session_dir/feed.log"
session_write_settings jack unmuted
sed -i 's|</PROPERTIES>|  <VALUE name="checkForUpdates" val="0"/>\n</PROPERTIES>|' "$settings"
session_app_start "$app" "$session_dir/second.log"
sleep 3
session_app_signal TERM || true
if grep -q 'GET' "$session_dir/feed.log"; then session_fail "$section: with Check for updates off, the feed was asked"; fi
echo "updates: off is remembered, and a start with it off asks the feed nothing"
echo "PASS"
