# Sessions for scripts that run the standalone application without a desktop: a virtual X
# server, a private folder with its own HOME and update state, a private JACK server on the
# dummy driver, the application's settings file, and starting and quitting the application.
# Source it from a bash script that runs with `set -euo pipefail`:
#
#   source tools/session.sh
#   session_private_shm "$@"    # re-runs the script with a /dev/shm of its own
#   session_in_xvfb "$@"        # re-runs the script in a virtual X server of its own
#   session_begin               # $session_dir, HOME, update folder; cleaned up on exit
#   session_write_settings jack # the application opens the private JACK server's ports
#   session_start_jack
#   session_app_start "$app" "$session_dir/app.log"
#   ...
#   session_app_close

# session_in_xvfb "$@": re-runs the calling script inside a fresh virtual X server, unless it
# already runs in one. The first display number tried is random, so runs that start at the
# same moment (parallel tests) do not race for the same free display. VELMOR_SESSION_SCREEN
# sets the screen's size and depth (default 1280x1024x24).
# The server never resets: by default it resets whenever its last client leaves, and between
# two runs of the application that client is one of the script's own (xdotool, import). A
# connection the server accepts while it resets is then closed under the program that made
# it, which ends the application at start-up without a word (status 1), or later on its way
# out.
session_in_xvfb ()
{
    [ -n "${VELMOR_SESSION_XVFB:-}" ] && return 0
    export VELMOR_SESSION_XVFB=1
    exec xvfb-run -a -n $((100 + RANDOM % 800)) \
        -s "-screen 0 ${VELMOR_SESSION_SCREEN:-1280x1024x24} -noreset" "$0" "$@"
}

# session_private_shm "$@": re-runs the calling script with a /dev/shm of its own (a fresh
# tmpfs in a mount namespace of its own), so the JACK servers and clients it starts leave
# nothing in the machine's /dev/shm. JACK registers every server in one table there with
# room for eight, and reclaims an entry only for a new server of the same name: servers that
# were killed (a test timing out, an interrupted run) would in time stop any new one from
# starting ("Too many servers already active"). Where no namespace can be made, the script
# runs on with the shared /dev/shm.
session_private_shm ()
{
    [ -n "${VELMOR_SESSION_SHM:-}" ] && return 0
    export VELMOR_SESSION_SHM=1
    local namespace=(unshare --mount --propagation private)
    [ "$(id -u)" = 0 ] || namespace=(unshare --user --map-root-user --mount --propagation private)
    "${namespace[@]}" true 2> /dev/null || return 0
    exec "${namespace[@]}" sh -c 'mount -t tmpfs -o mode=1777 velmor-shm /dev/shm || true; exec "$@"' sh "$0" "$@"
}

# session_begin: a private folder $session_dir with HOME and the update checker's state in
# it. Everything started through this library is stopped, and the folder removed, on exit
# (VELMOR_KEEP_SESSION=1 keeps the folder).
session_begin ()
{
    session_dir=$(mktemp -d "${TMPDIR:-/tmp}/velmor-session.XXXXXX")
    session_pids=()
    session_app_pid=""
    session_app_window=""
    trap session_end EXIT

    export HOME="$session_dir/home"
    mkdir -p "$HOME/.config"

    # The update checker never leaves this machine and keeps its state in the session.
    export BRIMWOLD_UPDATE_FEED="http://127.0.0.1:9/updates.json"
    export BRIMWOLD_UPDATE_DIR="$session_dir/updates"
    mkdir -p "$BRIMWOLD_UPDATE_DIR"

    # No JACK client may start a server behind our back.
    export JACK_NO_START_SERVER=1
}

session_end ()
{
    local i
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        kill "${session_pids[$i]}" 2> /dev/null || true
        wait "${session_pids[$i]}" 2> /dev/null || true
    done
    session_pids=()

    if [ -n "${session_dir:-}" ] && [ "${VELMOR_KEEP_SESSION:-0}" != 1 ]; then
        rm -rf "$session_dir"
    fi
}

# session_track <pid>: stop this process when the session ends.
session_track ()
{
    session_pids+=("$1")
}

# session_untrack <pid>: the process has ended and was waited for.
session_untrack ()
{
    local kept=() pid
    for pid in "${session_pids[@]}"; do
        [ "$pid" = "$1" ] || kept+=("$pid")
    done
    session_pids=("${kept[@]}")
}

# session_stop <pid>: stops a process of the session now.
session_stop ()
{
    kill "$1" 2> /dev/null || true
    wait "$1" 2> /dev/null || true
    session_untrack "$1"
}

# session_fail <message>: prints the message and the end of every log in the session, exits.
session_fail ()
{
    local log
    echo "FAIL: $*" >&2
    for log in "$session_dir"/*.log; do
        [ -f "$log" ] || continue
        echo "--- $log" >&2
        tail -20 "$log" >&2
    done
    exit 1
}

# session_start_jack: a JACK server of the session's own on the dummy driver (48 kHz, 512
# frames), named so that parallel runs never share one. Sets $session_jack_pid.
session_start_jack ()
{
    export JACK_DEFAULT_SERVER="velmor-$$-$RANDOM"
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$session_dir/jackd.log" 2>&1 &
    session_jack_pid=$!
    session_track "$session_jack_pid"

    if ! jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 10 > /dev/null 2>&1; then
        echo "jackd did not start:" >&2
        cat "$session_dir/jackd.log" >&2
        return 1
    fi
}

# session_start_openbox: a window manager (openbox) with a configuration of the session's own,
# no user's or system's menus and key bindings; returns once it manages the screen.
session_start_openbox ()
{
    mkdir -p "$HOME/.config/openbox"
    cp /etc/xdg/openbox/rc.xml "$HOME/.config/openbox/rc.xml"
    openbox --sm-disable > "$session_dir/openbox.log" 2>&1 &
    session_track $!
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q window && return 0
        sleep 0.1
    done
}

# session_screenshot <name>: the whole screen as $session_dir/<name>.png and, for the
# checking scripts, <name>.ppm.
session_screenshot ()
{
    import -window root "$session_dir/$1.png"
    convert "$session_dir/$1.png" "$session_dir/$1.ppm"
}

# session_start_feed <feed file> <log file>: serves the feed file on 127.0.0.1 (each request is
# a line of the log) and points the update checker at it.
session_start_feed ()
{
    python3 "$(dirname "${BASH_SOURCE[0]}")/../tests/update/feed-server.py" "$1" "$session_dir/feed.port" > "$2" 2>&1 &
    session_track $!
    for _ in $(seq 50); do [ -s "$session_dir/feed.port" ] && break; sleep 0.1; done
    [ -s "$session_dir/feed.port" ] || session_fail "the feed server did not start"
    export BRIMWOLD_UPDATE_FEED="http://127.0.0.1:$(cat "$session_dir/feed.port")/updates.json"
}

# Where the application keeps its settings in this session.
session_settings_file ()
{
    echo "$HOME/.config/Velmor.settings"
}

# session_write_settings [jack] [unmuted]: writes the application's settings file.
#   jack     open the private JACK server's "system" ports at 48 kHz / 512 at once
#   unmuted  let the input through (the application mutes it by default)
session_write_settings ()
{
    local jack=0 unmuted=0 option
    for option in "$@"; do
        case $option in
            jack) jack=1 ;;
            unmuted) unmuted=1 ;;
            *) echo "session_write_settings: unknown option $option" >&2; return 1 ;;
        esac
    done

    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<PROPERTIES>'
        if [ $jack = 1 ]; then
            echo '  <VALUE name="audioSetup">'
            echo '    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"'
            echo '                 audioDeviceRate="48000.0" audioDeviceBufferSize="512"/>'
            echo '  </VALUE>'
        fi
        if [ $unmuted = 1 ]; then
            echo '  <VALUE name="shouldMuteInput" val="0"/>'
        fi
        echo '</PROPERTIES>'
    } > "$(session_settings_file)"
}

# session_app_start <binary> <log file>: starts the application and waits up to 20 s (a busy
# machine) for its window. Sets $session_app_pid and $session_app_window.
session_app_start ()
{
    "$1" > "$2" 2>&1 &
    session_app_pid=$!
    session_track "$session_app_pid"
    session_app_window=""

    for _ in $(seq 1 400); do
        session_app_window=$(xdotool search --onlyvisible --name '^Velmor$' 2> /dev/null | head -n 1 || true)
        [ -n "$session_app_window" ] && return 0
        kill -0 "$session_app_pid" 2> /dev/null || break
        sleep 0.05
    done

    if kill -0 "$session_app_pid" 2> /dev/null; then
        echo "the Velmor window did not appear" >&2
    else
        local status=0
        wait "$session_app_pid" || status=$?
        session_untrack "$session_app_pid"
        echo "the application ended with status $status before its window appeared" >&2
    fi
    cat "$2" >&2
    return 1
}

# session_find_window NAME-REGEX [TRIES]: prints the first visible window whose name matches,
# waiting for one up to TRIES tenths of a second (default 50); fails when none appeared.
session_find_window ()
{
    local window=""
    for _ in $(seq "${2:-50}"); do
        window=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1 || true)
        [ -n "$window" ] && echo "$window" && return 0
        sleep 0.1
    done
    return 1
}

# Clicks the window's own close button, the way a user quits (a bare X server has no window
# manager to deliver a close request), then waits for the process and returns its exit code.
# The press waits until the button shows the pointer over it (its red fill): the framework
# gives a press to the control it last saw the pointer over, and on a busy machine it can read
# the move late, after the press has happened, and take the press to the control under the
# pointer's old place.
session_app_close ()
{
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$session_app_window")"
    # The title bar's buttons are enabled only while their window is the active one, which a
    # bare X server leaves it not when a dialog of its own has closed; a press would make it
    # active, but the button could not show the pointer over it before. Two points, so that
    # the pointer moves even when it already rests there (the last run's click).
    xdotool windowfocus "$session_app_window" 2> /dev/null || true
    xdotool mousemove $((X + WIDTH - 19)) $((Y + 15)) mousemove $((X + WIDTH - 18)) $((Y + 14))
    for _ in $(seq 100); do
        session_close_button_lit "$WIDTH" && break
        sleep 0.1
    done
    xdotool click 1
    session_app_wait_exit "after its close button was clicked"
}

# session_close_button_lit <window width>: whether the close button is filled red, as it is
# while the pointer is over it.
session_close_button_lit ()
{
    local pixel
    pixel=$(import -window "$session_app_window" -crop "1x1+$(($1 - 26))+8" -depth 8 txt:- 2> /dev/null |
        sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | head -n 1)
    [ -n "$pixel" ] && awk -v p="$pixel" 'BEGIN { split(p, c, " "); exit !(c[1] > 120 && c[2] < 90 && c[3] < 90) }'
}

# session_app_signal <INT|TERM|KILL>: sends the application a signal, as a terminal's Ctrl+C,
# a session ending or a crash would, then waits and returns its exit code.
session_app_signal ()
{
    kill -"$1" "$session_app_pid"
    session_app_wait_exit "on SIG$1"
}

# session_app_wait_exit <when>: waits up to 10 s for the application to end and returns its
# exit code; complains "did not quit <when>" if it is still running.
session_app_wait_exit ()
{
    local status

    for _ in $(seq 1 200); do
        kill -0 "$session_app_pid" 2> /dev/null || break
        sleep 0.05
    done

    if kill -0 "$session_app_pid" 2> /dev/null; then
        echo "the application did not quit $1" >&2
        session_app_describe >&2
        # Ended here, so that a script going on to its next case starts from a clean slate
        # rather than finding this window.
        kill -KILL "$session_app_pid" 2> /dev/null || true
        wait "$session_app_pid" 2> /dev/null || true
        session_untrack "$session_app_pid"
        session_app_pid=""
        return 1
    fi

    status=0
    wait "$session_app_pid" || status=$?
    session_untrack "$session_app_pid"
    session_app_pid=""
    return $status
}

# session_app_describe: what a running application is doing, for a failure's message: whether
# its window is still shown (an input that never reached it) and where its threads are (a
# way out that hangs), where gdb is installed.
session_app_describe ()
{
    if xdotool search --onlyvisible --name '^Velmor$' 2> /dev/null | grep -qx "$session_app_window"; then
        echo "its window is still there: $(xdotool getwindowgeometry "$session_app_window" 2> /dev/null | tr '\n' ' ')"
    else
        echo "its window is gone"
    fi
    if command -v gdb > /dev/null; then
        timeout 60 gdb -batch -p "$session_app_pid" -ex 'thread apply all bt 12' 2> /dev/null |
            grep -E '^(Thread|#)' | sed 's/ (.*) at / at /' | cut -c1-150 | awk 'NR <= 60' || true
    fi
}
