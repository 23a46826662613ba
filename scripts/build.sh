#!/usr/bin/env bash
# Installs what the build needs and builds the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake --preset host -DVDJ_BUILD_TESTS=OFF -DVDJ_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build --preset host
