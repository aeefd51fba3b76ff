#!/usr/bin/env bash
# Prints the class part of the application window's WM_CLASS, which desktops match against
# a menu entry's StartupWMClass to group the window with its launcher.
# usage: window-class.sh VELMOR-BINARY
set -euo pipefail
source "$(dirname "$0")/../../tools/session.sh"
session_private_shm "$@"
session_in_xvfb "$@"
session_begin
session_write_settings unmuted
session_app_start "$1" "$session_dir/app.log" > /dev/null 2>&1 || session_fail "no window"
xprop -id "$session_app_window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p'
session_app_signal TERM > /dev/null 2>&1 || true
