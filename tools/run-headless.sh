#!/usr/bin/env bash
# Runs the built application for a while in a virtual X server with a private JACK server on
# the dummy driver, saves a screenshot of its window and reports the audio blocks processed.
#
# usage: run-headless.sh <Velmor binary> <output folder> [seconds]
set -euo pipefail

source "$(dirname "$0")/session.sh"
session_private_shm "$@"
session_in_xvfb "$@"

app=$1
out=$2
seconds=${3:-5}
mkdir -p "$out"

session_begin
session_write_settings jack
session_start_jack

export VELMOR_AUDIO_BLOCK_REPORT="$session_dir/blocks.txt"
session_app_start "$app" "$out/velmor.log"
echo "Velmor is running in a virtual X server on the JACK dummy driver (48 kHz, 512 frames)."
sleep "$seconds"

import -window "$session_app_window" "$out/velmor-screenshot.png"
session_app_close

blocks=$(sed -n "s/^blocks=//p" "$VELMOR_AUDIO_BLOCK_REPORT")
frames=$(sed -n "s/^frames=//p" "$VELMOR_AUDIO_BLOCK_REPORT")
echo "Screenshot: $out/velmor-screenshot.png"
echo "Audio: $blocks blocks ($frames frames) went through the tape chain in about $seconds s."

if [ "${blocks:-0}" -eq 0 ]; then
    echo "No audio was processed; the application log is $out/velmor.log" >&2
    exit 1
fi
