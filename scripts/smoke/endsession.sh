# shellcheck shell=bash disable=SC2154  # the folders and functions of vdjvlt-smoke.sh
# Smoke step "endsession": Windows ends the session while the program runs.
#
# After the main run has ended, the program starts once more (its settings
# hold the MIDI port now, so it asks no question, and it speaks German, the
# language the main run chose; the boxes about loopMIDI's missing client
# program are closed with Return, as in the main run). Once it has said that it is ready,
# end_session.exe (tests/smoke) sends its main window what Windows sends at a
# log off: WM_QUERYENDSESSION, then WM_ENDSESSION with "ending" set. The
# program must agree, end with code 0 within the 5 seconds Windows waits
# before it offers to end a program by force, save its settings, speak its
# closing announcement and take the device definition and the device mapper
# out of VirtualDJ's folders, as a quit from the menu does.

endsession_check() {
  local settings=$vdj_docs/Corvalen/VDJvlt.bin report=$out/vdjvlt-endsession.txt
  local language=$root/resources/lang/de.lang again code seen opened desktop before ms
  de() { grep -m1 "^$1 = " "$language" | sed 's/^[^"]*"//; s/"[^"]*$//'; }
  local ready_de
  # Speech drops apostrophes.
  ready_de=$(printf '%s %s' "$(de LangSpeechSystemready)" "$(de LangYouRUsingNVDA)" | tr -d "'")
  seen=$(wc -l < "$spoken")
  opened=$(grep -cx midiInOpen "$calls")
  # A failure below returns at once and the smoke run's failure keeps what
  # tells why while the program still runs; its exit trap ends the program.
  rm -f "$program_code"
  start_program
  again=$!
  program=$again
  desktop=$(vdj_desktop_window vdjvlt-smoke "$again") || { echo "no Wine desktop for the second start" >&2; return 1; }
  xdotool windowfocus --sync "$desktop" 2>/dev/null
  vdj_front_watch vdjvlt-smoke "$(winepath -w "$standins/front_watch.exe")" "$out/vdjvlt-endsession-front.txt" ||
    { echo "the watcher could not start" >&2; return 1; }
  vdj_front_program=$again
  # Without loopMIDI's client program a box "Warning" says so before the port
  # opens, as in the main run, and here twice: once as the saved port is
  # checked before the devices are counted, once as it is taken. Return
  # closes each.
  wait_front "Warning"
  key Return
  wait_front "Warning"
  key Return
  for _ in $(seq 600); do
    [ "$(grep -cx midiInOpen "$calls")" -gt "$opened" ] && break
    kill -0 "$again" 2>/dev/null || break
    sleep 0.1
  done
  [ "$(grep -cx midiInOpen "$calls")" -gt "$opened" ] ||
    { echo "the second start did not open the MIDI input" >&2; return 1; }
  for _ in $(seq 600); do
    tail -n +"$((seen + 1))" "$spoken" | grep -qxF -- "$ready_de" && break
    kill -0 "$again" 2>/dev/null || break
    sleep 0.1
  done
  tail -n +"$((seen + 1))" "$spoken" | grep -qxF -- "$ready_de" ||
    { echo "the second start did not say \"$ready_de\"" >&2; return 1; }
  [ -s "$vdj_docs/Devices/Corvalen.xml" ] && [ -s "$vdj_docs/Mappers/Corvalen.xml" ] ||
    { echo "the second start wrote no device files" >&2; return 1; }
  # The main window stands; the watch ends, so that nothing but the program
  # keeps its desktop.
  wait_main
  vdj_front_stop || { echo "the watcher did not end as told, or it had failed" >&2; return 1; }
  before=$(stat -c '%i %y' "$settings") || { echo "no settings file" >&2; return 1; }
  # In the program's desktop: a program sees only the windows of its own.
  wine explorer "/desktop=vdjvlt-smoke,1024x768" "$(winepath -w "$standins/end_session.exe")" \
    "Corvalen VDJ Vellisto (x64)" > "$report" 2>&1
  for _ in $(seq 1200); do kill -0 "$again" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$again" 2>/dev/null; then
    echo "the program still runs after the end of the session" >&2
    return 1
  fi
  wait "$again"
  program=
  code=$(program_exit_code)
  sed -i 's/\r$//' "$report"
  cat "$report"
  grep -qx 'agreed 1' "$report" || { echo "the program refused the end of the session" >&2; return 1; }
  ms=$(sed -n 's/^ended after \([0-9]*\) ms$/\1/p' "$report")
  [ -n "$ms" ] && [ "$ms" -lt 5000 ] || { echo "the end of the session took too long: ${ms:-?} ms" >&2; return 1; }
  [ "$code" = 0 ] || { echo "the program ended with code ${code:-unknown}" >&2; return 1; }
  [ "$(stat -c '%i %y' "$settings")" != "$before" ] || { echo "the settings were not saved" >&2; return 1; }
  [ "$(tail -n1 "$spoken")" = "$closed" ] || { echo "the last text spoken was not \"$closed\"" >&2; return 1; }
  [ ! -e "$vdj_docs/Devices/Corvalen.xml" ] && [ ! -e "$vdj_docs/Mappers/Corvalen.xml" ] ||
    { echo "the device files stayed in VirtualDJ's folders" >&2; return 1; }
}
