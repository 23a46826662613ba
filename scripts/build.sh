#!/usr/bin/env bash
# Installs what the build needs and builds the Windows programs into out/:
#   out/VDJvlt.exe        the main program (64-bit), carrying the 64-bit updater
#   out/qlupdater.exe     the 64-bit updater
#   out/x86/qlupdater.exe the 32-bit x86 updater
#
#   scripts/build.sh           build
#   scripts/build.sh --start   build, then start VDJvlt.exe under Wine (under a
#                              virtual display when there is none)
set -euo pipefail
cd "$(dirname "$0")/.."

# Switch: start the program after every build. It stays off until the
# program's start-up is written; until then the program ends at once.
start_after_build=no
[ "${1:-}" = --start ] && start_after_build=yes

if [ $start_after_build = yes ]; then scripts/install-deps.sh run; else scripts/install-deps.sh build; fi

scripts/build-windows-deps-all.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target VDJvlt qlupdater
cmake --preset win32 >/dev/null
cmake --build --preset win32

rm -rf out
mkdir -p out/x86
cp build/win64/bin/VDJvlt.exe build/win64/bin/qlupdater.exe out/
cp build/win32/bin/qlupdater.exe out/x86/
echo "Built into out/: $(cd out && find . -name '*.exe' | sort | tr '\n' ' ')"

if [ $start_after_build = yes ]; then
  # A Wine prefix of its own that lasts between runs, like a Windows user's
  # profile: the program's settings stay there.
  export WINEPREFIX=${VDJVLT_WINEPREFIX:-$HOME/.vdjvlt-wine} WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  [ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
  if [ -n "${DISPLAY:-}" ]; then
    wine out/VDJvlt.exe
    wineserver -w
  else
    xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -c 'wine out/VDJvlt.exe; wineserver -w'
  fi
fi
