# Shared start of the end-to-end scripts. Source it right after `set -euo pipefail` and call
#   e2e_begin "$@"
# It re-runs the calling script inside an X server of its own (Xvfb), then gives it a private
# work folder ($work), HOME and update-state folder, a list of processes to stop on exit
# (append their pids to the array `pids`), and `fail <message>`, which prints the logs in
# $work and exits.

e2e_begin ()
{
    if [ -z "${VELMOR_E2E_IN_XVFB:-}" ]; then
        export VELMOR_E2E_IN_XVFB=1
        # Start the search for a free display at a number of our own: two "xvfb-run -a"
        # started at the same moment would otherwise both take the first free one.
        exec xvfb-run -a -n $((200 + $$ % 700)) -s "-screen 0 1280x900x24" "$0" "$@"
    fi

    work="$(mktemp -d)"
    pids=()
    trap e2e_cleanup EXIT

    export HOME="$work/home"
    export BRIMWOLD_UPDATE_FEED="http://127.0.0.1:9/updates.json"
    export BRIMWOLD_UPDATE_DIR="$work/updates"
    export JACK_NO_START_SERVER=1
    mkdir -p "$HOME/.config" "$BRIMWOLD_UPDATE_DIR"
}

e2e_cleanup ()
{
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[$i]}" 2>/dev/null || true
        wait "${pids[$i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}

fail ()
{
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do echo "--- $log" >&2; tail -20 "$log" >&2; done
    exit 1
}
