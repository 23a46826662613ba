#!/usr/bin/env bash
# Runs a command inside a private Wine session: a temporary 64-bit Wine prefix
# and home folder (so nothing is written into the user's own), Wine's debug
# output off, the Mono and Gecko installers and the menu builder disabled, and
# one wineserver kept running for the whole command so each program starts
# quickly, and a virtual X screen when there is no display (programs that open
# windows need one). Everything is removed and stopped at the end; the
# command's exit code is passed through.
#
#   scripts/wine-session.sh ctest --test-dir build/win64
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: wine-session.sh command [arguments...]" >&2; exit 2; }

session=$(mktemp -d "${TMPDIR:-/tmp}/vdjvlt-wine.XXXXXX")
xvfb=
cleanup() {
  WINEPREFIX=$session/prefix wineserver -k >/dev/null 2>&1 || true
  [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$session/home" "$session/config" "$session/cache" "$session/data" "$session/runtime"
chmod 700 "$session/runtime"
export HOME=$session/home
export XDG_CONFIG_HOME=$session/config XDG_CACHE_HOME=$session/cache
export XDG_DATA_HOME=$session/data XDG_RUNTIME_DIR=$session/runtime
export WINEPREFIX=$session/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export VDJVLT_WINE_SESSION=$session

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 60 89); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb=$!
      export DISPLAY=:$n
      break
    fi
  done
  [ -n "$xvfb" ] || { echo "wine-session: no free X display" >&2; exit 1; }
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
fi

if ! wineboot -i >"$session/wineboot.log" 2>&1 || ! wineserver -w; then
  echo "wine-session: could not set up the Wine prefix:" >&2
  grep -v -E 'ALSA lib|cannot find card' "$session/wineboot.log" >&2
  exit 1
fi
# A persistent wineserver for the session: later programs attach to it. The
# first program also starts Wine's own services, which live as long as the
# server: start them here, detached from any output, or they would hold the
# output pipes of the first program that happened to start them.
wineserver -p
wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
# Windows open inside one Wine desktop, as on Windows: without a window manager
# on the virtual X screen each new top-level window would otherwise wait for
# one, two seconds a window.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1 || true
"$@"
code=$?
exit $code
