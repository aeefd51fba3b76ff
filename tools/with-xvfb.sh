#!/usr/bin/env bash
# Runs a command in a fresh virtual X server: the session library's, for commands that are
# not scripts of their own.
set -euo pipefail
source "$(dirname "$0")/session.sh"
session_in_xvfb "$@"
exec "$@"
