# Helpers for scripts that run the standalone application headless: a private JACK server
# on the dummy driver, a throwaway HOME, and start/close of the application window.
# Source this file; it expects to run inside an X server (xvfb-run -a).

velmor_session_begin ()
{
    VELMOR_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/velmor-session.XXXXXX")
    export HOME="$VELMOR_SESSION_DIR/home"
    mkdir -p "$HOME/.config"

    # The update checker must never leave this machine, and keeps its state in the session.
    export BRIMWOLD_UPDATE_FEED="http://127.0.0.1:9/updates.json"
    export BRIMWOLD_UPDATE_DIR="$VELMOR_SESSION_DIR/updates"

    # A server name of our own, so parallel runs never share a JACK server, and no client
    # may start one behind our back.
    export JACK_DEFAULT_SERVER="velmor-$$-$RANDOM"
    export JACK_NO_START_SERVER=1

    VELMOR_APP_PID=""
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 \
        > "$VELMOR_SESSION_DIR/jackd.log" 2>&1 &
    VELMOR_JACKD_PID=$!

    if ! jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 10 > /dev/null 2>&1; then
        echo "jackd did not start:" >&2
        cat "$VELMOR_SESSION_DIR/jackd.log" >&2
        return 1
    fi
}

velmor_session_end ()
{
    if [ -n "${VELMOR_APP_PID:-}" ] && kill -0 "$VELMOR_APP_PID" 2> /dev/null; then
        kill "$VELMOR_APP_PID" 2> /dev/null || true
        wait "$VELMOR_APP_PID" 2> /dev/null || true
    fi

    if [ -n "${VELMOR_JACKD_PID:-}" ]; then
        kill "$VELMOR_JACKD_PID" 2> /dev/null || true
        wait "$VELMOR_JACKD_PID" 2> /dev/null || true
    fi

    if [ -n "${VELMOR_SESSION_DIR:-}" ] && [ "${VELMOR_KEEP_SESSION:-0}" != 1 ]; then
        rm -rf "$VELMOR_SESSION_DIR"
    fi
}

# Where the application keeps its settings in this session.
velmor_session_settings_file ()
{
    echo "$HOME/.config/Velmor.settings"
}

# velmor_app_start <binary> <log file>: starts the application and waits for its window.
velmor_app_start ()
{
    "$1" > "$2" 2>&1 &
    VELMOR_APP_PID=$!
    VELMOR_APP_WINDOW=""

    for _ in $(seq 1 200); do
        VELMOR_APP_WINDOW=$(xdotool search --onlyvisible --name '^Velmor$' 2> /dev/null | head -n 1 || true)
        [ -n "$VELMOR_APP_WINDOW" ] && return 0
        kill -0 "$VELMOR_APP_PID" 2> /dev/null || break
        sleep 0.05
    done

    echo "the Velmor window did not appear" >&2
    cat "$2" >&2
    return 1
}

# Clicks the window's own close button, the way a user quits (bare X servers have no window
# manager to deliver a close request), then waits for the process and returns its exit code.
velmor_app_close ()
{
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$VELMOR_APP_WINDOW")"
    xdotool mousemove $((X + WIDTH - 18)) $((Y + 14)) click 1
    velmor_app_wait_exit "after its close button was clicked"
}

# velmor_app_signal <INT|TERM|KILL>: sends the application a signal, as a terminal's Ctrl+C,
# a session ending or a crash would, then waits and returns its exit code.
velmor_app_signal ()
{
    kill -"$1" "$VELMOR_APP_PID"
    velmor_app_wait_exit "on SIG$1"
}

# velmor_app_wait_exit <when>: waits up to 10 s for the application to end and returns its
# exit code; complains "did not quit <when>" if it is still running.
velmor_app_wait_exit ()
{
    local status

    for _ in $(seq 1 200); do
        kill -0 "$VELMOR_APP_PID" 2> /dev/null || break
        sleep 0.05
    done

    if kill -0 "$VELMOR_APP_PID" 2> /dev/null; then
        echo "the application did not quit $1" >&2
        return 1
    fi

    status=0
    wait "$VELMOR_APP_PID" || status=$?
    VELMOR_APP_PID=""
    return $status
}

# Writes a settings file that selects the private JACK server's ports at 48 kHz / 512.
velmor_session_select_jack ()
{
    cat > "$(velmor_session_settings_file)" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="512"/>
  </VALUE>
</PROPERTIES>
XML
}
