#!/usr/bin/env bash
# The real standalone application against settings files it cannot simply read or write:
# unreadable ones are kept beside as .bad-<date> with a line on stderr, a state block nested
# too deep or holding non-finite values starts with the defaults, a symbolic link is written
# through, and a folder, a FIFO or a device in the file's place is reported and left alone; a
# read-only file and one that a file-size limit keeps from being written stay as they were; a
# stale temporary file of a killed save is removed, and without an X display the application
# says so in one line. Every run must start and quit.
#
# usage: settings_files.sh <Velmor binary> <velmor-settings-probe>
set -euo pipefail

source "$(dirname "$0")/../../../tools/session.sh"
session_private_shm "$@"
session_in_xvfb "$@"

app=$1
probe=$2

session_begin
session_start_jack

settings=$(session_settings_file)
config=$(dirname "$settings")
failures=0
run=0

fail_case () { echo "FAIL ($1): $2" >&2; failures=$((failures + 1)); }

# Starts the application, waits a moment with audio running, quits through the close button.
run_app ()
{
    run=$((run + 1))
    log="$session_dir/app-$run.log"
    session_app_start "$app" "$log" || return 1
    sleep 0.5
    session_app_close
}

# settings_with_state <state XML or "@deep">: the session's settings on the private JACK
# server, with a processor state that wraps the given XML text.
settings_with_state ()
{
    session_write_settings jack
    python3 - "$settings" "$1" <<'PY'
import base64, struct, sys
path, xml = sys.argv[1], sys.argv[2]
if xml == "@deep":
    xml = "<PARAMS>" + "<PARAM>" * 50000 + "</PARAM>" * 50000 + "</PARAMS>"
text = xml.encode()
block = struct.pack("<II", 0x21324356, len(text)) + text + b"\0"
state = f'  <VALUE name="filterState" val="{base64.b64encode(block).decode()}"/>\n'
settings = open(path).read().replace("</PROPERTIES>", state + "</PROPERTIES>")
open(path, "w").write(settings)
PY
}

defaults="wobble=25 wear=30 mix=100 tape=0 drive=0"
saved_state () { "$probe" read "$1" | tr '\n' ' ' | sed 's/ $//'; }

# Unreadable files: kept beside, said once on stderr, replaced by a readable one.
unreadable_case ()
{
    local name=$1
    rm -rf "$config" && mkdir -p "$config"
    cp "$session_dir/bad" "$settings"

    run_app || { fail_case "$name" "the application did not start and quit"; cat "$log" >&2; return; }

    local kept=("$settings".bad-*)
    if [ ${#kept[@]} -ne 1 ] || [ ! -f "${kept[0]}" ]; then
        fail_case "$name" "expected one kept copy beside the settings, found: ${kept[*]}"
    elif ! cmp -s "${kept[0]}" "$session_dir/bad"; then
        fail_case "$name" "the kept copy differs from the unreadable file"
    fi

    [ "$(grep -c "could not be read" "$log")" = 1 ] || fail_case "$name" "no single line on stderr: $(cat "$log")"
    saved_state "$settings" > /dev/null || fail_case "$name" "no readable settings were saved"
}

make_bad () { cat > "$session_dir/bad"; }

mkdir -p "$config"
session_write_settings jack
cp "$settings" "$session_dir/jack.settings"
head -c 60 "$session_dir/jack.settings" | make_bad;          unreadable_case truncated
head -c 3000 /dev/urandom | make_bad;                               unreadable_case binary
printf '<?xml version="1.0"?>\n<PROPERTIES>\n  <VALUE name="a" val="1"/>\n' | make_bad
unreadable_case "unclosed tag"
python3 -c 'print("<PROPERTIES>" + "<VALUE>" * 50000 + "</VALUE>" * 50000 + "</PROPERTIES>")' | make_bad
unreadable_case "50000 nested elements"

# A readable file whose state block is nested too deep: the defaults, nothing kept aside.
rm -rf "$config" && mkdir -p "$config"
settings_with_state @deep
if run_app; then
    [ "$(saved_state "$settings")" = "$defaults" ] || fail_case "deep state" "saved $(saved_state "$settings")"
    ls "$settings".bad-* > /dev/null 2>&1 && fail_case "deep state" "a readable settings file was kept aside"
else
    fail_case "deep state" "the application did not start and quit"
fi

# Non-finite values are never taken nor saved back.
rm -rf "$config" && mkdir -p "$config"
settings_with_state '<PARAMS><PARAM id="wobble" value="nan"/><PARAM id="wear" value="inf"/><PARAM id="mix" value="-inf"/><PARAM id="drive" value="1e39"/><PARAM id="tape" value="nan"/></PARAMS>'
if run_app; then
    [ "$(saved_state "$settings")" = "$defaults" ] || fail_case "non-finite" "saved $(saved_state "$settings")"
    grep -qi "nan\|inf" <<< "$("$probe" xml "$settings")" && fail_case "non-finite" "saved back: $("$probe" xml "$settings")"
else
    fail_case "non-finite" "the application did not start and quit"
fi

# A symbolic link is written through: the target gets the state, the link stays.
rm -rf "$config" "$session_dir/elsewhere" && mkdir -p "$config" "$session_dir/elsewhere"
session_write_settings jack
mv "$settings" "$session_dir/elsewhere/real.settings"
ln -s ../../elsewhere/real.settings "$settings"
if run_app; then
    [ -L "$settings" ] && [ "$(readlink "$settings")" = ../../elsewhere/real.settings ] \
        || fail_case symlink "the link was replaced"
    saved_state "$session_dir/elsewhere/real.settings" > /dev/null || fail_case symlink "the target holds no state"
else
    fail_case symlink "the application did not start and quit"
fi

# A folder in the file's place cannot be written: said on stderr, the application still runs.
rm -rf "$config" && mkdir -p "$settings"
if run_app; then
    grep -q "cannot be saved: $settings is a folder" "$log" || fail_case folder "not reported: $(cat "$log")"
    [ -d "$settings" ] || fail_case folder "the folder was replaced"
else
    fail_case folder "the application did not start and quit"
fi

# A save killed before its rename left its temporary file: an old one is removed at start,
# one that another copy may be writing right now (younger than a minute) is not.
rm -rf "$config" && mkdir -p "$config"
session_write_settings jack
printf 'half' > "$config/Velmor_temp1a2b3c4d.settings"
touch -d '2 hours ago' "$config/Velmor_temp1a2b3c4d.settings"
printf 'busy' > "$config/Velmor_tempdeadbeef.settings"
printf 'mine' > "$config/Velmor_temp-notes.settings"
printf 'half' > "$config/.bwsave-Ab12Cd"
touch -d '2 hours ago' "$config/.bwsave-Ab12Cd"
printf 'busy' > "$config/.bwsave-Ef34Gh"
if run_app; then
    [ ! -e "$config/Velmor_temp1a2b3c4d.settings" ] || fail_case "stale temporary" "the old temporary file stayed"
    [ -e "$config/Velmor_tempdeadbeef.settings" ] || fail_case "stale temporary" "a fresh temporary file was removed"
    [ -e "$config/Velmor_temp-notes.settings" ] || fail_case "stale temporary" "a file not of ours was removed"
    [ ! -e "$config/.bwsave-Ab12Cd" ] || fail_case "stale temporary" "the old hidden temporary file stayed"
    [ -e "$config/.bwsave-Ef34Gh" ] || fail_case "stale temporary" "a fresh hidden temporary file was removed"
else
    fail_case "stale temporary" "the application did not start and quit"
fi

# What is not a regular file is never read, moved aside or replaced: a FIFO (which would block
# the start) and a device behind a link (made in the session's own folder; as root it was once
# renamed and replaced by a regular file).
rm -rf "$config" && mkdir -p "$config"
mkfifo "$settings"
if run_app; then
    [ -p "$settings" ] || fail_case fifo "the FIFO was replaced"
    ls "$settings".bad-* > /dev/null 2>&1 && fail_case fifo "the FIFO was moved aside"
    [ "$(grep -c "is a FIFO" "$log")" = 1 ] || fail_case fifo "not said once: $(cat "$log")"
else
    fail_case fifo "the application did not start and quit"
fi

if mknod "$session_dir/null" c 1 3 2> /dev/null; then
    rm -rf "$config" && mkdir -p "$config"
    ln -s "$session_dir/null" "$settings"
    if run_app; then
        [ -L "$settings" ] || fail_case device "the link was replaced"
        [ -c "$session_dir/null" ] && [ "$(stat -c %t:%T "$session_dir/null")" = 1:3 ] \
            || fail_case device "the device was replaced"
        ls "$settings".bad-* "$session_dir"/null.bad-* > /dev/null 2>&1 && fail_case device "the device was moved aside"
        [ "$(grep -c "is a device" "$log")" = 1 ] || fail_case device "not said once: $(cat "$log")"
    else
        fail_case device "the application did not start and quit"
    fi
else
    echo "skipped the device case: this user may not make device nodes"
fi

# A read-only settings file stays as it is, for root too, and the user is told once: in the
# window while it runs (the state is saved within seconds of the start), then never again.
rm -rf "$config" && mkdir -p "$config"
session_write_settings jack
cp "$settings" "$session_dir/before.settings"
chmod 444 "$settings"
run=$((run + 1))
log="$session_dir/app-$run.log"
if session_app_start "$app" "$log"; then
    session_find_window '^Not saved$' 80 > /dev/null || fail_case read-only "no \"Not saved\" in the window"
    xdotool key Return || true
    sleep 0.5
    session_app_close || fail_case read-only "the application did not quit"
    cmp -s "$settings" "$session_dir/before.settings" || fail_case read-only "the file was changed"
    [ "$(stat -c %a "$settings")" = 444 ] || fail_case read-only "its mode was changed"
    [ "$(grep -c "is read-only" "$log")" = 1 ] || fail_case read-only "not said once: $(cat "$log")"
else
    fail_case read-only "the application did not start"
fi

# Under a file-size limit the new settings cannot be written whole: the old file stays, the
# application says so and quits normally (the limit's signal would otherwise end it).
rm -rf "$config" && mkdir -p "$config"
session_write_settings jack
cp "$settings" "$session_dir/before.settings"
limit=$(($(stat -c %s "$settings") + 20))
printf '#!/bin/sh\nexec prlimit --fsize=%s "%s"\n' "$limit" "$app" > "$session_dir/limited-app"
chmod +x "$session_dir/limited-app"
run=$((run + 1))
log="$session_dir/app-$run.log"
if session_app_start "$session_dir/limited-app" "$log" && sleep 0.5 && session_app_close; then
    cmp -s "$settings" "$session_dir/before.settings" || fail_case "size limit" "the file was cut: $(wc -c < "$settings") bytes"
    grep -q "Not saved: the settings file $settings cannot be written" "$log" || fail_case "size limit" "not said: $(cat "$log")"
    ls -A "$config" | grep -q '^\.bwsave-' && fail_case "size limit" "a temporary file was left"
else
    fail_case "size limit" "the application did not start and quit: $(cat "$log")"
fi

# No X display: one line that says so, status 1, no crash.
for display in unset :987; do
    status=0
    if [ "$display" = unset ]; then env -u DISPLAY "$app" > "$session_dir/nodisplay.log" 2>&1 || status=$?
    else DISPLAY=$display "$app" > "$session_dir/nodisplay.log" 2>&1 || status=$?; fi
    [ "$status" = 1 ] || fail_case "no display ($display)" "status $status"
    [ "$(wc -l < "$session_dir/nodisplay.log")" = 1 ] && grep -q "no X display is available" "$session_dir/nodisplay.log" \
        || fail_case "no display ($display)" "printed: $(cat "$session_dir/nodisplay.log")"
done

echo "$run runs, $failures failures"
[ $failures -eq 0 ]
