#!/usr/bin/env bash
# Runs a command in a fresh virtual X server. The first display number tried is random, so
# runs that start at the same moment (parallel tests) do not race for the same free display.
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "$@"
