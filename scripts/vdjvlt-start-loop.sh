#!/usr/bin/env bash
# By hand, not part of the test run: starts VDJvlt.exe again and again under
# Wine while the machine is busy, to catch faults of start-up that depend on
# timing. Each start is a first run (no settings of the program's own, so it
# asks about the MIDI port, which the script answers with Return), with the
# stand-in winmm.dll and NVDA client of the smoke run (tests/smoke) and a
# VirtualDJ installation as scripts/vdjvlt-smoke.sh makes it. A start counts
# as good when the readiness announcement is spoken; the script then closes
# the program as the close box would (taskkill without /f) and checks that it
# ended with code 0. Any other end (a crash report, another exit code, a hang)
# is a failed start: its crash report, the program's output and a screenshot
# are kept in the output folder as run-<n>-*.
#
#   scripts/wine-session.sh scripts/vdjvlt-start-loop.sh <VDJvlt.exe> <stand-in folder> <output folder> [runs] [load]
#
# `runs` defaults to 50; `load` (default 6) busy processes run on cores 2 to 7
# meanwhile, beside whatever else the machine does.
set -uo pipefail
[ $# -ge 3 ] || { echo "usage: vdjvlt-start-loop.sh <VDJvlt.exe> <stand-in folder> <output folder> [runs] [load]" >&2; exit 2; }
exe=$(realpath "$1")
standins=$(realpath "$2")
mkdir -p "$3"
out=$(realpath "$3")
runs=${4:-50}
load=${5:-6}
root=$(cd "$(dirname "$0")/.." && pwd)

named() { grep -m1 "^$1 = " "$root/resources/lang/en_named.txt" | sed 's/^[^"]*"//; s/"[^"]*$//'; }
ready="$(named LangSpeechSystemready) $(named LangYouRUsingNVDA)"

win() { winepath -u "$1" 2>/dev/null; }
vdj_exe=$(win 'C:\Program Files\VirtualDJ')
vdj_docs=$(win 'C:\VirtualDJ Home')
documents=$(win "$(wine cmd.exe /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')\\Documents")
[ -d "$documents" ] || { echo "vdjvlt-start-loop: no Documents folder in the Wine prefix" >&2; exit 1; }
mkdir -p "$vdj_exe" "$vdj_docs/Languages"
printf 'MZ' > "$vdj_exe/VirtualDJ.exe"
wine reg add 'HKCU\Software\VirtualDJ' /v HomeFolder /d 'C:\VirtualDJ Home' /f >/dev/null 2>&1
t=$'\t'
settings=$(printf '%s\r\n' '<?xml version="1.0" encoding="UTF-8"?>' '<settings>' \
  "$t<controllers>" "$t$t<controllersCustomization>" \
  "$t$t$t<controller name=\"KEYBOARD\" mapper=\"KEYBOARD - AccessKeys\" />" \
  "$t$t$t<controller name=\"CorvalenVellisto\" mapper=\"Corvalen\" />" \
  "$t$t</controllersCustomization>" "$t</controllers>" '</settings>')

program_dir=$(win 'C:\Program Files\Corvalen VDJ Vellisto')
mkdir -p "$program_dir"
cp "$exe" "$standins/winmm.dll" "$standins/nvdaControllerClient.dll" "$program_dir/"
spoken=$program_dir/nvda-spoken.txt
calls=$program_dir/winmm-calls.txt

busy=()
stop_load() { for p in "${busy[@]}"; do kill "$p" 2>/dev/null; done; busy=(); }
trap stop_load EXIT
for _ in $(seq "$load"); do
  taskset -c 2-7 sh -c 'while :; do :; done' &
  busy+=($!)
done

desktop_name=vdjvlt-loop
good=0
bad=0
for run in $(seq "$runs"); do
  # A first run every time: the program's own settings and logs go.
  rm -rf "$vdj_docs/Corvalen" "$vdj_docs/Devices" "$vdj_docs/Mappers" "$spoken" "$calls"
  rm -f "$documents/Corvalen Crash.log" "$documents"/Corvalen\ debugLog.*
  printf '%s' "$settings" > "$vdj_docs/settings.xml"
  log=$out/run-$run-wine.txt
  # In a Wine desktop of its own, as the smoke run starts it.
  (cd "$program_dir" && WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winmm=n,b" \
    exec taskset -c 2-7 wine explorer "/desktop=$desktop_name,1024x768" \
      'C:\Program Files\Corvalen VDJ Vellisto\VDJvlt.exe') > "$log" 2>&1 &
  program=$!
  outcome=
  start=$(date +%s)
  while [ -z "$outcome" ]; do
    sleep 0.5
    if [ -s "$documents/Corvalen Crash.log" ]; then outcome="crash report"; break; fi
    if ! kill -0 "$program" 2>/dev/null; then
      wait "$program"; outcome="ended with code $? before it was ready"; break
    fi
    if grep -qxF -- "$ready" "$spoken" 2>/dev/null; then outcome=ready; break; fi
    # The question about the loopback port: Return answers Yes.
    if grep -qx midiInGetDevCapsW "$calls" 2>/dev/null && ! grep -qx midiInOpen "$calls" 2>/dev/null; then
      desktop=$(xdotool search --name "^$desktop_name - Wine desktop\$" 2>/dev/null | head -n1)
      [ -n "$desktop" ] && xdotool windowfocus --sync "$desktop" 2>/dev/null
      xdotool key Return 2>/dev/null
    fi
    [ $(( $(date +%s) - start )) -lt 120 ] || outcome="not ready after 120 s"
  done
  if [ "$outcome" = ready ]; then
    # taskkill sees only the windows of its own desktop.
    wine explorer "/desktop=$desktop_name,1024x768" taskkill /im VDJvlt.exe >/dev/null 2>&1
    for _ in $(seq 60); do kill -0 "$program" 2>/dev/null || break; sleep 0.5; done
    if kill -0 "$program" 2>/dev/null; then
      outcome="did not end after its close request"
    else
      wait "$program"
      code=$?
      [ "$code" -eq 0 ] || outcome="ended with code $code after its close request"
      [ -s "$documents/Corvalen Crash.log" ] && outcome="crash report at the end"
    fi
  fi
  if [ "$outcome" = ready ]; then
    good=$((good + 1))
    rm -f "$log"
    echo "run $run: good ($(( $(date +%s) - start )) s)"
  else
    bad=$((bad + 1))
    echo "run $run: $outcome"
    import -window root "$out/run-$run-screen.png" 2>/dev/null
    [ -f "$documents/Corvalen Crash.log" ] && cp "$documents/Corvalen Crash.log" "$out/run-$run-crash.log"
    [ -f "$spoken" ] && cp "$spoken" "$out/run-$run-spoken.txt"
    [ -f "$calls" ] && cp "$calls" "$out/run-$run-winmm.txt"
    kill -9 "$program" 2>/dev/null
    wine taskkill /f /im VDJvlt.exe >/dev/null 2>&1
    wait "$program" 2>/dev/null
  fi
done
echo "vdjvlt-start-loop: $good good, $bad failed of $runs"
[ "$bad" -eq 0 ]
