#!/usr/bin/env bash
# Velmor in Ardour, headless: a session with one stereo track playing a file, the LV2 and
# then the VST3 plug-in on it at settings other than the defaults, with latency compensation
# off and on. Each setting is exported twice in one run of Ardour and once more in a run of
# its own; every export must equal velmor-render of the file bit for bit (compensating, lined
# up by the latency the plug-in reports). With Repeatable Playback off, one must not.
#
# usage: ardour_exports.sh LV2_BUNDLE VST3_BUNDLE VELMOR_RENDER VELMOR_HOST
set -euo pipefail

lv2_bundle=$1 vst3_bundle=$2 render=$3 host=$4
here=$(cd "$(dirname "$0")" && pwd)
preset=7e1c2f3a-5b6d-4e8f-9a0b-1c2d3e4f5a6b

for tool in ardour7-lua ardour7-export sox; do
  command -v "$tool" >/dev/null || { echo "ardour_exports: $tool is missing (./tools/install-deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Ardour keeps its configuration, plug-in caches and scan log in a home of the test's own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export LV2_PATH=$(dirname "$lv2_bundle")
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7/export"
cp -r "$vst3_bundle" "$HOME/.vst3/Velmor.vst3"
cp "$here/velmor-float.preset" "$XDG_CONFIG_HOME/ardour7/export/"

quietly() { # runs an Ardour tool, its output kept for when it fails
  # Ardour 7.3 now and then aborts on a corrupted heap (in its session teardown also with its
  # own plug-ins, under load also during an export), and rarely hangs instead; one abort or
  # hang (a run that takes ten times its usual few seconds) is retried, and said.
  local log=$work/last.log attempt status
  for attempt in 1 2; do
    status=0
    timeout -k 10 120 "$@" >"$log" 2>&1 || status=$?
    if [ "$status" = 124 ]; then
      echo "note: $(basename "$1") did not finish in 120 s; $( [ "$attempt" = 1 ] && echo retrying)" >&2
      continue
    fi
    [ "$status" -lt 128 ] && break
    echo "note: $(basename "$1") died of signal $((status - 128)); $( [ "$attempt" = 1 ] && echo retrying)" >&2
  done
  if [ "$status" -ne 0 ]; then
    grep -v '^\[' "$log" | tail -20 >&2
    return 1
  fi
  grep -v '^\[' "$log"
}

# A session with a take of 3 s; the take's files then get the test's own audio: a sweep on
# the left, a square wave on the right, both sounding from the first frame.
session=$work/session
VELMOR_SESSION_DIR=$session VELMOR_TAKE_SECONDS=3 quietly ardour7-lua "$here/record_take.lua" >/dev/null
left=$(find "$session/interchange" -name '*%L.wav')
right=$(find "$session/interchange" -name '*%R.wav')
frames=$(soxi -s "$left" 2>/dev/null)
sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/in.wav" synth "${frames}s" sine 110-2500 square 97 gain -6
sox "$work/in.wav" -e floating-point "$left" remix 1
sox "$work/in.wav" -e floating-point "$right" remix 2
echo "session: one stereo track, $frames frames at 48 kHz"

# Ardour lists a new VST3 bundle once it has seen it (the run above) and its scanner has
# indexed it.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/Velmor.vst3"

failures=0

# NAME FORMAT SETTINGS RENDER-OPTIONS...: SETTINGS as the plug-in's controls take them (LV2:
# plain values; VST3: 0 to 1), RENDER-OPTIONS the same settings for velmor-render.
check() {
  local name=$1 format=$2 settings=$3
  shift 3
  local exports=$work/exports/$name id=https://brimwold.audio/plugins/velmor
  [ "$format" = VST3 ] && id=Velmor
  mkdir -p "$exports/first" "$exports/second"

  local output
  output=$(VELMOR_SESSION_DIR=$session VELMOR_PLUGIN_TYPE=$format VELMOR_PLUGIN_ID=$id VELMOR_SETTINGS=$settings \
           VELMOR_EXPORT_DIR=$exports VELMOR_EXPORT_PRESET=$preset quietly ardour7-lua "$here/insert_plugin.lua")

  if grep -q '^MISSING' <<<"$output"; then
    echo "FAIL $name: controls not found: $(grep '^MISSING' <<<"$output" | cut -d' ' -f2- | paste -sd,)"
    failures=$((failures + 1))
    return
  fi

  quietly ardour7-export -b float -o "$exports/separate.wav" "$session" take >/dev/null

  # Compensating, Ardour plays the track early by the reported latency: the export is the
  # render of the file with that much silence after it, without its first frames.
  local latency
  latency=$(sed -n 's/^LATENCY //p' <<<"$output")
  sox "$work/in.wav" "$work/padded.wav" pad 0 "${latency}s"
  "$render" "$work/padded.wav" "$work/render.wav" "$@" >/dev/null

  local result=ok
  for export in "$exports/first/export.wav" "$exports/second/export.wav" "$exports/separate.wav"; do
    if ! difference=$("$host" compare "$work/render.wav" "$export" --skip-first "$latency"); then
      echo "FAIL $name: ${export#"$exports"/} differs from velmor-render: $difference"
      result=failed
    fi
  done

  if [ "$result" = ok ]; then
    echo "ok   $name: two exports in one run and one in another equal velmor-render (latency $latency)"
  else
    failures=$((failures + 1))
  fi
}

# The control: with Repeatable Playback off, Ardour's run-up before an export decides the
# tape's modulation, and the export differs from velmor-render (else the checks above would
# prove nothing).
unrepeatable() {
  local exports=$work/exports/unrepeatable
  mkdir -p "$exports/first" "$exports/second"
  VELMOR_SESSION_DIR=$session VELMOR_PLUGIN_TYPE=LV2 VELMOR_PLUGIN_ID=https://brimwold.audio/plugins/velmor \
    VELMOR_SETTINGS="Wobble=60;Wear=55;Mix=80;Tape Type=1;Drive=20;Repeatable Playback=0" \
    VELMOR_EXPORT_DIR=$exports VELMOR_EXPORT_PRESET=$preset quietly ardour7-lua "$here/insert_plugin.lua" >/dev/null
  "$render" "$work/in.wav" "$work/render.wav" "${sound[@]}" >/dev/null

  if "$host" compare "$work/render.wav" "$exports/first/export.wav" >/dev/null; then
    echo "FAIL lv2-unrepeatable: with Repeatable Playback off the export still equals velmor-render"
    failures=$((failures + 1))
  else
    echo "ok   lv2-unrepeatable: with Repeatable Playback off the export differs from velmor-render"
  fi
}

sound=(--wobble 60 --wear 55 --mix 80 --tape chrome --drive 20)
compensated=(--wobble 40 --wear 70 --mix 100 --tape metal --drive 35)

check lv2 LV2 "Wobble=60;Wear=55;Mix=80;Tape Type=1;Drive=20" "${sound[@]}"
check lv2-compensating LV2 "Wobble=40;Wear=70;Mix=100;Tape Type=2;Drive=35;Latency Compensation=1" "${compensated[@]}"
check vst3 VST3 "Wobble=0.6;Wear=0.55;Mix=0.8;Tape Type=0.5;Drive=0.2" "${sound[@]}"
check vst3-compensating VST3 "Wobble=0.4;Wear=0.7;Mix=1;Tape Type=1;Drive=0.35;Latency Compensation=1" "${compensated[@]}"
unrepeatable

[ "$failures" -eq 0 ]
