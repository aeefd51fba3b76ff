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
source "$here/../support/e2e-session.sh"
e2e_begin "$@"

# No "input muted" banner above the editor, so the editor sits at the window's bottom.
cat > "$HOME/.config/Velmor.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML

platform=linux
cat > "$work/updates.json" <<JSON
{ "schema": 1, "products": { "velmor": { "name": "Velmor", "date": "2026-12-01",
  "notes": [ "Quieter hiss at high Wear" ],
  "$platform": { "version": "1.0.1", "url": "https://example.org/velmor-1.0.1.zip" } } } }
JSON

python3 "$here/feed-server.py" "$work/updates.json" "$work/port" > "$work/feed-server.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "feed server did not start"
export BRIMWOLD_UPDATE_FEED="http://127.0.0.1:$(cat "$work/port")/updates.json"

"$app" > "$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

window="$(timeout 20 xdotool search --sync --name '^Velmor$' | head -1)" || fail "no Velmor window"

for _ in $(seq 200); do
    grep -q '"fetchedAt"' "$BRIMWOLD_UPDATE_DIR/feed.json" 2>/dev/null && break
    sleep 0.1
done
grep -q '"fetchedAt"' "$BRIMWOLD_UPDATE_DIR/feed.json" 2>/dev/null || fail "feed.json was not written"
grep -q '1.0.1' "$BRIMWOLD_UPDATE_DIR/feed.json" || fail "feed.json does not hold the served feed"
grep -q 'GET /updates.json' "$work/feed-server.log" || fail "the feed server saw no request"

# Screenshots are taken until the expected picture shows (up to 10 s), not after fixed waits.
shoot()   # shoot <name>: window screenshot as $work/<name>.png and .ppm
{
    import -window "$window" "$work/$1.png" && convert "$work/$1.png" "$work/$1.ppm"
}
until_shows()   # until_shows <name> <check command...>
{
    local name="$1"; shift
    for _ in $(seq 20); do
        shoot "$name"
        "$@" "$work/$name.ppm" > "$work/$name.txt" 2>&1 && return 0
        sleep 0.5
    done
    cat "$work/$name.txt"
    return 1
}

until_shows window python3 "$here/find-pill.py" --pill || fail "pill check"
cat "$work/window.txt"
[ -n "$keep" ] && { mkdir -p "$keep"; cp "$work/window.png" "$keep/update-pill.png"; }

# A real click on the pill opens the release notes over the window; Escape closes them.
read -r px py < <(sed -n 's/^pill centre in window: //p' "$work/window.txt")
xdotool mousemove --window "$window" "$px" "$py" click 1
until_shows overlay python3 "$here/check-overlay.py" open || fail "the click did not open the overlay"
cat "$work/overlay.txt"
[ -n "$keep" ] && cp "$work/overlay.png" "$keep/update-overlay.png"

xdotool mousemove --window "$window" 10 200   # off the pill, which is brighter under the mouse
xdotool key --window "$window" Escape
until_shows closed python3 "$here/check-overlay.py" closed || fail "Escape did not close the overlay"
cat "$work/closed.txt"
until_shows after python3 "$here/find-pill.py" --pill || fail "the pill is gone after closing the overlay"

# The overlay covers the window's contents, not its title bar: the close button still quits.
xdotool mousemove --window "$window" "$px" "$py" click 1
until_shows reopened python3 "$here/check-overlay.py" open || fail "the click did not open the overlay again"
source "$here/../../tools/standalone-session.sh"
VELMOR_APP_WINDOW="$window"
VELMOR_APP_PID="$app_pid"
velmor_app_close || fail "the close button did not quit with the overlay open"
echo "1 passed, 0 failed"
