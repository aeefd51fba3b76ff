# Where the faceplate's controls are on the screen, for scripts that click and type on them.
# Source it after tools/session.sh. screen-check.py reads them from a screenshot into
# $session_dir/controls.txt, a line "NAME X Y W H" for each control.
screen_check="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/screen-check.py"

# controls_read <tries> <pause>: screenshots ("start") until the controls are found in one.
controls_read ()
{
    for _ in $(seq "$1"); do
        session_screenshot start
        python3 "$screen_check" controls "$session_dir/start.ppm" > "$session_dir/controls.txt" 2> /dev/null && return 0
        sleep "$2"
    done
    return 1
}

# controls_centre <control>: "X Y R", its middle on the screen and, for a knob, a radius
# inside its face.
controls_centre ()
{
    awk -v n="$1" '$1 == n { print int($2 + $4 / 2), int($3 + $5 / 2), int($4 / 2 - 2) }' "$session_dir/controls.txt"
}

# controls_accent <screenshot> <control>: accent pixels on the control and 3 px around it.
controls_accent ()
{
    local r
    read -r -a r <<< "$(awk -v n="$2" '$1 == n { print $2 - 3, $3 - 3, $4 + 6, $5 + 6 }' "$session_dir/controls.txt")"
    python3 "$screen_check" accent "$session_dir/$1.ppm" "${r[@]}" | cut -d' ' -f1
}
