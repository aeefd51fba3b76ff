#!/usr/bin/env bash
# Runs the built application for a while in a virtual X server with a private JACK server on
# the dummy driver, saves a screenshot of its window and reports the audio blocks processed.
#
# usage: run-headless.sh <Velmor binary> <output folder> [seconds]
set -euo pipefail

export VELMOR_RUN_APP=$1 VELMOR_RUN_OUT=$2 VELMOR_RUN_SECONDS=${3:-5}
export VELMOR_RUN_TOOLS=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$VELMOR_RUN_OUT"

# A random first display number keeps runs that start at the same moment (parallel tests)
# from racing for the same free display.
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x800x24" bash -c '
    set -euo pipefail
    source "$VELMOR_RUN_TOOLS/standalone-session.sh"
    trap velmor_session_end EXIT
    velmor_session_begin
    velmor_session_select_jack

    export VELMOR_AUDIO_BLOCK_REPORT="$VELMOR_SESSION_DIR/blocks.txt"
    velmor_app_start "$VELMOR_RUN_APP" "$VELMOR_RUN_OUT/velmor.log"
    echo "Velmor is running in a virtual X server on the JACK dummy driver (48 kHz, 512 frames)."
    sleep "$VELMOR_RUN_SECONDS"

    import -window "$VELMOR_APP_WINDOW" "$VELMOR_RUN_OUT/velmor-screenshot.png"
    velmor_app_close

    blocks=$(sed -n "s/^blocks=//p" "$VELMOR_AUDIO_BLOCK_REPORT")
    frames=$(sed -n "s/^frames=//p" "$VELMOR_AUDIO_BLOCK_REPORT")
    echo "Screenshot: $VELMOR_RUN_OUT/velmor-screenshot.png"
    echo "Audio: $blocks blocks ($frames frames) went through the tape chain in about $VELMOR_RUN_SECONDS s."

    if [ "${blocks:-0}" -eq 0 ]; then
        echo "No audio was processed; the application log is $VELMOR_RUN_OUT/velmor.log" >&2
        exit 1
    fi
'
