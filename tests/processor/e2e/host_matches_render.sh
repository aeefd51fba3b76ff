#!/usr/bin/env bash
# The LV2 and VST3 builds, loaded by velmor-host, render bit for bit what velmor-render
# renders with the processor itself, at the same settings and block size.
#
# usage: host_matches_render.sh <velmor-host> <velmor-render> <LV2 bundle> <VST3 bundle>
set -euo pipefail

host=$1 render=$2 lv2=$3 vst3=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/velmor-host-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"   # keeps installed plug-ins in ~/.lv2 out of the comparison
mkdir -p "$HOME"

sox -n -r 48000 -b 24 -c 2 "$work/in48.wav" synth 1.2 sine 220 sine 331 gain -6 : synth 0.3 whitenoise gain -12
sox -n -r 96000 -b 32 -c 2 "$work/in96.wav" synth 0.8 pinknoise gain -3

failures=0

compare () # <name> <input> <render options> -- <host assignments>
{
    local name=$1 input=$2
    shift 2
    local renderArgs=() hostArgs=()
    while [ "$1" != "--" ]; do renderArgs+=("$1"); shift; done
    shift
    hostArgs=("$@")

    "$render" "$input" "$work/reference.wav" "${renderArgs[@]}" > /dev/null

    for format in lv2 vst3; do
        bundle=$lv2
        [ $format = vst3 ] && bundle=$vst3
        "$host" render $format "$bundle" "$input" "$work/$format.wav" "${hostArgs[@]}"

        if result=$("$host" compare "$work/reference.wav" "$work/$format.wav"); then
            echo "$name, $format: $result"
        else
            echo "$name, $format: $result" >&2
            failures=$((failures + 1))
        fi
    done
}

compare "defaults" "$work/in48.wav" -- 
compare "worn metal, driven" "$work/in48.wav" --wobble 37.5 --wear 55 --mix 80 --drive 20 --tape metal \
    -- wobble=37.5 wear=55 mix=80 drive=20 tape=metal
compare "chrome, odd block size" "$work/in48.wav" --wobble 90 --wear 10 --mix 50 --tape chrome --block 100 \
    -- --block 100 wobble=90 wear=10 mix=50 tape=Chrome
compare "96 kHz, clean" "$work/in96.wav" --wobble 0 --wear 0 --drive 100 --block 1024 \
    -- --block 1024 wobble=0 wear=0 drive=100

# Bad values are refused as velmor-render refuses them, damaged input and read-only output too.
refuses () # <expected exit status> <message> <host arguments...>
{
    local status=$1 message=$2
    shift 2
    local output code=0
    output=$("$host" render lv2 "$lv2" "$@" 2>&1) || code=$?

    if [ $code -ne "$status" ] || [[ "$output" != *"$message"* ]]; then
        echo "render $*: expected status $status and '$message', got $code: $output" >&2
        failures=$((failures + 1))
    fi
}

head -c 100000 "$work/in48.wav" > "$work/cut.wav"
touch "$work/locked.wav" && chmod 444 "$work/locked.wav"
out="$work/refused.wav"
refuses 2 "wobble: expected a percentage from 0 to 100, got 'abc'" "$work/in48.wav" "$out" wobble=abc
refuses 2 "wobble: expected a percentage from 0 to 100, got 'nan'" "$work/in48.wav" "$out" wobble=nan
refuses 2 "mix: expected a percentage from 0 to 100, got '101'" "$work/in48.wav" "$out" mix=101
refuses 2 "tape: unknown tape type 'Plastic'" "$work/in48.wav" "$out" tape=Plastic
refuses 2 "--block: expected a whole number of samples from 1 to 65536, got 'abc'" "$work/in48.wav" "$out" --block abc
refuses 2 "--block: expected a whole number" "$work/in48.wav" "$out" --block 0
refuses 1 "cannot read input '$work/cut.wav': the header promises" "$work/cut.wav" "$out"
refuses 1 "cannot write output '$work/locked.wav': the file is read-only" "$work/in48.wav" "$work/locked.wav"
[ ! -e "$out" ] || { echo "a refused render left $out" >&2; failures=$((failures + 1)); }

[ $failures -eq 0 ]
