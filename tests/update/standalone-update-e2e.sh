#!/usr/bin/env bash
# End to end: the real standalone application in an X server (Xvfb), its update feed served by
# a small server on 127.0.0.1 offering version 1.0.1. Passes when the application has fetched
# the feed into "feed.json" and a screenshot shows the update pill in the rack header, above
# the faceplate, where the frame places it; a click on it opens the release notes and Escape
# closes them again; with the notes open again, the window's close button quits the application.
#
# Usage: standalone-update-e2e.sh <standalone-binary> [directory for the screenshot]
set -euo pipefail

app="$(realpath "$1")"
keep="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"

# A private X server, home and update folder; no audio device is needed for this check.
source "$here/../../tools/session.sh"
session_private_shm "$@"
session_in_xvfb "$@"
session_begin

# No "input muted" banner above the editor, so the editor sits at the window's bottom.
session_write_settings unmuted

platform=linux
cat > "$session_dir/updates.json" <<JSON
{ "schema": 1, "products": { "velmor": { "name": "Velmor", "date": "2026-12-01",
  "notes": [ "Quieter hiss at high Wear" ],
  "$platform": { "version": "1.0.1", "url": "https://example.org/velmor-1.0.1.zip" } } } }
JSON

session_start_feed "$session_dir/updates.json" "$session_dir/feed-server.log"

session_app_start "$app" "$session_dir/app.log" || session_fail "no Velmor window"
window=$session_app_window

for _ in $(seq 200); do
    grep -q '"fetchedAt"' "$BRIMWOLD_UPDATE_DIR/feed.json" 2>/dev/null && break
    sleep 0.1
done
grep -q '"fetchedAt"' "$BRIMWOLD_UPDATE_DIR/feed.json" 2>/dev/null || session_fail "feed.json was not written"
grep -q '1.0.1' "$BRIMWOLD_UPDATE_DIR/feed.json" || session_fail "feed.json does not hold the served feed"
grep -q 'GET /updates.json' "$session_dir/feed-server.log" || session_fail "the feed server saw no request"

# Screenshots are taken until the expected picture shows (up to 10 s), not after fixed waits.
shoot()   # shoot <name>: window screenshot as $session_dir/<name>.png and .ppm
{
    import -window "$window" "$session_dir/$1.png" && convert "$session_dir/$1.png" "$session_dir/$1.ppm"
}
until_shows()   # until_shows <name> <check command...>
{
    local name="$1"; shift
    for _ in $(seq 20); do
        shoot "$name"
        "$@" "$session_dir/$name.ppm" > "$session_dir/$name.txt" 2>&1 && return 0
        sleep 0.5
    done
    cat "$session_dir/$name.txt"
    return 1
}

until_shows window python3 "$here/find-pill.py" --pill || session_fail "pill check"
cat "$session_dir/window.txt"
[ -n "$keep" ] && { mkdir -p "$keep"; cp "$session_dir/window.png" "$keep/update-pill.png"; }

# A real click on the pill opens the release notes over the window; Escape closes them.
read -r px py < <(sed -n 's/^pill centre in window: //p' "$session_dir/window.txt")
xdotool mousemove --window "$window" "$px" "$py" click 1
until_shows overlay python3 "$here/check-overlay.py" open || session_fail "the click did not open the overlay"
cat "$session_dir/overlay.txt"
[ -n "$keep" ] && cp "$session_dir/overlay.png" "$keep/update-overlay.png"
# At the smallest window the notes' capitals are at least 7 px high.
python3 "$here/check-overlay.py" caps "$session_dir/overlay.ppm" || session_fail "the notes are too small to read"

xdotool mousemove --window "$window" 10 200   # off the pill, which is brighter under the mouse
xdotool key --window "$window" Escape
until_shows closed python3 "$here/check-overlay.py" closed || session_fail "Escape did not close the overlay"
cat "$session_dir/closed.txt"
until_shows after python3 "$here/find-pill.py" --pill || session_fail "the pill is gone after closing the overlay"

# In a window 1.5 times as large, the notes are drawn 1.5 times as large.
xdotool windowmove "$window" 0 0   # all of it on the 1280 x 1024 screen
xdotool windowsize "$window" 1133 793
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window" | sed 's/^/grown_/')"
[ "${grown_WIDTH}x$grown_HEIGHT" = 1133x793 ] || session_fail "the window did not grow to 1133x793 (${grown_WIDTH}x$grown_HEIGHT)"
# The pill where it was, 1.5 times as far from the editor's corner (borders 4, title bar 30).
lx=$((4 + (px - 4) * 3 / 2))
ly=$((30 + (py - 30) * 3 / 2))
xdotool mousemove --window "$window" "$lx" "$ly" click 1
until_shows large-overlay python3 "$here/check-overlay.py" open 1.5 || session_fail "the notes do not scale with the window"
python3 "$here/check-overlay.py" caps 1.5 "$session_dir/large-overlay.ppm" || session_fail "the notes' text does not scale with the window"
xdotool mousemove --window "$window" 10 300
xdotool key --window "$window" Escape
until_shows large-closed python3 "$here/check-overlay.py" closed 1.5 || session_fail "Escape did not close the larger overlay"
xdotool windowsize "$window" 758 540
sleep 1
until_shows small python3 "$here/find-pill.py" --pill || session_fail "no pill back at the smallest size"

# The overlay covers the window's contents, not its title bar: the close button still quits.
xdotool mousemove --window "$window" "$px" "$py" click 1
until_shows reopened python3 "$here/check-overlay.py" open || session_fail "the click did not open the overlay again"
session_app_close || session_fail "the close button did not quit with the overlay open"
echo "1 passed, 0 failed"
