#!/usr/bin/env bash
# Checks the virtual X screen of the Wine runs (scripts/wine-common.sh): it
# keeps its state when its last client leaves. An X server that resets then
# drops a client that connects during the reset; a Wine program started at
# that moment finds no display, and its whole desktop runs without windows.
#
#   scripts/wine-display-test.sh
set -uo pipefail
. "$(dirname "$0")/wine-common.sh"

fail() { echo "wine-display-test: $*" >&2; exit 1; }
trap vdj_stop_display EXIT
vdj_start_display || fail "the virtual X screen did not start"

# The server's open sockets: its listeners, and one per client it has not yet
# seen leave.
sockets() { find "/proc/$vdj_xvfb/fd" -lname 'socket:*' 2>/dev/null | wc -l; }
listeners=$(sockets)
[ "$listeners" -gt 0 ] || fail "the X server's sockets cannot be read"

# One client marks the screen and leaves as its last client; the check waits
# until the server has closed that client's socket (and so has reset by then,
# if it resets at all) and reads the mark back as a new client.
xprop -root -f VDJVLT_DISPLAY_MARK 8s -set VDJVLT_DISPLAY_MARK kept || fail "xprop could not mark the screen"
for _ in $(seq 1000); do
  [ "$(sockets)" -le "$listeners" ] && break
  sleep 0.01
done
[ "$(sockets)" -le "$listeners" ] || fail "the X server did not see its client leave"
mark=$(xprop -root VDJVLT_DISPLAY_MARK 2>&1) || fail "a new client could not connect: $mark"
case $mark in
  *'"kept"'*) echo "wine-display-test: passed" ;;
  *) fail "the screen lost its state when its last client left (the X server reset): $mark" ;;
esac
