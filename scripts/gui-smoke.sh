#!/usr/bin/env bash
# Smoke test of the GUI toolkit on Windows: runs the toolkit's check window
# (tests/smoke) under Wine on a virtual X screen, drives it with xdotool the
# way a keyboard user would (types a name, tabs to the Start button and
# presses it, moves the slider, chooses a menu item through a sub-menu by
# keyboard, opens the help text window with F1 and closes
# it with Escape, answers an input box and a Yes/No box, adds a command in
# the speech command editor, changes an option in the VirtualDJ options
# window through its value chooser, imports a controller map and changes an
# action in the controller map editor, opens the browser information editor
# and its chooser, runs the database cleaner on a generated database and
# cancels it, quits with Ctrl+Alt+Q), checks in the window's event log that
# each step arrived, and keeps screenshots of the window, the help window,
# the two boxes, the speech editor's list, dialog and boxes, the options
# window and its value chooser, and the controller map chooser, editor and
# action input. While
# the Yes/No box holds the GUI thread, another thread of the program changes
# the window: the log shows that its calls returned and that the box's loop
# brought the change to the screen before the box was answered.
#
#   scripts/gui-smoke.sh <gui_smoke.exe> <output folder>
#
# Run it inside a Wine session (scripts/wine-session.sh) or with a Wine
# prefix of your own; it is the test "gui_smoke" of the Windows build.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: gui-smoke.sh <gui_smoke.exe> <output folder>" >&2; exit 2; }
exe=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
log=$out/gui-smoke.log
rm -f "$log" "$out"/gui-smoke*.png "$out"/browser-info*.png "$out"/database-cleaner*.png

fail() {
  echo "gui-smoke: $*" >&2
  [ -f "$log" ] && { echo "event log:" >&2; sed 's/^/  /' "$log" >&2; }
  [ -n "${DISPLAY:-}" ] && import -window root "$out/gui-smoke-failure.png" 2>/dev/null
  exit 1
}

# A virtual X screen of its own, so that the screenshots show this run alone.
. "$(dirname "$0")/wine-common.sh"
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  vdj_stop_display
  wait 2>/dev/null
}
trap cleanup EXIT
vdj_start_display || fail "the virtual X screen did not start"

# Waits until the event log has the line (first start of Wine may be slow).
wait_line() {
  for _ in $(seq 1200); do
    grep -qx -- "$1" "$log" 2>/dev/null && return 0
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  fail "the window did not log \"$1\""
}
wait_window() {
  for _ in $(seq 300); do
    xdotool search --name "^$1\$" 2>/dev/null | head -n1 && return 0
    sleep 0.1
  done
  fail "no window titled \"$1\""
}
shot() { sleep 0.5; import -window root "$out/$1" || fail "no screenshot $1"; }
# Presses the key until the event log has the line: it answers a box that
# comes up after work of unknown length (a press before the box is there goes
# to the check window under it, which has no use for it).
press_until() {
  for _ in $(seq 20); do
    xdotool key "$1"
    for _ in $(seq 30); do
      grep -qx -- "$2" "$log" 2>/dev/null && return 0
      sleep 0.1
    done
  done
  fail "the window did not log \"$2\""
}

# In a Wine desktop of its own, so that Wine draws the title bars that the
# screenshots show; keys go to the desktop, which hands them to the active window.
wine explorer "/desktop=vdjvlt-gui-smoke,1024x768" "$exe" "Z:${log//\//\\}" \
  > "$out/gui-smoke-wine.txt" 2>&1 &
program=$!
wait_line ready
desktop=$(wait_window "vdjvlt-gui-smoke - Wine desktop")
xdotool windowfocus --sync "$desktop" 2>/dev/null || true

xdotool type --delay 60 "Alice"
xdotool key Tab space
wait_line "start Alice"
xdotool key Tab Tab Right Right
wait_line "rate 12"
shot gui-smoke.png

# The menu bar by keyboard: Tools, its Speech sub-menu, "Say hello".
xdotool key alt+t
sleep 0.3
xdotool key Return
sleep 0.3
xdotool key Return
wait_line "menu 120"

xdotool key F1
wait_line "menu 112"
shot gui-smoke-help.png
xdotool key Escape
wait_line "help closed"

xdotool key F2
wait_line "menu 113"
shot gui-smoke-input.png
xdotool type --delay 60 "new action"
xdotool key Return
wait_line "input new action"

xdotool key F3
wait_line "menu 114"
wait_line "changed while box"
wait_line "shown while box"
shot gui-smoke-box.png
xdotool key n
wait_line "box 7"
wait_line "label Changed while the box was open, rate 15"

# The speech command editor: Yes to its warning, the list, A for the add
# dialog, a name and a template typed, Escape and Yes to the save box, then
# the list's close box (nothing is saved or rebuilt).
xdotool key F4
wait_line "menu 115"
sleep 1
shot gui-smoke-speech-warning.png
xdotool key y
sleep 1
shot gui-smoke-speech-list.png
xdotool key a
sleep 1
xdotool type --delay 60 "SmokeCommand"
shot gui-smoke-speech-dialog.png
xdotool key Escape
sleep 1
shot gui-smoke-speech-save.png
xdotool key y
sleep 1
xdotool key alt+F4
wait_line "editor closed 1 SmokeCommand"

# The VirtualDJ options window (F9): Home selects the first option
# (autoBPMMatch, "smart"), Return opens its value chooser, End and Return
# choose a value in its list (Wine's list box may leave the first one
# selected), Escape closes the window, which writes the change.
xdotool key F9
wait_line "menu 118"
sleep 1
shot gui-smoke-options.png
xdotool key Home Return
sleep 1
shot gui-smoke-options-value.png
xdotool key End Return
sleep 1
xdotool key Escape
wait_line "options closed autoBPMMatch=\\(no\\|always\\)"

# A controller map imported (F5): the file chooser takes the map's path and
# the box says the map is set. Then the controller map editor (F6): the
# chooser of the map, the list of its controls, PLAY's action edited in the
# input box, Escape and Yes to the save question, OK to the confirmation.
rm -f "$out"/controller-*.png
xdotool key F5
wait_line "menu 124"
sleep 2
xdotool type --delay 40 "Z:${out//\//\\}\\controller-maps\\smoke_deck.xml"
xdotool key Return
sleep 1
press_until Return "import done registered play_pause"
xdotool key F6
wait_line "menu 178"
sleep 1
shot controller-chooser.png
xdotool key Down Return
sleep 1
xdotool key Down
shot controller-editor.png
xdotool key Return
sleep 1
xdotool key ctrl+a
xdotool type --delay 40 "smoke_action"
shot controller-edit-action.png
xdotool key Return
sleep 0.5
xdotool key Escape
sleep 1
xdotool key y
sleep 1
xdotool key Return
wait_line "controller editor closed smoke_action"

# The browser information editor, its field chooser (A), Escape twice.
xdotool key F7
wait_line "menu 121"
sleep 1
shot browser-info.png
xdotool key a
sleep 1
shot browser-info-chooser.png
xdotool key Escape
sleep 0.5
xdotool key Escape
wait_line "browser info <TY><TI><AR><BP><LE><YR>"

# The database cleaner on a generated database: Yes to the question, the
# window while it cleans, Cancel, and the final box.
xdotool key F8
wait_line "menu 122"
wait_line "database generated"
sleep 2
xdotool key y
sleep 0.3
shot database-cleaner.png
xdotool key space
sleep 3
shot database-cleaner-done.png
xdotool key Return
wait_line "cleaner done"

xdotool key ctrl+alt+q
wait_line end
wait "$program"
code=$?
program=
[ "$code" -eq 0 ] || fail "the window program ended with code $code"
echo "gui-smoke: passed; screenshots in $out"
