#!/usr/bin/env bash
# Installs what the tests need, builds every test suite and runs them all:
# on Linux under AddressSanitizer and UndefinedBehaviorSanitizer and again
# under ThreadSanitizer, and on Windows's API under 64-bit Wine. The plain
# host build (with the benchmarks)
# is built too, so that it cannot rot, and so is the 32-bit updater, whose
# imports are checked (32-bit programs cannot run under Wine here). The fuzz
# targets run briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

# Every test run's output is also kept in one log, so that the last line of
# the whole run can add up the summaries of all ctest runs.
ctest_log=$(mktemp)
trap 'rm -f "$ctest_log"' EXIT

# The Windows libraries come from a cache outside the work tree; they are
# built only when the cache lacks them (a few minutes) and the configure
# steps below find them there.
scripts/build-windows-deps.sh x86_64 >/dev/null
scripts/build-windows-deps.sh i686 >/dev/null

cmake --preset host-asan >/dev/null
cmake --build --preset host-asan
cmake --preset host >/dev/null
cmake --build --preset host

ctest --preset host-asan 2>&1 | tee -a "$ctest_log"

# Every suite again under ThreadSanitizer: the GUI toolkit's queue for other
# threads, the speech thread, the published language lists, the MIDI engine.
cmake --preset host-tsan >/dev/null
cmake --build --preset host-tsan
ctest --preset host-tsan 2>&1 | tee -a "$ctest_log"

# The Windows test suites and both programs under 64-bit Wine, in a private
# Wine session; then the GUI toolkit's smoke test in the same session.
cmake --preset win64 >/dev/null
cmake --build --preset win64
scripts/wine-session.sh bash -c \
  'ctest --preset win64 && scripts/gui-smoke.sh build/win64/bin/gui_smoke.exe build/win64/gui-smoke' 2>&1 | tee -a "$ctest_log"

cmake --preset win32 >/dev/null
cmake --build --preset win32
ctest --preset win32 2>&1 | tee -a "$ctest_log"

# The readers of outside input under libFuzzer, for a short bounded time each.
scripts/fuzz.sh 20

# One closing line for all ctest runs above ("N passed, N failed"); a failed
# run has already stopped the script with its own summary.
grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$ctest_log" |
  awk '{ failed += $4; total += $NF }
       END { printf "all test runs: %d passed, %d failed\n", total - failed, failed }'
