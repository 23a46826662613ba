#!/usr/bin/env bash
# Smoke run of the main program under Wine: VDJvlt.exe starts in a Wine prefix
# that has a VirtualDJ installation, a MIDI input and output named "loopMIDI
# Port" (the stand-in winmm.dll beside the program, which Wine prefers to its
# own) and NVDA (the stand-in controller client beside the program, which
# writes what it is asked to speak to nvda-spoken.txt). The script answers the
# question about the virtual MIDI port, waits for the main window, keeps a
# screenshot of it (vdjvlt-main.png: the information text and the start
# button), finds the readiness announcement among the spoken texts, opens the
# Help menu by keyboard and keeps screenshots of the About window
# (vdjvlt-about.png) and of the change log (vdjvlt-changelog.png), switches
# the language to German through the Settings menu (vdjvlt-german.png: the
# German menu titles), quits with Ctrl+Alt+Q and checks the exit code 0, the
# closing announcement and the saved settings file.
#
# Between the main window and the Help menu the run goes through the steps in
# scripts/smoke/, in the order of $steps below (VDJVLT_SMOKE_STEPS names a
# subset, for working on one step). A step file <name>.sh defines
# <name>_setup (run before the program starts: fixtures in VirtualDJ's folders),
# <name>_run (keys and screenshots while the main window has the focus, which it
# must give back) and <name>_check (after the program has ended); each is
# optional. They use the functions and folders of this script.
#
#   scripts/vdjvlt-smoke.sh <VDJvlt.exe> <folder of the stand-ins> <output folder>
#
# Run it inside a Wine session (scripts/wine-session.sh).
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: vdjvlt-smoke.sh <VDJvlt.exe> <stand-in folder> <output folder>" >&2; exit 2; }
exe=$(realpath "$1")
standins=$(realpath "$2")
mkdir -p "$3"
out=$(realpath "$3")
root=$(cd "$(dirname "$0")/.." && pwd)
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
rm -f "$out"/vdjvlt-*.png "$out"/vdjvlt-smoke*.txt

# A failure keeps what tells why before anything is ended (the exit trap
# ends the program afterwards): the screen as it is, the program's own exit
# code, Wine's output, the watcher's log, what the stand-ins recorded and any
# crash report or diagnostics log of the program, all in the output folder
# (vdjvlt-failure*), and a summary on stderr.
fail() {
  echo "vdjvlt-smoke: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$out/vdjvlt-failure.png" 2>/dev/null
  if [ -n "${program_code:-}" ]; then
    if [ -s "$program_code" ]; then
      echo "VDJvlt.exe: $(cat "$program_code")" >&2
    else
      echo "VDJvlt.exe: no record of its start or end in $program_code:" \
        "$(ls -l "$program_code"* 2>&1 | tr '\n' ' ')" >&2
    fi
  fi
  declare -F vdj_front_report >/dev/null && { vdj_screen_report; vdj_front_report; }
  [ -f "${spoken:-}" ] && { echo "spoken:" >&2; sed 's/^/  /' "$spoken" >&2; }
  [ -f "${calls:-}" ] && { echo "winmm calls:" >&2; sed 's/^/  /' "$calls" | uniq -c >&2; }
  if [ -s "$out/vdjvlt-smoke-wine.txt" ]; then
    echo "Wine's output (without the sound card's lines):" >&2
    grep -v -E 'ALSA lib|cannot find card|alsa: ' "$out/vdjvlt-smoke-wine.txt" | tail -n 40 | sed 's/^/  /' >&2
  fi
  local kept
  if [ -n "${program_dir:-}" ]; then
    for kept in "$program_dir"/nvda-spoken.txt "$program_dir"/winmm-*.txt; do
      [ -f "$kept" ] && cp "$kept" "$out/vdjvlt-failure-$(basename "$kept")"
    done
  fi
  # The program's crash report is plain text; its diagnostics log, kept only
  # in a diagnostics run, is enciphered as the program writes it.
  if [ -n "${WINEPREFIX:-}" ]; then
    while IFS= read -r kept; do
      cp "$kept" "$out/vdjvlt-failure-$(basename "$kept" | tr ' ' '-')"
      case $kept in *Crash.log) echo "the program's crash report:" >&2; sed 's/^/  /' "$kept" >&2 ;; esac
    done < <(find "$WINEPREFIX/drive_c/users" \( -name 'Corvalen Crash.log' -o -name 'Corvalen debugLog.dbs' \) 2>/dev/null)
  fi
  echo "kept in $out: $(cd "$out" && ls -d vdjvlt-failure* vdjvlt-smoke-wine.txt ./*front.txt* 2>/dev/null | tr '\n' ' ')" >&2
  exit 1
}

# The stand-in must export every winmm function that the program imports, or
# Wine would refuse to start the program with it.
imports=$("$objdump" -p "$exe" | awk '/DLL Name:/ { dll = tolower($3) } dll == "winmm.dll" && /^\t[ 0-9a-f]+\t/ { print $NF }' | sort)
[ -n "$imports" ] || fail "VDJvlt.exe imports nothing from winmm.dll"
exports=$("$objdump" -p "$standins/winmm.dll" | awk '/\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && /^\t\[/ { print $NF } on && !/^\t\[/ { on = 0 }' | sort)
missing=$(comm -23 <(echo "$imports") <(echo "$exports"))
[ -z "$missing" ] || fail "the stand-in winmm.dll lacks: $(echo $missing)"

# The text the program speaks for a named text, from the English file.
named() { grep -m1 "^$1 = " "$root/resources/lang/en_named.txt" | sed 's/^[^"]*"//; s/"[^"]*$//'; }
ready="$(named LangSpeechSystemready) $(named LangYouRUsingNVDA)"
closed=$(named LangSpeechSystemClosed)

# VirtualDJ: its program in its usual place and its documents folder, named by
# the registry as VirtualDJ names it.
win() { winepath -u "$1" 2>/dev/null; }
vdj_exe=$(win 'C:\Program Files\VirtualDJ')
vdj_docs=$(win 'C:\VirtualDJ Home')
mkdir -p "$vdj_exe" "$vdj_docs/Languages" || fail "cannot make VirtualDJ's folders"
printf 'MZ' > "$vdj_exe/VirtualDJ.exe"
wine reg add 'HKCU\Software\VirtualDJ' /v HomeFolder /d 'C:\VirtualDJ Home' /f >/dev/null 2>&1 ||
  fail "cannot write VirtualDJ's registry value"

# VirtualDJ's settings.xml, which steps fill with what they need: each call
# adds its lines before the closing tag, in CR LF as VirtualDJ writes them.
# The file starts as that of a VirtualDJ that has met the program, with its
# keyboard map and controllers: without a keyboard controller start-up would
# ask, before the main window stands, whether to change the keyboard layout.
settings_add() {
  local file=$vdj_docs/settings.xml t=$'\t'
  [ -f "$file" ] || printf '%s\r\n' '<?xml version="1.0" encoding="UTF-8"?>' '<settings>' \
    "$t<controllers>" "$t$t<controllersCustomization>" \
    "$t$t$t<controller name=\"KEYBOARD\" mapper=\"KEYBOARD - AccessKeys\" />" \
    "$t$t$t<controller name=\"CorvalenSBox\" mapper=\"Corvalen\" />" \
    "$t$t$t<controller name=\"CorvalenVellisto\" mapper=\"Corvalen\" />" \
    "$t$t</controllersCustomization>" \
    "$t$t<controllersNotification modified=\"yes\">CorvalenVellisto</controllersNotification>" \
    "$t</controllers>" '</settings>' > "$file"
  local body
  body=$(printf '%s' "$1" | sed 's/\r$//; s/$/\r/')
  ADD=$body awk '/^<\/settings>/ { print ENVIRON["ADD"] } { print }' "$file" > "$file.new" && mv "$file.new" "$file"
}

# The steps and their fixtures.
steps=${VDJVLT_SMOKE_STEPS-keymap pads sampler samplebanks audio broadcast endsession}
for step in $steps; do
  [ -f "$root/scripts/smoke/$step.sh" ] || fail "no smoke step $step"
  # shellcheck source=/dev/null
  . "$root/scripts/smoke/$step.sh"
done
step_call() {
  local phase=$1 step
  for step in $steps; do
    if declare -F "${step}_$phase" >/dev/null; then
      "${step}_$phase" || fail "step $step ($phase) failed"
    fi
  done
}
step_call setup

# The program with its two stand-ins.
program_dir=$(win 'C:\Program Files\Corvalen VDJ Vellisto')
mkdir -p "$program_dir"
cp "$exe" "$standins/winmm.dll" "$standins/nvdaControllerClient.dll" "$program_dir/" || fail "cannot copy the program"
spoken=$program_dir/nvda-spoken.txt
calls=$program_dir/winmm-calls.txt
rm -f "$spoken" "$program_dir/winmm-calls.txt" "$out"/vdjvlt-failure* "$out"/vdjvlt-*front.txt*
# The program starts through exit_keeper.exe (tests/smoke), which writes its
# exit code here: "wine explorer" gives explorer's.
program_code=$out/vdjvlt-program-code.txt
rm -f "$program_code"
# Starts VDJvlt in the Wine desktop of the smoke run (a process of this
# shell, whose output goes to $out/vdjvlt-smoke-wine.txt).
start_program() {
  (cd "$program_dir" &&
    WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winmm=n,b" WINEDEBUG=$vdj_program_debug \
      exec wine explorer "/desktop=vdjvlt-smoke,1024x768" "$(winepath -w "$standins/exit_keeper.exe")" \
        "$(winepath -w "$program_code")" 'C:\Program Files\Corvalen VDJ Vellisto\VDJvlt.exe') \
    >> "$out/vdjvlt-smoke-wine.txt" 2>&1 &
}
# The program's own exit code once it has ended ("" before).
program_exit_code() { sed -n 's/^ended \([0-9]*\)$/\1/p' "$program_code" 2>/dev/null; }
# Keys go to what is in front of the program's desktop through the watcher
# (scripts/wine-common.sh), one after the other.
key() { vdj_key "$@" || fail "the key(s) \"$*\" could not be given"; }
type_text() { vdj_type "$1" || fail "the text \"$1\" could not be typed"; }

# A virtual X screen of its own, so that the screenshots show this run alone.
. "$root/scripts/wine-common.sh"
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  vdj_front_stop 2>/dev/null
  vdj_stop_display
  wait 2>/dev/null
}
trap cleanup EXIT
vdj_start_display || fail "the virtual X screen did not start"

# Waits (while the program runs) until the file $1 has the line $2.
wait_file_line() {
  for _ in $(seq 600); do
    grep -qxF -- "$2" "$1" 2>/dev/null && return 0
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  return 1
}
wait_spoken() { wait_file_line "$spoken" "$1" || fail "the program did not say \"$1\""; }
# Waits until the stand-in winmm.dll has recorded the call.
wait_call() { wait_file_line "$calls" "$1" || fail "the program did not call $1"; }

# Every key waits for the window (or menu) it is meant for to be in front:
# front_watch.exe (scripts/wine-common.sh) logs what is in front of the
# program's Wine desktop, and gives each key only to that front and once the
# program has taken the key before it (key, type_text). wait_front takes a
# window's title (with "start" or "end" as in vdj_wait_front) and waits until
# one of the window's controls has the keyboard focus, wait_menu the number of
# open pop-up menus (the menu of the menu bar: 1, a sub-menu of it: 2).
wait_front() { vdj_wait_front "front $1" "${2:-}" || fail "no window titled \"$1\" came to the front"; }
wait_menu() { vdj_wait_front "menu $1" || fail "the menu did not open ($1 pop-up menus)"; }
# The main window, titled with the program's title and its version: its keys
# are those of its menu bar and shortcuts, which it takes whether it holds the
# keyboard focus itself (as after its start) or its button has it (as after a
# box).
main_title="Corvalen VDJ Vellisto (x64) "
wait_main() { vdj_wait_front "$main_title" window || fail "the main window did not come to the front"; }
# The title of a box that the program gives no title.
untitled=""

# In a Wine desktop of its own, so that Wine draws the title bars that the
# screenshot shows. The windows inside it are not windows of the X screen:
# the script follows the program through what it says and what the stand-in
# winmm.dll records, and the watcher gives its keys from inside the desktop.
: > "$out/vdjvlt-smoke-wine.txt"
start_program
program=$!
desktop=$(vdj_desktop_window vdjvlt-smoke "$program") || fail "no Wine desktop"
xdotool windowfocus --sync "$desktop" 2>/dev/null || true
vdj_front_watch vdjvlt-smoke "$(winepath -w "$standins/front_watch.exe")" "$out/vdjvlt-smoke-front.txt" ||
  fail "the watcher could not start"
vdj_front_program=$program

# The only MIDI input is a loopback port: once the program has read the
# devices' names it asks, in a box without a title, whether to use it. Return
# takes the box's default button, Yes. The program then looks for loopMIDI's
# client program, which is not installed: a box "Warning" says so, and Return
# closes it. Then the program opens the input.
wait_spoken "$(named LangCheckingForUpdates)"
wait_call midiInGetDevCapsW
wait_front "$untitled"
key Return
wait_front "Warning"
key Return
wait_call midiInOpen
wait_call midiOutOpen

# The readiness announcement comes once the main window stands.
wait_spoken "$ready"
wait_main
import -window root "$out/vdjvlt-main.png" || fail "no screenshot"

# A screenshot of the screen as it is: called once the window it shows is in
# front.
shot() { import -window root "$out/$1" || fail "no screenshot $1"; }
step_call run

# The menu by keyboard: Help, About (a screenshot), Escape closes it.
key alt+h
wait_menu 1
key Return
wait_front "About"
shot vdjvlt-about.png
key Escape
wait_main
# The change log, the last item of Help (Up from the first wraps to it);
# Return closes its window.
key alt+h
wait_menu 1
key Up Return
wait_front "Change Log"
shot vdjvlt-changelog.png
key Return
wait_main
# Settings, Language, Deutsch: the fifth entry of Settings opens the language
# sub-menu, whose third entry is German. The greeting is answered with Return.
de() { grep -m1 "^$1 = " "$root/resources/lang/de.lang" | sed 's/^[^"]*"//; s/"[^"]*$//'; }
key alt+s
wait_menu 1
key Down Down Down Down Right
wait_menu 2
key Down Down Return
wait_front "$(de LangGreetingsDJ)"
key Return
wait_main
shot vdjvlt-german.png
# The program speaks German from now on.
closed=$(de LangSpeechSystemClosed)

# Ctrl+Alt+Q quits at once while VirtualDJ is not running. The watcher gives
# the key and then ends, so that nothing but the program keeps its desktop;
# once the program has ended its desktop's window goes, and a step that
# starts the program again finds the window of the new desktop.
key ctrl+alt+q
vdj_front_stop || fail "the watcher did not end as told, or it had failed"
until=$((SECONDS + vdj_front_limit))
while kill -0 "$program" 2>/dev/null; do
  [ "$SECONDS" -le "$until" ] || fail "VDJvlt did not end within $vdj_front_limit s of Ctrl+Alt+Q"
  sleep 0.05
done
wait "$program"
program=
code=$(program_exit_code)
[ "$code" = 0 ] || fail "VDJvlt ended with code ${code:-unknown}"
vdj_desktop_gone "$desktop" || fail "the program's desktop stayed on the screen after its end"
[ "$(tail -n1 "$spoken")" = "$closed" ] || fail "the last text spoken was not \"$closed\""
[ -s "$vdj_docs/Corvalen/VDJvlt.bin" ] || fail "no settings file in VirtualDJ's Corvalen folder"
grep -qx midiInClose "$calls" || fail "the program did not close the MIDI input"
# Speech drops apostrophes: "Can't start MIDI IN" is spoken without one.
deaf=$(named LangErrorStartingMIDIIn | tr -d "'")
grep -qF -- "$deaf" "$spoken" && fail "the program said \"$deaf\": no MIDI input buffer stayed with the driver"
cp "$spoken" "$out/vdjvlt-smoke-spoken.txt"
step_call check
echo "vdjvlt-smoke: passed; screenshot in $out"
