#!/usr/bin/env bash
# The application draws its texts from the fonts it carries: run where the framework finds no
# font on the system (an empty font path, an empty font configuration, as on a minimal
# system without fontconfig's fonts.conf), its window title, the Options menu, the bar over
# the faceplate, the Save dialog and the Audio Settings dialog all show text.
# usage: text-without-fonts-e2e.sh VELMOR-BINARY (the build's, or the installed package's)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../tools/session.sh"
session_private_shm "$@"
session_in_xvfb "$@"
app=$1
ink="$here/../support/text-ink.py"

session_begin
session_write_settings
mkdir -p "$session_dir/no-fonts"
echo '<?xml version="1.0"?><fontconfig></fontconfig>' > "$session_dir/fonts.conf"
export JUCE_FONT_PATH="$session_dir/no-fonts" FONTCONFIG_FILE="$session_dir/fonts.conf"

failures=0
# expect_text <what> <image> <x> <y> <w> <h>: the rectangle of the image holds text.
expect_text ()
{
    local what=$1 image=$2
    shift 2
    convert "$image" "$image.ppm"
    local count
    count=$(python3 "$ink" ink "$image.ppm" "$@")
    echo "$what: $count text pixels"
    if [ "$count" -lt 40 ]; then
        echo "FAIL: no text in $what"
        failures=$((failures + 1))
    fi
}

session_app_start "$app" "$session_dir/app.log"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$session_app_window")"
import -window "$session_app_window" "$session_dir/window.png"
expect_text "the window title" "$session_dir/window.png" $((WIDTH / 2 - 60)) 2 120 24
expect_text "the Options button" "$session_dir/window.png" 14 9 46 11
# The bar that says the input is muted, under the title.
expect_text "the bar under the title" "$session_dir/window.png" 10 34 300 20

# The Options menu opens at its button; its texts start 20 px in (a strip of the narrowest
# menu, the one with blank items).
xdotool mousemove $((X + 40)) $((Y + 14)) click 1
sleep 0.6
import -window root -crop 36x130+$((X + 54))+$((Y + 20)) "$session_dir/menu.png"
expect_text "the Options menu" "$session_dir/menu.png" 0 0 36 130
xdotool key Escape
sleep 0.4

# Options, Audio Settings...: the framework's labels.
xdotool mousemove $((X + 40)) $((Y + 14)) click 1
sleep 0.6
xdotool mousemove $((X + 90)) $((Y + 26))
sleep 0.3
xdotool click 1
if dialog=$(session_find_window '^Audio Settings$' 40); then
    sleep 0.5
    import -window "$dialog" "$session_dir/audio.png"
    expect_text "the Audio Settings dialog" "$session_dir/audio.png" 10 0 160 100
    xdotool windowclose "$dialog" 2> /dev/null || xdotool windowunmap "$dialog"
    sleep 0.4
else
    echo "FAIL: the Audio Settings dialog did not open"
    failures=$((failures + 1))
fi

# SAVE in the preset bar asks for a name.
xdotool mousemove $((X + 308)) $((Y + 72))
sleep 0.3
xdotool click 1
sleep 0.6
import -window "$session_app_window" "$session_dir/save.png"
# Its line of text, above the name field.
expect_text "the Save dialog" "$session_dir/save.png" $((WIDTH / 2 - 165)) $((HEIGHT / 2 - 30)) 220 24

session_app_signal TERM || true
[ "$failures" -eq 0 ] || session_fail "$failures place(s) without text"
echo "PASS"
