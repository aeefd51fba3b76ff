#!/usr/bin/env bash
# A build without the update checker: the application asks the update feed nothing and keeps
# no update choice in its settings.
# usage: no-update-check.sh VELMOR-BINARY
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../tools/session.sh"
session_private_shm "$@"
session_in_xvfb "$@"
session_begin
session_write_settings unmuted

echo '{ "schema": 1, "products": {} }' > "$session_dir/updates.json"
session_start_feed "$session_dir/updates.json" "$session_dir/feed.log"

session_app_start "$1" "$session_dir/app.log"
sleep 3
session_app_signal TERM || true
if grep -q 'GET' "$session_dir/feed.log"; then session_fail "the feed was asked: $(cat "$session_dir/feed.log")"; fi
grep -q 'checkForUpdates' "$(session_settings_file)" && session_fail "the settings hold an update choice"
echo "PASS: no update check"
