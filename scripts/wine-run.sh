#!/usr/bin/env bash
# Runs one Windows program under 64-bit Wine and passes its exit code through.
# CMake uses it as the cross build's emulator, so ctest runs the Windows test
# programs with it.
#
# Inside a Wine session (scripts/wine-session.sh) the session's prefix and
# running wineserver are used. Alone it makes a session of its own for this
# one run: a fresh private prefix, set up and removed again.
set -uo pipefail

if [ -z "${VDJVLT_WINE_SESSION:-}" ]; then
  exec "$(dirname "$0")/wine-session.sh" "$0" "$@"
fi

# Wine's audio layer reports every missing sound card on stderr: keep the
# program's own messages and drop those lines. The messages go through a file,
# not a pipe, so that no process Wine starts on the side can hold the pipe
# open and stall this script.
errors=$(mktemp "$VDJVLT_WINE_SESSION/stderr.XXXXXX")
wine "$@" 2>"$errors"
code=$?
grep -v -E 'ALSA lib|cannot find card|alsa: ' "$errors" >&2
rm -f "$errors"
exit $code
