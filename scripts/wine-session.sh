#!/usr/bin/env bash
# Runs a command inside a private Wine session: a temporary 64-bit Wine prefix
# and home folder (so nothing is written into the user's own), Wine's debug
# output off, the Mono and Gecko installers and the menu builder disabled, and
# one wineserver kept running for the whole command so each program starts
# quickly, and a virtual X screen when there is no display (programs that open
# windows need one). Everything is removed and stopped at the end; the
# command's exit code is passed through.
#
#   scripts/wine-session.sh ctest --test-dir build/win64
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: wine-session.sh command [arguments...]" >&2; exit 2; }

. "$(dirname "$0")/wine-common.sh"

session=$(mktemp -d "${TMPDIR:-/tmp}/vdjvlt-wine.XXXXXX")
cleanup() {
  WINEPREFIX=$session/prefix wineserver -k >/dev/null 2>&1 || true
  vdj_stop_display
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

vdj_wine_environment "$session"
export VDJVLT_WINE_SESSION=$session

if [ -z "${DISPLAY:-}" ]; then
  vdj_start_display || { echo "wine-session: the virtual X screen did not start" >&2; exit 1; }
fi

if ! vdj_wine_prefix_setup "$session/wineboot.log"; then
  echo "wine-session: could not set up the Wine prefix" >&2
  exit 1
fi
"$@"
code=$?
exit $code
