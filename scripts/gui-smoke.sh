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
# Every key waits for the window it is meant for: the window logs which
# window is in front once one of its controls has the keyboard focus ("front
# <title>") and each menu it opens ("popup <position>"). The windows inside
# the Wine desktop are no windows of the X screen, so xdotool cannot see them.
#
#   scripts/gui-smoke.sh <gui_smoke.exe> <output folder> <exit_keeper.exe>
#
# Run it inside a Wine session (scripts/wine-session.sh) or with a Wine
# prefix of your own; it is the test "gui_smoke" of the Windows build.
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: gui-smoke.sh <gui_smoke.exe> <output folder> <exit_keeper.exe>" >&2; exit 2; }
exe=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
log=$out/gui-smoke.log
rm -f "$log" "$out"/gui-smoke*.png "$out"/browser-info*.png "$out"/database-cleaner*.png

# A failure keeps what tells why before anything is ended (the exit trap ends
# the program afterwards): the screen as it is, the program's own exit code,
# its event log and Wine's output (both in the output folder).
fail() {
  echo "gui-smoke: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$out/gui-smoke-failure.png" 2>/dev/null
  if [ -n "${code_file:-}" ]; then
    echo "gui_smoke.exe: $(cat "$code_file" 2>/dev/null || echo "never started")" >&2
  fi
  [ -f "$log" ] && { echo "event log:" >&2; sed 's/^/  /' "$log" >&2; }
  if [ -s "$out/gui-smoke-wine.txt" ]; then
    echo "Wine's output (without the sound card's lines):" >&2
    grep -v -E 'ALSA lib|cannot find card|alsa: ' "$out/gui-smoke-wine.txt" | tail -n 40 | sed 's/^/  /' >&2
  fi
  echo "kept in $out: gui-smoke.log gui-smoke-wine.txt gui-smoke-failure.png $(basename "${code_file:-}")" >&2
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
# The titles of the windows, as the program's English texts name them.
named() {
  grep -m1 "^$1 = " "$(dirname "$0")/../resources/lang/en_named.txt" | sed 's/^[^"]*"//; s/"[^"]*$//'
}
main="VDJvlt toolkit check"
# Waits until the window titled $1 comes to the front with the keyboard focus
# in one of its controls, later than the window waited for before it (so a
# window that comes back, or two boxes of one title, are told apart). With
# "end" as $2 the title need only end in $1.
front_seen=0
front_found() {
  local at
  at=$(WANT=$1 awk -v from="$front_seen" -v mode="${2:-}" '
    NR > from && /^front / {
      t = substr($0, 7); want = ENVIRON["WANT"]
      if (t == want || (mode == "end" && length(t) >= length(want) &&
                        substr(t, length(t) - length(want) + 1) == want)) { print NR; exit }
    }' "$log" 2>/dev/null)
  [ -n "$at" ] || return 1
  front_seen=$at
}
wait_front() {
  for _ in $(seq 1200); do
    front_found "$@" && return 0
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  fail "no window titled \"$1\" came to the front"
}
# Presses the key until the event log has the line. For the box that the
# import shows once the file chooser closes: Wine brings the check window to
# the front for a moment after the box has come up, and a key pressed then
# goes to the check window, which has no use for it; the next press reaches
# the box.
press_until() {
  for _ in $(seq 20); do
    xdotool key "$1"
    for _ in $(seq 30); do
      grep -qx -- "$2" "$log" 2>/dev/null && return 0
      kill -0 "$program" 2>/dev/null || fail "the window program ended"
      sleep 0.1
    done
  done
  fail "the window did not log \"$2\""
}
wait_window() {
  for _ in $(seq 300); do
    xdotool search --name "^$1\$" 2>/dev/null | head -n1 && return 0
    sleep 0.1
  done
  fail "no window titled \"$1\""
}
# A screenshot once the window has drawn what the last step showed (Wine
# paints a little after the window comes to the front or a key moves a list).
shot() { sleep 0.5; import -window root "$out/$1" || fail "no screenshot $1"; }

# In a Wine desktop of its own, so that Wine draws the title bars that the
# screenshots show; keys go to the desktop, which hands them to the active window.
# It starts through exit_keeper.exe (tests/smoke), which keeps the program's
# own exit code: "wine explorer" gives explorer's.
code_file=$out/gui-smoke-code.txt
rm -f "$code_file"
keeper=$(realpath "$3")
wine explorer "/desktop=vdjvlt-gui-smoke,1024x768" "Z:${keeper//\//\\}" "Z:${code_file//\//\\}" "Z:${exe//\//\\}" "Z:${log//\//\\}" \
  > "$out/gui-smoke-wine.txt" 2>&1 &
program=$!
wait_line ready
desktop=$(wait_window "vdjvlt-gui-smoke - Wine desktop")
xdotool windowfocus --sync "$desktop" 2>/dev/null || true
wait_front "$main"

xdotool type --delay 60 "Alice"
xdotool key Tab space
wait_line "start Alice"
xdotool key Tab Tab Right Right
wait_line "rate 12"
shot gui-smoke.png

# The menu bar by keyboard: Tools, its Speech sub-menu, "Say hello".
xdotool key alt+t
wait_line "popup 1"
xdotool key Return
wait_line "popup 0"
xdotool key Return
wait_line "menu 120"

xdotool key F1
wait_line "menu 112"
wait_front "Help"
shot gui-smoke-help.png
xdotool key Escape
wait_line "help closed"
wait_front "$main"

xdotool key F2
wait_line "menu 113"
wait_front "Edit Action"
shot gui-smoke-input.png
xdotool type --delay 60 "new action"
xdotool key Return
wait_line "input new action"
wait_front "$main"

xdotool key F3
wait_line "menu 114"
wait_line "changed while box"
wait_line "shown while box"
wait_front "WARNING!"
shot gui-smoke-box.png
xdotool key n
wait_line "box 7"
wait_line "label Changed while the box was open, rate 15"
wait_front "$main"

# The speech command editor: Yes to its warning, the list, A for the add
# dialog, a name and a template typed, Escape and Yes to the save box, then
# the list's close box (nothing is saved or rebuilt).
speech_list=$(named LangUserCommandEditorWindowTitle)
xdotool key F4
wait_line "menu 115"
wait_front "$(named LangWarningTitle)"
shot gui-smoke-speech-warning.png
xdotool key y
wait_front "$speech_list"
shot gui-smoke-speech-list.png
xdotool key a
wait_front "Add New Speech Command"
xdotool type --delay 60 "SmokeCommand"
shot gui-smoke-speech-dialog.png
xdotool key Escape
wait_front "Save"
shot gui-smoke-speech-save.png
xdotool key y
wait_front "$speech_list"
xdotool key alt+F4
wait_line "editor closed 1 SmokeCommand"
wait_front "$main"

# The VirtualDJ options window (F9): Home selects the first option
# (autoBPMMatch, "smart"), Return opens its value chooser, End and Return
# choose a value in its list (Wine's list box may leave the first one
# selected), Escape closes the window, which writes the change.
xdotool key F9
wait_line "menu 118"
wait_front "Virtual DJ Settings."
shot gui-smoke-options.png
xdotool key Home Return
wait_front "Select new setting value for autoBPMMatch"
shot gui-smoke-options-value.png
xdotool key End Return
wait_front "Virtual DJ Settings."
xdotool key Escape
wait_line "options closed autoBPMMatch=\\(no\\|always\\)"
wait_front "$main"

# A controller map imported (F5): the file chooser takes the map's path and
# the box says the map is set. Then the controller map editor (F6): the
# chooser of the map, the list of its controls, PLAY's action edited in the
# input box, Escape and Yes to the save question, OK to the confirmation.
rm -f "$out"/controller-*.png
# The boxes of both have no title.
xdotool key F5
wait_line "menu 124"
wait_front "$(named LangControllerImportfile)"
xdotool type --delay 40 "Z:${out//\//\\}\\controller-maps\\smoke_deck.xml"
xdotool key Return
wait_front ""
press_until Return "import done registered play_pause"
wait_front "$main"
controller_editor="$(named LangControlerEditorTitle) : smoke_deck"
xdotool key F6
wait_line "menu 178"
wait_front "$(named LangControllerConfigToOpen)"
shot controller-chooser.png
xdotool key Down Return
wait_front "$controller_editor"
xdotool key Down
shot controller-editor.png
xdotool key Return
wait_front "Edit Action"
xdotool key ctrl+a
xdotool type --delay 40 "smoke_action"
shot controller-edit-action.png
xdotool key Return
wait_front "$controller_editor"
xdotool key Escape
wait_front ""
xdotool key y
wait_front ""
xdotool key Return
wait_line "controller editor closed smoke_action"
wait_front "$main"

# The browser information editor, its field chooser (A), Escape twice.
xdotool key F7
wait_line "menu 121"
wait_front "Browser Track Information Editor"
shot browser-info.png
xdotool key a
wait_front "Select Browser Information Track Item"
shot browser-info-chooser.png
xdotool key Escape
wait_front "Browser Track Information Editor"
xdotool key Escape
wait_line "browser info <TY><TI><AR><BP><LE><YR>"
wait_front "$main"

# The database cleaner on a generated database: Yes to the question, the
# window while it cleans, Space on its Cancel button, and the final box. How
# long the clean takes is the machine's: should it end before Space arrives,
# Space answers the final box instead, and the log says which it was.
xdotool key F8
wait_line "menu 122"
wait_line "database generated"
wait_front "FYI"
xdotool key y
wait_front " : $(named LangProcessingDatabase)" end
shot database-cleaner.png
xdotool key space
for _ in $(seq 1200); do
  grep -q "^cleaner done " "$log" && break
  if front_found "$(named LangFinished)"; then
    shot database-cleaner-done.png
    xdotool key Return
    break
  fi
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
wait_line "cleaner done \\(cancelled\\|finished\\)"
grep -x "cleaner done .*" "$log"
wait_front "$main"

xdotool key ctrl+alt+q
wait_line end
wait "$program"
program=
code=$(sed -n 's/^ended \([0-9]*\)$/\1/p' "$code_file" 2>/dev/null)
[ "$code" = 0 ] || fail "the window program ended with code ${code:-unknown}"
echo "gui-smoke: passed; screenshots in $out"
