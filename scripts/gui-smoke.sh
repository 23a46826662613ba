#!/usr/bin/env bash
# Smoke test of the GUI toolkit on Windows: runs the toolkit's check window
# (tests/smoke) under Wine on a virtual X screen, drives it by keyboard the
# way a user would (types a name, tabs to the Start button and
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
# Every key waits for the state the key before it made: the window it is
# meant for in front, or the line the window logs once it has acted. The
# windows inside the Wine desktop are no windows of the X screen, so xdotool
# can neither see them nor be sure to reach them: front_watch.exe
# (tests/smoke, through scripts/wine-common.sh) logs what is in front of the
# desktop and gives each key from inside it, once, only to that front, and
# only once the window's thread has taken the key before it. Nothing is sent
# twice: a key that does not act fails the run.
#
#   scripts/gui-smoke.sh <gui_smoke.exe> <output folder> <exit_keeper.exe> <front_watch.exe>
#
# Run it inside a Wine session (scripts/wine-session.sh) or with a Wine
# prefix of your own; it is the test "gui_smoke" of the Windows build.
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: gui-smoke.sh <gui_smoke.exe> <output folder> <exit_keeper.exe> <front_watch.exe>" >&2; exit 2; }
exe=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
log=$out/gui-smoke.log
front_watch=$(realpath "$4")
rm -f "$log" "$out"/gui-smoke*.png "$out"/browser-info*.png "$out"/database-cleaner*.png
# The controller map import finds the documents folder as the window makes it:
# a map left there by an earlier run would make it ask whether to replace the
# map and then say it was updated, two boxes where this run answers one.
rm -rf "$out/controller-docs" "$out/controller-maps"

# A failure keeps what tells why before anything is ended (the exit trap ends
# the program afterwards): the screen as it is, the program's own exit code,
# its event log, Wine's output and the watcher's log (all in the output
# folder).
fail() {
  echo "gui-smoke: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$out/gui-smoke-failure.png" 2>/dev/null
  if [ -n "${code_file:-}" ]; then
    echo "gui_smoke.exe: $(cat "$code_file" 2>/dev/null || echo "never started")" >&2
  fi
  [ -f "$log" ] && { echo "event log:" >&2; sed 's/^/  /' "$log" >&2; }
  declare -F vdj_front_report >/dev/null && { vdj_screen_report; vdj_front_report; }
  if [ -s "$out/gui-smoke-wine.txt" ]; then
    echo "Wine's output (without the sound card's lines):" >&2
    grep -v -E 'ALSA lib|cannot find card|alsa: ' "$out/gui-smoke-wine.txt" | tail -n 40 | sed 's/^/  /' >&2
  fi
  echo "kept in $out: gui-smoke.log gui-smoke-wine.txt gui-smoke-failure.png $(basename "${code_file:-}")" \
    "$(cd "$out" && ls -d gui-smoke-front.txt* 2>/dev/null | tr '\n' ' ')" >&2
  exit 1
}

# A virtual X screen of its own, so that the screenshots show this run alone.
. "$(dirname "$0")/wine-common.sh"
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  vdj_front_stop 2>/dev/null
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
# Waits until the window titled $1 is in front with the keyboard focus in one
# of its controls, later than the window waited for before it (so a window
# that comes back, or two boxes of one title, are told apart); with "end" as
# $2 the title need only end in $1. wait_menu waits until $1 pop-up menus are
# open (the menu of the menu bar: 1, a sub-menu of it: 2).
wait_front() {
  if [ "${2:-}" != end ]; then
    vdj_wait_front "front $1" || fail "no window titled \"$1\" came to the front"
    return
  fi
  # By its title's end, then with the focus in a control as well (a window
  # holds the focus itself for a moment while it makes its controls).
  while vdj_wait_front "$1" end; do
    [ "${vdj_front_state#front }" != "$vdj_front_state" ] && return 0
  done
  fail "no window whose title ends in \"$1\" came to the front"
}
wait_menu() { vdj_wait_front "menu $1" || fail "the menu did not open ($1 pop-up menus)"; }
# Keys and text go to what the last wait found in front, one after the other.
key() { vdj_key "$@" || fail "the key(s) \"$*\" could not be given"; }
type_text() { vdj_type "$1" || fail "the text \"$1\" could not be typed"; }
# A screenshot once the window has drawn what the last step showed (Wine
# paints a little after the window comes to the front or a key moves a list).
shot() { sleep 0.5; import -window root "$out/$1" || fail "no screenshot $1"; }

# In a Wine desktop of its own, so that Wine draws the title bars that the
# screenshots show; the watcher gives the keys from inside the desktop.
# It starts through exit_keeper.exe (tests/smoke), which keeps the program's
# own exit code: "wine explorer" gives explorer's.
code_file=$out/gui-smoke-code.txt
rm -f "$code_file"
keeper=$(realpath "$3")
front_log=$out/gui-smoke-front.txt
WINEDEBUG=$vdj_program_debug wine explorer "/desktop=vdjvlt-gui-smoke,1024x768" "Z:${keeper//\//\\}" "Z:${code_file//\//\\}" "Z:${exe//\//\\}" "Z:${log//\//\\}" \
  > "$out/gui-smoke-wine.txt" 2>&1 &
program=$!
wait_line ready
desktop=$(vdj_desktop_window vdjvlt-gui-smoke "$program") || fail "no Wine desktop"
xdotool windowfocus --sync "$desktop" 2>/dev/null || true
vdj_front_watch vdjvlt-gui-smoke "$(winepath -w "$front_watch")" "$front_log" || fail "the watcher could not start"
vdj_front_program=$program
wait_front "$main"

type_text Alice
key Tab space
wait_line "start Alice"
key Tab Tab Right Right
wait_line "rate 12"
shot gui-smoke.png

# The menu bar by keyboard: Tools, its Speech sub-menu, "Say hello".
key alt+t
wait_menu 1
wait_line "popup 1"
key Return
wait_menu 2
wait_line "popup 0"
key Return
wait_line "menu 120"
wait_front "$main"

key F1
wait_line "menu 112"
wait_front "Help"
shot gui-smoke-help.png
key Escape
wait_line "help closed"
wait_front "$main"

key F2
wait_line "menu 113"
wait_front "Edit Action"
shot gui-smoke-input.png
type_text "new action"
key Return
wait_line "input new action"
wait_front "$main"

key F3
wait_line "menu 114"
wait_line "changed while box"
wait_line "shown while box"
wait_front "WARNING!"
shot gui-smoke-box.png
key n
wait_line "box 7"
wait_line "label Changed while the box was open, rate 15"
wait_front "$main"

# The speech command editor: Yes to its warning, the list, A for the add
# dialog, a name and a template typed, Escape and Yes to the save box, then
# the list's close box (nothing is saved or rebuilt).
speech_list=$(named LangUserCommandEditorWindowTitle)
key F4
wait_line "menu 115"
wait_front "$(named LangWarningTitle)"
shot gui-smoke-speech-warning.png
key y
wait_front "$speech_list"
shot gui-smoke-speech-list.png
key a
wait_front "Add New Speech Command"
type_text "SmokeCommand"
shot gui-smoke-speech-dialog.png
key Escape
wait_front "Save"
shot gui-smoke-speech-save.png
key y
wait_front "$speech_list"
key alt+F4
wait_line "editor closed 1 SmokeCommand"
wait_front "$main"

# The VirtualDJ options window (F9): Home selects the first option
# (autoBPMMatch, "smart"), Return opens its value chooser, End and Return
# choose a value in its list (Wine's list box may leave the first one
# selected), Escape closes the window, which writes the change.
key F9
wait_line "menu 118"
wait_front "Virtual DJ Settings."
shot gui-smoke-options.png
key Home Return
wait_front "Select new setting value for autoBPMMatch"
shot gui-smoke-options-value.png
key End Return
wait_front "Virtual DJ Settings."
key Escape
wait_line "options closed autoBPMMatch=\\(no\\|always\\)"
wait_front "$main"

# A controller map imported (F5): the file chooser takes the map's path and,
# once it has closed, the box says the map is set. Then the controller map
# editor (F6): the chooser of the map, the list of its controls, PLAY's action
# edited in the input box, Escape and Yes to the save question, OK to the
# confirmation.
rm -f "$out"/controller-*.png
# The boxes of both have no title.
key F5
wait_line "menu 124"
wait_front "$(named LangControllerImportfile)"
type_text "Z:${out//\//\\}\\controller-maps\\smoke_deck.xml"
key Return
wait_front ""
key Return
wait_line "import done registered play_pause"
wait_front "$main"
controller_editor="$(named LangControlerEditorTitle) : smoke_deck"
key F6
wait_line "menu 178"
wait_front "$(named LangControllerConfigToOpen)"
shot controller-chooser.png
key Down Return
wait_front "$controller_editor"
key Down
shot controller-editor.png
key Return
wait_front "Edit Action"
key ctrl+a
type_text "smoke_action"
shot controller-edit-action.png
key Return
wait_front "$controller_editor"
key Escape
wait_front ""
key y
wait_front ""
key Return
wait_line "controller editor closed smoke_action"
wait_front "$main"

# The browser information editor, its field chooser (A), Escape twice.
key F7
wait_line "menu 121"
wait_front "Browser Track Information Editor"
shot browser-info.png
key a
wait_front "Select Browser Information Track Item"
shot browser-info-chooser.png
key Escape
wait_front "Browser Track Information Editor"
key Escape
wait_line "browser info <TY><TI><AR><BP><LE><YR>"
wait_front "$main"

# The database cleaner on a generated database: Yes to the question, the
# window while it cleans, Space on its Cancel button, and the final box. The
# check window holds the cleaner's workers until the Cancel has been taken,
# so the clean is always still at work when Space comes.
key F8
wait_line "menu 122"
wait_line "database generated"
wait_front "FYI"
key y
wait_front " : $(named LangProcessingDatabase)" end
shot database-cleaner.png
key space
wait_front "$(named LangFinished)"
shot database-cleaner-done.png
key Return
wait_line "cleaner done cancelled"
grep -x "cleaner done .*" "$log"
wait_front "$main"

# Ctrl+Alt+Q ends the window program; then the watch ends too, so that
# nothing keeps the desktop and "wine explorer" returns.
key ctrl+alt+q
wait_line end
vdj_front_stop || fail "the watcher did not end as told, or it had failed"
wait "$program"
program=
code=$(sed -n 's/^ended \([0-9]*\)$/\1/p' "$code_file" 2>/dev/null)
[ "$code" = 0 ] || fail "the window program ended with code ${code:-unknown}"
echo "gui-smoke: passed; screenshots in $out"
