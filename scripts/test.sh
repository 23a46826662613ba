#!/usr/bin/env bash
# Installs what the tests need, builds every test suite and runs them all:
# on Linux under AddressSanitizer and UndefinedBehaviorSanitizer. The plain
# host build (with the benchmarks) is built too, so that it cannot rot, and
# the fuzz targets run briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

cmake --preset host-asan >/dev/null
cmake --build --preset host-asan
cmake --preset host >/dev/null
cmake --build --preset host

ctest --preset host-asan

# The readers of outside input under libFuzzer, for a short bounded time each.
scripts/fuzz.sh 20
