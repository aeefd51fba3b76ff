#!/usr/bin/env bash
# Builds the Velmor application and starts it.
#
# With a display: opens the application window; audio goes through the device chosen in
# its Options menu (ALSA or JACK).
# Without one (a server, CI, a container): runs it for a few seconds in a virtual X server
# with the JACK dummy driver as its audio device, saves a screenshot and the log into a
# fresh folder of its own (named on the last lines) and reports how many audio blocks went
# through the tape chain. VELMOR_RUN_SECONDS sets how long (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/build.sh --target Velmor_Standalone > /dev/null
app="$PWD/build/Velmor_artefacts/Release/Standalone/Velmor"

if [ -n "${DISPLAY:-}" ] && [ "${1:-}" != "--headless" ]; then
    # The update checker is pointed at this machine, as in every script that opens the window.
    updates=$(mktemp -d "${TMPDIR:-/tmp}/velmor-updates.XXXXXX")
    status=0
    BRIMWOLD_UPDATE_FEED="http://127.0.0.1:9/updates.json" BRIMWOLD_UPDATE_DIR="$updates" "$app" || status=$?
    rm -rf "$updates"
    exit $status
fi

# A folder of this run's own: a fixed name in /tmp could be another user's, or a link.
out=$(mktemp -d "${TMPDIR:-/tmp}/velmor-run.XXXXXX")
exec ./tools/run-headless.sh "$app" "$out" "${VELMOR_RUN_SECONDS:-5}"
