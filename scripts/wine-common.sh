# Sourced by the Wine scripts (wine-session.sh, gui-smoke.sh, vdjvlt-smoke.sh,
# updater-wine.sh): a virtual X screen and a private Wine prefix.
#
#   vdj_start_display              starts Xvfb on a free display number,
#                                  exports DISPLAY and sets vdj_xvfb to its
#                                  process; false when it could not start
#   vdj_stop_display               stops that Xvfb again
#   vdj_program_debug              WINEDEBUG for a program that a run starts
#                                  in its desktop: Wine's errors only
#   vdj_wine_environment FOLDER    a private Wine prefix, home and XDG folders
#                                  under FOLDER, Wine's debug output off, the
#                                  Mono and Gecko installers and the menu
#                                  builder disabled
#   vdj_wine_prefix_setup LOG      makes the prefix (wineboot's output in LOG)
#                                  and keeps one wineserver running for it

vdj_xvfb=
# A program a run starts says Wine's errors in the run's Wine output (quiet
# while all goes well): a desktop without a display driver, for instance,
# says "no driver could be loaded" there and nowhere else.
vdj_program_debug=-all,err+all

vdj_start_display() {
  local number_file number
  number_file=$(mktemp)
  # Xvfb takes the first free display number itself and writes it once it
  # accepts connections, so runs side by side never race for one. It never
  # resets: an X server resets when its last client leaves and drops a
  # client that connects meanwhile, and the runs' clients come and go (each
  # xdotool call is one); a Wine desktop whose explorer met such a reset
  # has no display driver, and every window of its programs fails.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  vdj_xvfb=$!
  for _ in $(seq 300); do
    [ -s "$number_file" ] && break
    kill -0 "$vdj_xvfb" 2>/dev/null || break
    sleep 0.05
  done
  number=$(tr -dc 0-9 < "$number_file")
  rm -f "$number_file"
  if [ -z "$number" ]; then
    vdj_stop_display
    return 1
  fi
  export DISPLAY=:$number
}

vdj_stop_display() {
  [ -n "$vdj_xvfb" ] || return 0
  kill "$vdj_xvfb" 2>/dev/null
  wait "$vdj_xvfb" 2>/dev/null
  vdj_xvfb=
}

vdj_wine_environment() {
  local folder=$1
  mkdir -p "$folder/home" "$folder/config" "$folder/cache" "$folder/data" "$folder/runtime"
  chmod 700 "$folder/runtime"
  export HOME=$folder/home
  export XDG_CONFIG_HOME=$folder/config XDG_CACHE_HOME=$folder/cache
  export XDG_DATA_HOME=$folder/data XDG_RUNTIME_DIR=$folder/runtime
  export WINEPREFIX=$folder/prefix WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

vdj_wine_prefix_setup() {
  local log=$1
  if ! wineboot -i >"$log" 2>&1 || ! wineserver -w; then
    grep -v -E 'ALSA lib|cannot find card' "$log" >&2
    return 1
  fi
  # A persistent wineserver: later programs attach to it. The first program
  # also starts Wine's own services, which live as long as the server: start
  # them here, detached from any output, or they would hold the output pipes
  # of the first program that happened to start them.
  wineserver -p
  wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
  # Windows open inside one Wine desktop, as on Windows: without a window
  # manager on the virtual X screen each new top-level window would otherwise
  # wait for one, two seconds a window.
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1 || true
}

# A Wine desktop on the X screen. A program started with
# "wine explorer /desktop=NAME,..." gets a desktop of that name, which lasts
# while any program uses it, and its explorer shows it as the X window
# "NAME - Wine desktop". A desktop that has ended frees its name, but its X
# window goes a moment later, and the next X window may get the same number:
# a run that starts a desktop of the same name again waits for the earlier
# window to be gone first, so that the window it then finds is the new one.
#
#   vdj_desktop_window NAME PROGRAM   prints the X window of the desktop NAME
#                                     once it stands; false once the process
#                                     PROGRAM has ended, or after
#                                     $vdj_front_limit seconds
#   vdj_desktop_gone WINDOW           waits until the X window WINDOW is gone;
#                                     false after $vdj_front_limit seconds
#   vdj_screen_report                 names the windows of the X screen on
#                                     stderr (for a failure)
#
# What is in front of a Wine desktop. The windows inside a Wine desktop are no
# windows of the X screen, so xdotool cannot see them: front_watch.exe
# (tests/smoke), watching the same desktop, logs a line whenever what is in
# front changes ("front <title>" once the keyboard focus is in one of the
# window's controls, "window <title>" while the window holds the focus
# itself, "menu <n>" while n pop-up menus are open), and the scripts wait for
# the line before each key.
#
#   vdj_front_watch DESKTOP EXE LOG   starts EXE as a process of this shell,
#                                     watching the Wine desktop DESKTOP (it
#                                     must stand), logging to LOG (a Unix
#                                     path); a watch still running ends first.
#                                     False when that watch or winepath fails
#   vdj_front_stop                    ends the watch and waits for the
#                                     watcher's end; false when it ended with
#                                     a code other than 0 or did not end
#                                     within $vdj_front_limit seconds
#   vdj_front_report                  tells on stderr how the watch went: the
#                                     watcher's process and exit code, its
#                                     output and its log (for a failure)
#   vdj_wait_front LINE [start|end|window]
#                                     waits until the line is what is in front
#                                     now and was logged after the line the
#                                     last wait found (so a window that comes
#                                     back, or a second box of one title, is
#                                     told apart); with "start" or "end" the
#                                     line need only start or end with LINE
#                                     (a title that ends in a version or a
#                                     file name); with "window" LINE is the
#                                     start of a title, and the window may
#                                     hold the focus itself or have it in a
#                                     control. False after
#                                     $vdj_front_limit seconds, once the
#                                     process $vdj_front_program has ended or
#                                     once the watcher has ended.
#   vdj_key KEY...                    gives the keys (xdotool's names: Return,
#                                     alt+h, Down) one after the other to what
#                                     is in front, through the watcher, which
#                                     gives each from inside the desktop once
#                                     what the last wait found is in front,
#                                     and returns once the front window's
#                                     thread has taken it: no key goes before
#                                     the key before it has acted. False when
#                                     the watcher could not give one (it ends
#                                     then, and vdj_front_report says why)
#   vdj_type TEXT                     types the text the same way
vdj_front_log=
vdj_front_seen=0
vdj_front_state=
vdj_front_limit=120
vdj_front_program=
vdj_front_pid=
vdj_front_code=
vdj_front_desktop=
vdj_front_started=
vdj_front_process=

vdj_desktop_window() {
  local until=$((SECONDS + vdj_front_limit)) window
  while [ "$SECONDS" -le "$until" ]; do
    window=$(xdotool search --name "^$1 - Wine desktop\$" 2>/dev/null | head -n1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

vdj_desktop_gone() {
  local until=$((SECONDS + vdj_front_limit)) error
  while [ "$SECONDS" -le "$until" ]; do
    # Gone only when the X server says so: a failure to ask proves nothing.
    error=$(xwininfo -id "$1" 2>&1 >/dev/null) || case $error in *"No such window"*) return 0 ;; esac
    sleep 0.05
  done
  return 1
}

vdj_screen_report() {
  echo "windows of the X screen:"
  xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) \("[^"]*"\).*/  \1 \2/p'
} >&2

vdj_front_watch() {
  local path
  vdj_front_stop || return 1
  vdj_front_log=$3
  vdj_front_seen=0
  vdj_front_state=
  vdj_front_code=
  vdj_front_process=
  vdj_front_desktop=$1
  rm -f "$vdj_front_log" "$vdj_front_log.stop" "$vdj_front_log.wine" "$vdj_front_log.key" "$vdj_front_log.key.failed" \
    "$vdj_front_log.keys"
  : > "$vdj_front_log"
  path=$(winepath -w "$vdj_front_log" 2>>"$vdj_front_log.wine")
  [ -n "$path" ] || { echo "winepath gave no Windows path for $vdj_front_log" >> "$vdj_front_log.wine"; return 1; }
  # "wine" passes the watcher's exit code through, so the shell can wait for
  # its end and read how it ended.
  wine "$2" "$1" "$path" >>"$vdj_front_log.wine" 2>&1 &
  vdj_front_pid=$!
  vdj_front_process=$!
  vdj_front_started=$SECONDS
}

vdj_front_stop() {
  [ -n "$vdj_front_pid" ] || return 0
  local until=$((SECONDS + vdj_front_limit))
  : > "$vdj_front_log.stop"
  while kill -0 "$vdj_front_pid" 2>/dev/null; do
    [ "$SECONDS" -le "$until" ] || return 1
    sleep 0.05
  done
  wait "$vdj_front_pid"
  vdj_front_code=$?
  vdj_front_pid=
  rm -f "$vdj_front_log.stop"
  [ "$vdj_front_code" -eq 0 ]
}

vdj_front_report() {
  [ -n "$vdj_front_log" ] || return 0
  if [ -n "$vdj_front_pid" ] && ! kill -0 "$vdj_front_pid" 2>/dev/null; then
    wait "$vdj_front_pid"
    vdj_front_code=$?
    vdj_front_pid=
  fi
  local what
  if [ -n "$vdj_front_pid" ]; then
    what="still runs"
  else
    case $vdj_front_code in
      0) what="ended when told to" ;;
      1) what="ended: it could not open its log" ;;
      2) what="ended: wrong arguments" ;;
      3) what="ended: no desktop \"$vdj_front_desktop\" stood for it to watch" ;;
      4) what="ended: it could not give a key: $(cat "$vdj_front_log.key.failed" 2>/dev/null)" ;;
      5) what="ended: it could not set its hook into the desktop's threads" ;;
      '') what="was never started" ;;
      *) what="ended with code $vdj_front_code" ;;
    esac
  fi
  echo "the watcher of desktop \"$vdj_front_desktop\" (process ${vdj_front_process:-none}," \
    "started $((SECONDS - ${vdj_front_started:-$SECONDS})) s ago) $what"
  [ -s "$vdj_front_log.wine" ] && { echo "its output:"; tail -n 20 "$vdj_front_log.wine" | sed 's/^/  /'; }
  echo "in front:"
  if [ -s "$vdj_front_log" ]; then sed 's/^/  /' "$vdj_front_log"; else echo "  (nothing logged)"; fi
  [ -s "$vdj_front_log.keys" ] && { echo "the last keys given and who took them:"; tail -n 10 "$vdj_front_log.keys" | sed 's/^/  /'; }
} >&2

vdj_front_now() {
  local state count last
  state=$(awk '{ last = $0 } END { print NR; print last }' "$vdj_front_log" 2>/dev/null)
  count=${state%%$'\n'*}
  last=${state#*$'\n'}
  [ "${count:-0}" -gt "$vdj_front_seen" ] || return 1
  case ${2:-} in
    start) [ "${last#"$1"}" != "$last" ] || return 1 ;;
    end) [ "${last%"$1"}" != "$last" ] || return 1 ;;
    window) [ "${last#"front $1"}" != "$last" ] || [ "${last#"window $1"}" != "$last" ] || return 1 ;;
    *) [ "$last" = "$1" ] || return 1 ;;
  esac
  vdj_front_seen=$count
  vdj_front_state=$last
}

vdj_wait_front() {
  local until=$((SECONDS + vdj_front_limit))
  while [ "$SECONDS" -le "$until" ]; do
    vdj_front_now "$@" && return 0
    [ -z "$vdj_front_program" ] || kill -0 "$vdj_front_program" 2>/dev/null || return 1
    # A watcher that has ended logs nothing more.
    [ -z "$vdj_front_pid" ] || kill -0 "$vdj_front_pid" 2>/dev/null || { vdj_front_now "$@"; return; }
    sleep 0.05
  done
  return 1
}

vdj_front_give() {
  local request=$vdj_front_log.key until=$((SECONDS + vdj_front_limit + 30))
  [ -n "$vdj_front_pid" ] || return 1
  printf '%s\n%s\n' "$vdj_front_state" "$1" > "$request.part" && mv "$request.part" "$request" || return 1
  while [ -e "$request" ]; do
    kill -0 "$vdj_front_pid" 2>/dev/null || return 1
    [ "$SECONDS" -le "$until" ] || return 1
    sleep 0.02
  done
}

vdj_key() {
  local key
  for key in "$@"; do vdj_front_give "key $key" || return 1; done
}

vdj_type() { vdj_front_give "type $1"; }
