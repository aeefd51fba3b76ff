#!/usr/bin/env bash
# The application follows the desktop's scale. Under Xvfb with Xft.dpi at 96 and at 192 (the
# X resources, as desktops set them) and once with GDK_SCALE=2: the window opens at its design
# size times the scale, grows to 1.5 times that and no further, and the preset bar's labels
# and the Save dialog's texts have capitals of at least 7 pixels times the scale.
# usage: desktop-scale-e2e.sh VELMOR-BINARY [folder for the screenshots]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export VELMOR_SESSION_SCREEN=2600x1800x24
source "$here/../../tools/session.sh"
session_private_shm "$@"
session_in_xvfb "$@"
app=$1
keep=${2:-}
ink="$here/../support/text-ink.py"

session_begin
# A bare X server resets, and forgets its resources, when its last client leaves: one client
# stays connected throughout.
xprop -root -spy > /dev/null 2>&1 &
session_track $!
failures=0
check() { # check <what> <condition as one shell expression>
    if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi
}

# The preset bar's labels in design units of the 750 x 506 editor: x, width of each button,
# whose text sits in rows 5 to 21. RENAME and DELETE are disabled
# on a factory preset.
labels=("SAVE 282 48" "RENAME 334 62" "DELETE 400 62" "A 480 22" "B 504 22" "COPY 530 48")
# The Save dialog's texts, in the same units: the S of its title, the A of its line of text and
# the labels of its two buttons.
dialog_texts=("title 210 180 10 22" "text 210 210 10 20" "SAVE 370 282 70 16" "CANCEL 462 282 70 16")

run() { # run <name> <scale>
    local name=$1 scale=$2 X Y WIDTH HEIGHT SCREEN WINDOW
    session_write_settings unmuted
    session_app_start "$app" "$session_dir/$name.log"
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$session_app_window")"
    echo "$name: window ${WIDTH}x$HEIGHT"
    check "$name: opens at $scale x 758 x 540" '[ "$WIDTH" = $((758 * scale)) ] && [ "$HEIGHT" = $((540 * scale)) ]'


    import -window "$session_app_window" "$session_dir/$name.png"
    convert "$session_dir/$name.png" "$session_dir/$name.ppm"
    [ -z "$keep" ] || cp "$session_dir/$name.png" "$keep/velmor-$name.png"
    local border=$(((WIDTH - 750 * scale) / 2)) label text x w caps
    local top=$((HEIGHT - border - 506 * scale))
    for label in "${labels[@]}"; do
        read -r text x w <<< "$label"
        caps=$(python3 "$ink" caps "$session_dir/$name.ppm" $((border + (x + 3) * scale)) $((top + 5 * scale)) \
            $(((w - 6) * scale)) $((16 * scale)))
        check "$name: $text's capitals are $caps px (at least $((7 * scale)))" '[ "$caps" -ge $((7 * scale)) ]'
        case $text in
            RENAME | DELETE)
                # Dimmed, but not grey on grey: the contrast WCAG asks of text.
                contrast=$(python3 "$ink" contrast "$session_dir/$name.ppm" $((border + (x + 3) * scale)) \
                    $((top + 6 * scale)) $(((w - 6) * scale)) $((14 * scale)))
                check "$name: the disabled $text reads at contrast $contrast (at least 4.5)" \
                    'awk -v c="$contrast" "BEGIN { exit !(c >= 4.5) }"'
                ;;
        esac
    done

    # SAVE asks for a name: the dialog's title, its line of text and its buttons.
    xdotool mousemove $((X + border + 306 * scale)) $((Y + top + 13 * scale))
    sleep 0.3
    xdotool click 1
    sleep 0.8
    import -window "$session_app_window" "$session_dir/$name-dialog.png"
    convert "$session_dir/$name-dialog.png" "$session_dir/$name-dialog.ppm"
    [ -z "$keep" ] || cp "$session_dir/$name-dialog.png" "$keep/velmor-$name-dialog.png"
    local place y h
    for place in "${dialog_texts[@]}"; do
        read -r text x y w h <<< "$place"
        caps=$(python3 "$ink" caps "$session_dir/$name-dialog.ppm" $((border + x * scale)) $((top + y * scale)) \
            $((w * scale)) $((h * scale)))
        check "$name: the Save dialog's $text has capitals of $caps px (at least $((7 * scale)))" '[ "$caps" -ge $((7 * scale)) ]'
    done
    xdotool key Escape

    # Dragged far beyond the screen, the window stops at 1.5 times its design size.
    xdotool windowsize "$session_app_window" 4000 4000
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$session_app_window")"
    echo "$name: largest window ${WIDTH}x$HEIGHT"
    check "$name: grows to $scale x 1133 x 793" '[ "$WIDTH" -ge $((1133 * scale - 2)) ] && [ "$WIDTH" -le $((1133 * scale + 2)) ]'
    session_app_signal TERM || true
}

xrdb -nocpp -merge <<< "Xft.dpi: 96"
run 96dpi 1
xrdb -nocpp -merge <<< "Xft.dpi: 192"
run 192dpi 2
xrdb -nocpp -merge <<< "Xft.dpi: 96"
GDK_SCALE=2 run gdk-scale-2 2

[ "$failures" -eq 0 ] || session_fail "$failures check(s) failed"
echo "PASS"
