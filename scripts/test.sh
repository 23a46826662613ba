#!/usr/bin/env bash
# Installs what the tests need, builds every test suite and runs them all:
# on Linux under AddressSanitizer and UndefinedBehaviorSanitizer and again
# under ThreadSanitizer, and on Windows's API under 64-bit Wine. The
# benchmarks are compiled too, so that they cannot rot, and so is the 32-bit
# updater, whose imports are checked (32-bit programs cannot run under Wine
# here). The fuzz targets run a fixed number of inputs each. The run ends with
# the time of each stage and one line that adds up all test runs.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every test run's output is also kept in one log, so that the last line of
# the whole run can add up the summaries of all ctest runs.
ctest_log=$(mktemp)

# The stages and the seconds each took, for the table at the end.
stage_names=()
stage_seconds=()
current_stage=
run_start=$SECONDS
stage() {  # $1: name, rest: the command
  local name=$1 start=$SECONDS
  shift
  current_stage=$name
  "$@"
  current_stage=
  stage_names+=("$name")
  stage_seconds+=($((SECONDS - start)))
}
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
print_stages() {
  local i
  echo
  printf '%-26s %8s\n' "stage" "time"
  for i in "${!stage_names[@]}"; do
    printf '%-26s %8s\n' "${stage_names[$i]}" "$(minutes "${stage_seconds[$i]}")"
  done
  [ -z "$current_stage" ] || printf '%-26s %8s\n' "$current_stage (failed)" ""
  printf '%-26s %8s\n' "total" "$(minutes $((SECONDS - run_start)))"
}
finish() {
  local code=$?
  rm -f "$ctest_log"
  # A failed run shows how far it came; its own summary stands above.
  [ "$code" -eq 0 ] || print_stages
}
trap finish EXIT

stage "install" scripts/install-deps.sh test

# The Windows libraries come from a cache outside the work tree; they are
# built only when the cache lacks them and the configure steps below find
# them there.
stage "Windows libraries" scripts/build-windows-deps-all.sh

build() {  # $1: preset, rest: configure options (-D...), then targets (default: all)
  local preset=$1 options=() targets=()
  shift
  while [ $# -gt 0 ] && [[ $1 == -D* ]]; do options+=("$1"); shift; done
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --preset "$preset" "${options[@]}" >/dev/null
  cmake --build --preset "$preset" "${targets[@]}"
}
run_ctest() {  # $1: preset
  ctest --preset "$1" 2>&1 | tee -a "$ctest_log"
}

# The benchmarks and the database cleaner's tool only compile here (they run
# by hand, from the plain host build): the sanitizer build makes them with the
# libraries it has compiled anyway, so no third configuration compiles every
# library again just for them.
stage "build host-asan" build host-asan -DVDJ_BUILD_BENCHMARKS=ON
stage "test host-asan" run_ctest host-asan

# Every suite again under ThreadSanitizer: the GUI toolkit's queue for other
# threads, the speech thread, the published language lists, the MIDI engine.
stage "build host-tsan" build host-tsan
stage "test host-tsan" run_ctest host-tsan

# The Windows test suites, both programs and the GUI toolkit's smoke test
# under 64-bit Wine, in one private Wine session.
wine_tests() {
  scripts/wine-session.sh ctest --preset win64 2>&1 | tee -a "$ctest_log"
}
stage "build win64" build win64
stage "test win64 (Wine)" wine_tests

stage "build win32" build win32
stage "test win32" run_ctest win32

# The readers of outside input under libFuzzer, a fixed number of inputs each.
stage "build fuzz" build fuzz
stage "fuzz" scripts/fuzz.sh

print_stages
# One closing line for all ctest runs above ("N passed, N failed"); a failed
# run has already stopped the script with its own summary.
grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$ctest_log" |
  awk '{ failed += $4; total += $NF }
       END { printf "all test runs: %d passed, %d failed\n", total - failed, failed }'
