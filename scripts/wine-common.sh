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
