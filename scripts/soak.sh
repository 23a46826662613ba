#!/usr/bin/env bash
# The soak run of the message road, by hand (not in CI; up to 20 minutes):
# builds the host program's road (benchmarks/tools/road_soak_tool.cpp) with
# the host preset and feeds it a million messages of VirtualDJ's traffic, with
# the settings saved and read, the language and the custom command file
# changed and VirtualDJ disconnecting and connecting again every 100,000. It
# prints a line per 100,000 messages, and scripts/soak_judge.py judges them:
# it exits non-zero when the memory, the threads or the open descriptors grow,
# a message is lost or out of order, or the latency grows over the run (its
# header says how; a single noisy stretch is reported, not judged). A short
# run, for a look at the judging: scripts/soak.sh 40000 10000.
#
#   taskset -c 2-7 scripts/soak.sh [messages [stretch]]
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache where it is installed (scripts/install-deps.sh does not install it).
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER-ccache}
fi
cmake --preset host >/dev/null
cmake --build --preset host -j 3 --target road_soak >/dev/null
build/host/benchmarks/road_soak "$@" | python3 scripts/soak_judge.py
