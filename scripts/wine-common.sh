# Sourced by the Wine scripts (wine-session.sh, gui-smoke.sh, vdjvlt-smoke.sh,
# updater-wine.sh): a virtual X screen and a private Wine prefix.
#
#   vdj_start_display              starts Xvfb on a free display number,
#                                  exports DISPLAY and sets vdj_xvfb to its
#                                  process; false when it could not start
#   vdj_stop_display               stops that Xvfb again
#   vdj_wine_environment FOLDER    a private Wine prefix, home and XDG folders
#                                  under FOLDER, Wine's debug output off, the
#                                  Mono and Gecko installers and the menu
#                                  builder disabled
#   vdj_wine_prefix_setup LOG      makes the prefix (wineboot's output in LOG)
#                                  and keeps one wineserver running for it

vdj_xvfb=

vdj_start_display() {
  local number_file number
  number_file=$(mktemp)
  # Xvfb takes the first free display number itself and writes it once it
  # accepts connections, so runs side by side never race for one.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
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

# What is in front of a Wine desktop. The windows inside a Wine desktop are no
# windows of the X screen, so xdotool cannot see them: front_watch.exe
# (tests/smoke), started in the same desktop, logs a line whenever what is in
# front changes ("front <title>" once the keyboard focus is in one of the
# window's controls, "window <title>" while the window holds the focus
# itself, "menu <n>" while n pop-up menus are open), and the scripts wait for
# the line before each key.
#
#   vdj_front_watch DESKTOP EXE LOG   starts EXE in the Wine desktop DESKTOP,
#                                     logging to LOG (a Unix path)
#   vdj_front_stop                    ends it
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
#                                     $vdj_front_limit seconds or once the
#                                     process $vdj_front_program has ended.
vdj_front_log=
vdj_front_seen=0
vdj_front_limit=120
vdj_front_program=

vdj_front_watch() {
  vdj_front_log=$3
  vdj_front_seen=0
  rm -f "$vdj_front_log" "$vdj_front_log.stop"
  : > "$vdj_front_log"
  wine explorer "/desktop=$1,1024x768" "$2" "$(winepath -w "$vdj_front_log")" >/dev/null 2>&1 &
}

vdj_front_stop() {
  [ -n "$vdj_front_log" ] && : > "$vdj_front_log.stop"
  return 0
}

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
}

vdj_wait_front() {
  local until=$((SECONDS + vdj_front_limit))
  while [ "$SECONDS" -le "$until" ]; do
    vdj_front_now "$@" && return 0
    [ -z "$vdj_front_program" ] || kill -0 "$vdj_front_program" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
