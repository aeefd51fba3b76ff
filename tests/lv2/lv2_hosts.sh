#!/usr/bin/env bash
# The LV2 bundle in the Linux hosts Debian ships, each as one check:
#   validate  lv2_validate reports nothing about our Turtle
#   lv2info   lv2ls lists the plug-in; lv2info shows its ports, units, scale points, UI and presets
#   lv2apply  renders bit for bit what velmor-render renders at the same settings
#   lv2file   the same, through lv2file, at two block sizes
#   jalv      runs on a private JACK dummy server; -c values are the ones the plug-in uses
#   ecasound  renders a file through -elv2:URI,values...
#   gstreamer gst-launch-1.0 with the lv2 element: with enabled=true it renders what
#             velmor-render renders; without it (GStreamer's false) the input passes untouched
#   jalv-gtk  jalv.gtk3 embeds the faceplate UI at its size (needs an X server: run it under Xvfb)
#   jalv-gtk-resize  under openbox, the faceplate follows jalv.gtk3's window as the window
#             manager resizes it, and a drag on the faceplate's corner makes the window larger;
#             the faceplate is measured in screenshots
#
# usage: lv2_hosts.sh CHECK BUNDLE VELMOR-RENDER VELMOR-HOST URI
set -euo pipefail
# Text is searched as a here-string, never piped into grep -q: grep stops at the first match,
# the writer then dies of SIGPIPE and pipefail would count a match as a failure.

check=$1 bundle=$(realpath "$2") render=$(realpath "$3") host=$(realpath "$4") uri=$5
here=$(cd "$(dirname "$0")" && pwd)

# The JACK checks keep their server's shared memory to themselves.
if [[ $check == jalv* ]]; then
    source "$here/../../tools/session.sh"
    session_private_shm "$@"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/velmor-lv2-$check.XXXXXX")
pids=()
cleanup () { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

export HOME="$work/home"
mkdir -p "$HOME"
# Only this bundle and the LV2 specifications, never plug-ins installed on the machine.
mkdir -p "$work/lv2"
ln -s "$bundle" "$work/lv2/$(basename "$bundle")"
for vocabulary in /usr/lib/lv2/*.lv2; do
    grep -q "lv2:Specification" "$vocabulary/manifest.ttl" 2>/dev/null && ln -s "$vocabulary" "$work/lv2/"
done
export LV2_PATH="$work/lv2"

same () # <name> <reference> <output>
{
    if result=$("$host" compare "$2" "$3"); then
        echo "$1: $result"
    else
        echo "FAIL $1: $result" >&2
        return 1
    fi
}

input="$work/in.wav"
sox -n -r 48000 -e floating-point -b 32 -c 2 "$input" synth 1.0 sine 220 sine 331 gain -6 : synth 0.25 whitenoise gain -12

case $check in
validate)
    out=$(lv2_validate "$bundle"/*.ttl 2>&1) || true
    echo "$out"
    grep -qE "^Found 0 errors" <<< "$out" || { echo "FAIL lv2_validate reports errors" >&2; exit 1; }
    if grep -q "^warning" <<< "$out"; then echo "FAIL lv2_validate warns" >&2; exit 1; fi
    ;;

lv2info)
    grep -qxF "$uri" <<< "$(lv2ls)" || { echo "FAIL lv2ls does not list $uri" >&2; exit 1; }
    info=$(lv2info "$uri")
    echo "$info"
    for expected in "Class: *Simulator Plugin" "Symbol: *wobble" "Symbol: *wear" "Symbol: *mix" "Symbol: *tape" \
                    "Symbol: *drive" "Symbol: *enabled" "Symbol: *meterIn" "Symbol: *meterOut" \
                    "2.0 = \"Metal\"" "1.0 = \"Chrome\"" "0.0 = \"Ferric\"" "lv2core#enumeration" \
                    "Class: *http://lv2plug.in/ns/extensions/ui#X11UI" "Presets:" "^[[:space:]]*Default$"; do
        grep -q -e "$expected" <<< "$info" || { echo "FAIL lv2info shows no '$expected'" >&2; exit 1; }
    done
    # Every factory preset, as the renderer lists the bank (user presets end in "(user)").
    presets=$(HOME="$work" XDG_DATA_HOME="$work/data" "$render" --list-presets | sed -E 's/ *--wobble.*//')
    [ "$(wc -l <<< "$presets")" -ge 8 ] || { echo "FAIL fewer than 8 factory presets listed" >&2; exit 1; }
    lines=$(sed 's/^[[:space:]]*//' <<< "$info")
    while IFS= read -r name; do
        grep -qxF "$name" <<< "$lines" || { echo "FAIL lv2info does not list the preset '$name'" >&2; exit 1; }
    done <<< "$presets"
    # Units and steps, which lv2info does not print, from the Turtle as triples.
    triples=$(sordi "file://$bundle/Velmor.ttl")
    [ "$(echo "$triples" | grep -c "units#unit> <http://lv2plug.in/ns/extensions/units#pc>")" -eq 4 ] \
        || { echo "FAIL not four ports in percent" >&2; exit 1; }
    grep -q "lv2core#designation> <http://lv2plug.in/ns/lv2core#enabled>" <<< "$triples" \
        || { echo "FAIL no port designated lv2:enabled" >&2; exit 1; }
    # No required feature: every host can instantiate it.
    if grep -q "Required Features:" <<< "$info"; then
        echo "FAIL the plug-in requires a feature" >&2
        exit 1
    fi
    ;;

lv2apply)
    # lv2apply runs the plug-in one frame at a time.
    "$render" "$input" "$work/reference.wav" --wobble 60 --wear 55 --mix 80 --tape metal --drive 20 --block 1 > /dev/null
    lv2apply -i "$input" -o "$work/lv2apply.wav" -c wobble 60 -c wear 55 -c mix 80 -c tape 2 -c drive 20 "$uri"
    same "lv2apply, worn metal" "$work/reference.wav" "$work/lv2apply.wav"
    ;;

lv2file)
    failures=0
    "$render" "$input" "$work/reference.wav" --wobble 60 --wear 10 --mix 50 --tape chrome --drive 80 --block 1000 > /dev/null
    lv2file -i "$input" -o "$work/lv2file.wav" -b 1000 --ignore-clipping \
        -p wobble:60 -p wear:10 -p mix:50 -p tape:1 -p drive:80 "$uri" > "$work/log" 2>&1 || { cat "$work/log"; exit 1; }
    same "lv2file, chrome, blocks of 1000" "$work/reference.wav" "$work/lv2file.wav" || failures=$((failures + 1))

    # The Default preset sets every control to its default.
    "$render" "$input" "$work/reference.wav" --block 64 > /dev/null
    lv2file -i "$input" -o "$work/preset.wav" -b 64 --ignore-clipping -P Default "$uri" > "$work/log" 2>&1 \
        || { cat "$work/log"; exit 1; }
    same "lv2file, Default preset, blocks of 64" "$work/reference.wav" "$work/preset.wav" || failures=$((failures + 1))

    # A factory preset from the Turtle sounds as the renderer's preset of that name.
    "$render" "$input" "$work/reference.wav" --block 64 --preset "Worn Portable" > /dev/null
    lv2file -i "$input" -o "$work/preset.wav" -b 64 --ignore-clipping -P "Worn Portable" "$uri" > "$work/log" 2>&1 \
        || { cat "$work/log"; exit 1; }
    same "lv2file, Worn Portable preset, blocks of 64" "$work/reference.wav" "$work/preset.wav" \
        || failures=$((failures + 1))
    [ $failures -eq 0 ]
    ;;

jalv)
    export JACK_DEFAULT_SERVER="velmor-lv2-test-$$"
    export JACK_NO_START_SERVER=1
    jackd --no-realtime -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
    pids+=($!)
    jack_wait -w -t 10 > /dev/null

    # Console jalv: "controls" lists the port values the plug-in reads, "monitors" the level
    # ports it writes. The dummy server's capture is silence.
    run_jalv () # <name> <controls...>
    {
        local name=$1; shift
        local args=()
        for c in "$@"; do args+=(-c "$c"); done
        (sleep 2; echo controls; echo monitors; sleep 0.5) | timeout 10 jalv -n "$name" "${args[@]}" "$uri" > "$work/$name.log" 2>&1 || true
    }

    last_level () { grep -oE "meterOut = [-0-9.e]+" "$work/$1.log" | tail -1 | sed 's/.*= *//'; }

    run_jalv wobbly wobble=60
    cat "$work/wobbly.log"
    grep -qE "(^|> )wobble = 60(\.0+)?$" "$work/wobbly.log" || { echo "FAIL jalv did not set wobble to 60" >&2; exit 1; }
    level=$(last_level wobbly)
    echo "output level with wobble=60: ${level:-none}"
    # Silence in, hiss out: the plug-in ran.
    awk -v l="${level:-0}" 'BEGIN { exit !(l > 0) }' || { echo "FAIL no output level from the running plug-in" >&2; exit 1; }

    # The same with the mix fully dry: silence out, so the -c values reach the processing.
    run_jalv dry wobble=60 mix=0
    level=$(last_level dry)
    echo "output level with wobble=60 mix=0: ${level:-none}"
    grep -qE "(^|> )mix = 0(\.0+)?$" "$work/dry.log" || { echo "FAIL jalv did not set mix to 0" >&2; exit 1; }
    awk -v l="${level:-1}" 'BEGIN { exit !(l == 0) }' || { echo "FAIL mix=0 did not reach the plug-in" >&2; exit 1; }
    ;;

jalv-gtk|jalv-gtk-resize)
    export JACK_DEFAULT_SERVER="velmor-lv2-test-$$"
    export JACK_NO_START_SERVER=1
    export BRIMWOLD_UPDATE_FEED=http://127.0.0.1:1/updates.json
    export BRIMWOLD_UPDATE_DIR="$work/updates"
    if [ "$check" = jalv-gtk-resize ]; then
        openbox > "$work/openbox.log" 2>&1 &
        pids+=($!)
    fi
    jackd --no-realtime -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
    pids+=($!)
    jack_wait -w -t 10 > /dev/null

    jalv.gtk3 -n velmor-ui "$uri" > "$work/jalv.log" 2>&1 &
    pids+=($!)
    jalv_pid=$!
    # The faceplate's own window, 750 x 506 with the preset bar, made by the UI's own X
    # connection (its window ids come from another client range than the host's) inside the
    # host's window.
    faceplate_window ()
    {
        local tree host id
        tree=$(xwininfo -root -tree 2>/dev/null)
        host=$(grep -m1 '"jalv.gtk3"' <<< "$tree" | awk '{ print $1 }')
        [ -n "$host" ] || return 0
        for id in $(echo "$tree" | grep -E " 750x506\+" | awk '{ print $1 }'); do
            if [ $((id >> 21)) -ne $((host >> 21)) ]; then echo "$id"; return 0; fi
        done
    }
    found=""
    for _ in $(seq 1 40); do
        sleep 0.5
        found=$(faceplate_window)
        [ -n "$found" ] && break
    done
    cat "$work/jalv.log"
    [ -n "$found" ] || { echo "FAIL jalv.gtk3 shows no 750 x 506 faceplate window" >&2; xwininfo -root -tree >&2; exit 1; }
    echo "faceplate window $found, 750 x 506, inside jalv.gtk3's window"
    kill -0 "$jalv_pid" || { echo "FAIL jalv.gtk3 exited" >&2; exit 1; }
    [ "$check" = jalv-gtk ] && exit 0

    # The faceplate's window, "X Y W H" on the screen: the host (suil) gives it the room it has,
    # within the size limits the window announces, and centres it in that room.
    area ()
    {
        xwininfo -id "$found" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
            /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
    }
    # The editor's place and size on the screen, "X Y W H", measured from its two meters.
    shot=0
    editor ()
    {
        shot=$((shot + 1))
        import -window root "$work/shot-$shot.png"
        convert "$work/shot-$shot.png" "$work/shot-$shot.ppm"
        python3 "$here/../editor/screen-check.py" editor "$work/shot-$shot.ppm" | awk '/^editor/ { print $2, $3, $4, $5 }'
    }
    near () { [ $(($1 - $2)) -le "${3:-4}" ] && [ $(($2 - $1)) -le "${3:-4}" ]; }
    # The editor lies inside the area (give or take the measurement), with equal margins on
    # either side, at the given width.
    expect_fitted () # <what> <width>
    {
        read -r ax ay aw ah <<< "$(area)"
        read -r ex ey ew eh <<< "$(editor)" || true
        echo "$1: window area ${aw}x${ah} at $ax,$ay; editor ${ew:-?}x${eh:-?} at ${ex:-?},${ey:-?}"
        [ -n "${ew:-}" ] || { echo "FAIL $1: no faceplate in the screenshot" >&2; exit 1; }
        near "$ew" "$2" || { echo "FAIL $1: the editor is $ew wide, not $2" >&2; exit 1; }
        near $((ex - ax)) $((ax + aw - ex - ew)) 6 && near $((ey - ay)) $((ay + ah - ey - eh)) 6 ||
            { echo "FAIL $1: the editor is not centred in the window" >&2; exit 1; }
        [ $((ex + 3)) -ge "$ax" ] && [ $((ey + 3)) -ge "$ay" ] && [ $((ex + ew)) -le $((ax + aw + 3)) ] &&
            [ $((ey + eh)) -le $((ay + ah + 3)) ] || { echo "FAIL $1: the editor reaches outside the window" >&2; exit 1; }
    }
    # The window takes clicks a few seconds after it first shows (an earlier drag is not seen).
    sleep 3
    expect_fitted "at first" 750

    # A drag on the corner grip asks the host for more room: the window grows, the editor fills it.
    for attempt in 1 2 3; do
        read -r ax ay aw ah <<< "$(area)"
        gx=$((ax + aw - 5)) gy=$((ay + ah - 5))
        xdotool mousemove "$gx" "$gy"
        sleep 0.3
        xdotool mousedown 1
        for step in $(seq 1 10); do
            sleep 0.1
            xdotool mousemove $((gx + step * 20)) $((gy + step * 13))
        done
        sleep 0.5
        xdotool mouseup 1
        sleep 1.5
        read -r _ _ aw ah <<< "$(area)"
        [ "$aw" -lt 900 ] || break
    done
    [ "$aw" -ge 900 ] || { echo "FAIL the corner drag left the host's window ${aw}x${ah}" >&2; exit 1; }
    expect_fitted "after dragging the corner" "$aw"

    # The window manager makes the host's window wider than the faceplate's shape: the editor
    # takes the height and sits in the middle.
    host_window=$(xdotool search --onlyvisible --name '^Velmor$' | head -n 1)
    xdotool windowsize "$host_window" 1250 700 sleep 2
    read -r _ _ aw ah <<< "$(area)"
    fitted=$((ah * 750 / 506))
    [ "$fitted" -le 1125 ] || fitted=1125
    expect_fitted "host window made 1250 x 700" "$fitted"
    kill -0 "$jalv_pid" || { echo "FAIL jalv.gtk3 exited" >&2; exit 1; }
    ;;

ecasound)
    "$render" "$input" "$work/reference.wav" --wobble 60 --wear 55 --mix 80 --tape metal --drive 20 --block 1024 > /dev/null
    # Values in port order: wobble, wear, mix, tape, drive, enabled.
    ecasound -q -b:1024 -f:f32_le,2,48000 -i "$input" -o "$work/ecasound.wav" \
        -elv2:"$uri",60,55,80,2,20,1 > "$work/log" 2>&1 || { cat "$work/log"; exit 1; }
    same "ecasound, worn metal, blocks of 1024" "$work/reference.wav" "$work/ecasound.wav"
    ;;

gstreamer)
    # The element is named after the URI without its scheme, every other mark a dash.
    element=$(sed -e 's|^[a-z]*://||' -e 's|[^A-Za-z0-9]|-|g' <<< "$uri")
    export GST_REGISTRY="$work/gstreamer-registry.bin"
    gst-inspect-1.0 "$element" > "$work/inspect" 2>&1 || { cat "$work/inspect"; exit 1; }
    "$render" "$input" "$work/reference.wav" --wobble 60 --wear 55 --mix 80 --tape chrome --drive 20 > /dev/null

    for enabled in "enabled=true" ""; do
        gst-launch-1.0 -q filesrc location="$input" ! wavparse ! audioconvert \
            ! "$element" $enabled wobble=60 wear=55 mix=80 tape=1 drive=20 ! audioconvert \
            ! audio/x-raw,format=F32LE ! wavenc ! filesink location="$work/gst${enabled:+-enabled}.wav"
    done

    same "gst-launch-1.0, enabled=true" "$work/reference.wav" "$work/gst-enabled.wav"
    same "gst-launch-1.0 without enabled (bypassed from the first frame)" "$input" "$work/gst.wav"
    ;;

*)
    echo "unknown check '$check'" >&2
    exit 2
    ;;
esac
