#!/usr/bin/env bash
# The soak run of the message road, by hand (not in CI; up to 20 minutes):
# builds the host program's road (benchmarks/tools/road_soak_tool.cpp) with
# the host preset and feeds it a million messages of VirtualDJ's traffic, with
# the settings saved and read, the language and the custom command file
# changed and VirtualDJ disconnecting and connecting again every 100,000. It
# prints a line per 100,000 messages and exits non-zero when the memory, the
# threads or the open descriptors grow, a message is lost or out of order, or
# the last stretch's latency percentiles are more than twice the first's.
#
#   taskset -c 2-7 scripts/soak.sh [messages [stretch]]
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-ccache}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER-ccache}
cmake --preset host >/dev/null
cmake --build --preset host -j 3 --target road_soak >/dev/null
exec build/host/benchmarks/road_soak "$@"
