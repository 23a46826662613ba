#!/usr/bin/env bash
# The real updater (qlupdater.exe) under Wine, as VDJvlt starts it, with a
# signed stand-in of VDJvlt (the HTTPS fixture's signed program):
#   - a wrong number of arguments: the "!" box (screenshot updater-arguments.png);
#   - restart mode: the stand-in is started again;
#   - update mode: a newer signed stand-in of the same publisher comes from the
#     local HTTPS server with the progress window (updater-progress.png),
#     replaces the installed one and is started; the body stops after its
#     first bytes until the screenshot is taken, as the window lasts only as
#     long as the download;
#   - a corrupted download: the failure box (updater-failure.png), the installed
#     stand-in stays and is started again;
#   - no display: the progress window (and every box) is refused, nothing is
#     downloaded, the updater ends with exit code 1 and starts the stand-in
#     again.
# The stand-in records each start without arguments in
# "fixture-program-starts.txt" of its working folder, which it inherits from
# the updater.
#
# Every key and screenshot waits for the box or window it is meant for to be
# in front of the updater's Wine desktop, as front_watch.exe (tests/smoke)
# logs it. Each part ends only once its watcher, its updater and its desktop
# have ended, so the next part's desktop, of the same name, is a new one and
# the window found for it is its own.
#
#   scripts/updater-wine.sh <qlupdater.exe> <front_watch.exe> <screenshot folder>
#
# Runs as a ctest test of the Windows build inside a Wine session, with the
# HTTPS fixture (VDJ_TEST_HTTPS_DIR). Every wait is bounded.
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: updater-wine.sh <qlupdater.exe> <front_watch.exe> <screenshot folder>" >&2; exit 2; }
updater=$(realpath "$1")
front_watch=$(realpath "$2")
exit_keeper=$(dirname "$front_watch")/exit_keeper.exe
mkdir -p "$3"
out=$(realpath "$3")
fixture=${VDJ_TEST_HTTPS_DIR:-}
[ -n "$fixture" ] && [ -s "$fixture/https-port" ] || { echo "updater-wine: no local HTTPS server" >&2; exit 1; }
[ -f "$fixture/files/signed-update.exe" ] || { echo "updater-wine: the fixture signed no programs" >&2; exit 1; }
port=$(cat "$fixture/https-port")
rm -f "$out"/updater-*.png

. "$(dirname "$0")/wine-common.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/vdjvlt-updater.XXXXXX")
program=
published=()
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  vdj_front_stop 2>/dev/null
  vdj_stop_display
  wait 2>/dev/null
  for f in "${published[@]}"; do rm -f "$f"; done
  rm -rf "$work"
}
trap cleanup EXIT

# A failure keeps what it saw of the updater, its desktop and the watcher
# before anything is ended (the exit trap ends the updater afterwards): the
# screen as it is, the updater's own exit code, its Wine output and the
# watcher's log, in the output folder (updater-failure-of-test*), so that a
# run that failed once can be understood afterwards.
fail() {
  echo "updater-wine: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$out/updater-failure-of-test.png" 2>/dev/null
  if [ -n "$program" ]; then
    if kill -0 "$program" 2>/dev/null; then
      echo "the updater (process $program) still runs, started $(( $(date +%s) - started_at )) s ago" >&2
    else
      echo "the updater (process $program) has ended: $(cat "$work/code.txt" 2>/dev/null || echo "no exit code kept")" >&2
    fi
  fi
  vdj_screen_report
  vdj_front_report
  [ -s "$work/wine.log" ] && { echo "the updater's Wine output:" >&2; tail -n 20 "$work/wine.log" | sed 's/^/  /' >&2; }
  local kept
  for kept in "$work/wine.log" "$work"/front.txt*; do
    [ -f "$kept" ] && cp "$kept" "$out/updater-failure-of-test-$(basename "$kept")"
  done
  exit 1
}

# A virtual X screen of its own, so that the screenshots show this run alone
# and no other window takes the keys.
vdj_start_display || fail "the virtual X screen did not start"

windows_path() { echo "Z:${1//\//\\}"; }

# A fresh program folder: the updater beside the installed, signed stand-in.
app=$work/app
prepare() {
  rm -rf "$app"
  mkdir -p "$app"
  cp "$updater" "$app/qlupdater.exe"
  cp "$fixture/files/signed.exe" "$app/VDJvlt.exe"
}

# Starts the updater in a Wine desktop of its own (so that Wine draws the
# title bars the screenshots show), in the program folder, as VDJvlt does,
# and waits for the desktop's X window ($desktop).
desktop=
# The updater starts through exit_keeper.exe (beside the watcher), which
# keeps its own exit code in $work/code.txt: "wine explorer" gives explorer's.
run_updater() {
  rm -f "$work/code.txt"
  (cd "$app" && WINEDEBUG=$vdj_program_debug exec wine explorer /desktop=vdjvlt-updater,1024x768 "$(windows_path "$exit_keeper")" \
    "$(windows_path "$work/code.txt")" "$(windows_path "$app/qlupdater.exe")" "$@") \
    >"$work/wine.log" 2>&1 &
  program=$!
  started_at=$(date +%s)
  desktop=$(vdj_desktop_window vdjvlt-updater "$program") || fail "the updater's desktop did not stand"
}

# Watches what is in front of the updater's desktop. The desktop lasts as
# long as a program uses it, the watcher too: the watch ends (vdj_front_stop)
# before the script waits for the updater's end.
watch_front() {
  xdotool windowfocus --sync "$desktop" 2>/dev/null
  vdj_front_watch vdjvlt-updater "$(windows_path "$front_watch")" "$work/front.txt" ||
    fail "the watcher of the previous part did not end, or it could not start"
  vdj_front_program=$program
}
stop_watch() { vdj_front_stop || fail "the watcher did not end as told, or it had failed"; }
# Gives the key inside the desktop, through the watcher, to what is in front.
key() { vdj_key "$@" || fail "the key(s) \"$*\" could not be given"; }
# Waits until the window titled $1 is in front with the keyboard focus.
wait_front() { vdj_wait_front "front $1" || fail "no window titled \"$1\" came to the front"; }
# The titles of the updater's boxes and window (updater/updater.cpp, 64-bit
# build).
arguments_box="251023 (x64) alpha error"
progress_window="Software Update Manager (251023 (x64) alpha)"
download_failed_box="Error"

# Waits at most $1 seconds for the updater to end; its exit code must be 0.
# Then waits for its desktop's X window to go, so that the next part finds
# its own desktop's window.
wait_end() {
  local limit=$1
  while kill -0 "$program" 2>/dev/null; do
    [ $(( $(date +%s) - started_at )) -le "$limit" ] || fail "the updater did not end within $limit s"
    sleep 0.2
  done
  wait "$program"
  local code
  code=$(sed -n 's/^ended \([0-9]*\)$/\1/p' "$work/code.txt" 2>/dev/null)
  [ "$code" = 0 ] || fail "the updater ended with code ${code:-unknown}"
  program=
  vdj_desktop_gone "$desktop" || fail "the updater's desktop stayed on the screen after its end"
}

# True while a connection to the local server's HTTPS port is open.
port_hex=$(printf '%04X' "$port")
downloading() {
  awk -v p=":$port_hex" '$4 == "01" && (substr($2, length($2) - 4) == p || substr($3, length($3) - 4) == p)' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null | grep -q .
}
wait_download_start() {
  for _ in $(seq 600); do
    downloading && return 0
    kill -0 "$program" 2>/dev/null || fail "the updater ended before its download began"
    sleep 0.1
  done
  fail "the download did not begin"
}
wait_download_end() {
  for _ in $(seq 900); do
    downloading || return 0
    sleep 0.1
  done
  fail "the download did not end"
}

starts() { [ -f "$app/fixture-program-starts.txt" ] && grep -ci 'VDJvlt.exe' "$app/fixture-program-starts.txt" || echo 0; }
wait_started() {
  for _ in $(seq 1200); do
    [ "$(starts)" -ge 1 ] && return 0
    sleep 0.1
  done
  fail "the stand-in was not started"
}

# Publishes a file on the local server under a name that begins "vdjvlt".
publish() {
  local name
  name=vdjvlt-$RANDOM$RANDOM.pc64
  cp "$1" "$fixture/files/$name"
  published+=("$fixture/files/$name")
  echo "$name"
}

shot() { import -window root "$out/$1" || fail "no screenshot $1"; }

# ---- A wrong number of arguments --------------------------------------------------
prepare
run_updater "DUMMY" "VDJvlt.exe" "restart" "0000" "en" "no"
watch_front
wait_front "$arguments_box"
shot updater-arguments.png
key Return
stop_watch
wait_end 180
[ "$(starts)" -eq 0 ] || fail "a wrong argument count started the program"
echo "updater-wine: six arguments: the box, nothing started"

# ---- Restart mode -------------------------------------------------------------------
prepare
run_updater "DUMMY" "VDJvlt.exe" "restart" "0000" "en" "no" "no"
wait_end 180
wait_started
cmp -s "$app/VDJvlt.exe" "$fixture/files/signed.exe" || fail "restart mode changed the program"
echo "updater-wine: restart mode: the program started again"

# ---- A progress window that cannot open -------------------------------------------------
# Without a display Wine has no driver for windows: the progress window and
# every box are refused. The updater downloads nothing, says so with exit
# code 1 (no window) and starts the program again. A signed update of the
# same publisher is offered, so that a download made regardless would show
# as a replaced program. It runs in a Wine desktop of its own, through
# exit_keeper.exe, which keeps the updater's exit code: a program started
# without a desktop would take the session's default desktop, and a default
# desktop first made by a program without a display has no driver for the
# whole session, so that the windows of every other test run beside this one
# would fail.
prepare
update=$(publish "$fixture/files/signed-update.exe")
size=$(stat -c %s "$fixture/files/signed-update.exe")
rm -f "$work/code.txt"
(cd "$app" && exec env -u DISPLAY WINEDEBUG=$vdj_program_debug wine explorer /desktop=vdjvlt-updater-nodisplay,1024x768 \
  "$(windows_path "$exit_keeper")" "$(windows_path "$work/code.txt")" "$(windows_path "$app/qlupdater.exe")" \
  "https://127.0.0.1:$port/files/" "VDJvlt.exe" "$update" "$size" "EN" "no" "prompt") >"$work/wine.log" 2>&1 &
program=$!
started_at=$(date +%s)
while kill -0 "$program" 2>/dev/null; do
  [ $(( $(date +%s) - started_at )) -le 180 ] || fail "the updater without a display did not end within 180 s"
  sleep 0.2
done
wait "$program"
code=$(sed -n 's/^ended \([0-9]*\)$/\1/p' "$work/code.txt" 2>/dev/null)
[ "$code" = 1 ] || fail "the updater without a display ended with code ${code:-unknown}, not 1"
program=
wait_started
cmp -s "$app/VDJvlt.exe" "$fixture/files/signed.exe" || fail "an updater without its window changed the program"
[ ! -e "$app/VDJvlt.exe.new" ] || fail "an updater without its window left .new behind"
echo "updater-wine: no display: no download, exit code 1, the program started again"

# ---- Update mode ------------------------------------------------------------------------
# The progress window closes when the download ends: the server holds the
# body after 1000 bytes until the window has been seen and shot. A hold
# never opened ends after the updater's 30 seconds without a byte (its stall
# rule).
prepare
update=$(publish "$fixture/files/signed-update.exe")
size=$(stat -c %s "$fixture/files/signed-update.exe")
gate=updater-progress-$RANDOM$RANDOM
run_updater "https://127.0.0.1:$port/files/" "VDJvlt.exe" "$update?hold=1000&gate=$gate" "$size" "EN" "no" "noprompt"
watch_front
wait_download_start
wait_front "$progress_window"
shot updater-progress.png
: > "$fixture/holds/$gate-1"
stop_watch
wait_end 300
wait_started
cmp -s "$app/VDJvlt.exe" "$fixture/files/signed-update.exe" || fail "the update was not installed"
[ ! -e "$app/VDJvlt.exe.new" ] && [ ! -e "$app/VDJvlt.exe.old" ] || fail "the update left .new or .old behind"
echo "updater-wine: update mode: the signed update replaced the program, which started"

# ---- A corrupted download ------------------------------------------------------------------
prepare
corrupted=$(publish "$fixture/files/corrupted.exe")
size=$(stat -c %s "$fixture/files/corrupted.exe")
run_updater "https://127.0.0.1:$port/files/" "VDJvlt.exe" "$corrupted?rate=$(( size / 3 ))" "$size" "EN" "no" "prompt"
watch_front
wait_download_start
wait_download_end
# The downloaded file is not signed by the program's publisher: the box
# says the download failed; Return closes it.
wait_front "$download_failed_box"
shot updater-failure.png
key Return
stop_watch
wait_end 300
wait_started
cmp -s "$app/VDJvlt.exe" "$fixture/files/signed.exe" || fail "a corrupted download changed the program"
[ ! -e "$app/VDJvlt.exe.new" ] || fail "a corrupted download was left as .new"
echo "updater-wine: a corrupted download: the box, the program kept and started"
echo "updater-wine: passed; screenshots in $out"
