#!/usr/bin/env bash
# The soak run of the Windows program under Wine, by hand (not in CI, which
# keeps to its time): VDJvlt.exe with the smoke run's stand-ins, the stand-in
# winmm.dll feeding it 100,000 messages of VirtualDJ's traffic (made by the
# host's road_soak --syx, VirtualDJ reconnecting every 10,000), through the
# smoke run's step "soak" (scripts/smoke/soak.sh). It prints a line per 10,000
# messages (the process's working set, handles and threads, lost, out of
# order, latency percentiles from the driver's callback to NVDA's call for
# the songs' titles) and fails as the host's soak run does: the same judge
# (scripts/soak_judge.py) reads the lines and judges the memory, the handles
# and threads, lost and out of order messages and the latency's trend. The
# smoke run's other steps are left out; its start and its end (Help, German,
# quit) run as always. A short run, for a look at the judging:
# scripts/vdjvlt-soak.sh 40000.
#
#   taskset -c 2-7 scripts/vdjvlt-soak.sh [messages]     (output in build/win64/soak)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
messages=${1:-100000}
# ccache where it is installed (scripts/install-deps.sh does not install it).
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER-ccache}
fi
cmake --preset host >/dev/null
cmake --build --preset host -j 3 --target road_soak >/dev/null
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j 3 --target VDJvlt smoke_winmm smoke_nvdaControllerClient >/dev/null

feed=$(mktemp "${TMPDIR:-/tmp}/vdjvlt-soak-feed.XXXXXX")
trap 'rm -f "$feed"' EXIT
build/host/benchmarks/road_soak --syx "$feed" "$messages" 10000
VDJVLT_SMOKE_STEPS=soak VDJVLT_SOAK_FEED=$feed VDJVLT_FEED_STRETCH=10000 \
  OBJDUMP=${OBJDUMP:-x86_64-w64-mingw32-objdump} \
  scripts/wine-session.sh scripts/vdjvlt-smoke.sh build/win64/bin/VDJvlt.exe build/win64/smoke build/win64/soak
