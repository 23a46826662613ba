#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer and AddressSanitizer) and runs
# each for a bounded time, starting from the seeds in fuzz/seeds.
#   scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
# Every fuzz target the build made, in name order.
names=$(cd build/fuzz/fuzz && find . -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x -printf '%f\n' | sort)
test -n "$names"
for name in $names; do
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  echo "== $name for ${seconds}s"
  "build/fuzz/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/$name-" \
    "$corpus" $(test -d "fuzz/seeds/$name" && echo "fuzz/seeds/$name") 2>&1 | tail -n 12
  test "${PIPESTATUS[0]}" -eq 0
done
