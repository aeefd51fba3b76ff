#!/usr/bin/env bash
# The application under Xvfb remembers its window: resized and moved, then quit, it opens
# again at that size and place; a remembered place on no screen comes back onto the screen.
# usage: standalone-window-e2e.sh VELMOR-BINARY
set -euo pipefail
source "$(dirname "$0")/../../tools/session.sh"
session_private_shm "$@"
session_in_xvfb "$@"
app=$1

session_begin
session_write_settings unmuted

geometry ()
{
    xdotool getwindowgeometry "$session_app_window" | awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] }
                                                          /Geometry/ { split($2, s, "x"); print x, y, s[1], s[2] }'
}

# settled <awk condition on x, y, w, h>: waits up to 10 s until the window's geometry meets the
# condition and two readings a moment apart agree (the window keeps its editor's limits and
# aspect, so the size it settles at is the application's answer to the request).
settled ()
{
    local before="" now
    for _ in $(seq 50); do
        now=$(geometry)
        if [ "$now" = "$before" ] && echo "$now" | awk "{ x = \$1; y = \$2; w = \$3; h = \$4; exit !($1) }"; then
            return 0
        fi
        before=$now
        sleep 0.2
    done
}

session_app_start "$app" "$session_dir/first.log"
[ -n "$session_app_window" ] || session_fail "no window"
xdotool windowsize "$session_app_window" 977 700
settled 'w > 758' || true
xdotool windowmove "$session_app_window" 123 45
settled 'x == 123 && y == 45' || true
read -r x1 y1 w1 h1 <<< "$(geometry)"
[ "$w1" -gt 758 ] || session_fail "the window did not grow (${w1}x$h1)"
session_app_signal TERM

session_app_start "$app" "$session_dir/second.log"
[ -n "$session_app_window" ] || session_fail "no window the second time"
read -r x2 y2 w2 h2 <<< "$(geometry)"
echo "left at $x1,$y1 ${w1}x$h1, reopened at $x2,$y2 ${w2}x$h2"
[ "$w2" = "$w1" ] && [ "$h2" = "$h1" ] || session_fail "size not remembered: ${w1}x$h1, then ${w2}x$h2"
[ "$x2" = "$x1" ] && [ "$y2" = "$y1" ] || session_fail "place not remembered: $x1,$y1, then $x2,$y2"
session_app_signal TERM

# A place far right of the 1280 x 1024 screen, as after a second monitor was unplugged.
settings=$(session_settings_file)
sed -i -e 's/name="windowX" val="[-0-9]*"/name="windowX" val="4000"/' "$settings"
grep -q 'name="windowX" val="4000"' "$settings" || session_fail "no windowX in the settings"
session_app_start "$app" "$session_dir/third.log"
read -r x3 y3 w3 h3 <<< "$(geometry)"
echo "remembered at 4000,$y1, opened at $x3,$y3 ${w3}x$h3"
[ $((x3 + w3)) -le 1280 ] && [ "$x3" -ge 0 ] || session_fail "the window is off the screen at $x3,$y3"
[ "$w3" = "$w1" ] || session_fail "the size changed on the way back: ${w3}x$h3"
session_app_signal TERM
echo "PASS"
