#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need.
#   scripts/install-deps.sh build   what building the program needs
#   scripts/install-deps.sh test    that, plus what the tests need
set -euo pipefail
what=${1:-build}

packages=(cmake ninja-build g++ pkg-config libssl-dev)
if [ "$what" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev)
  # The GUI smoke test: a virtual X screen, key presses and screenshots.
  packages+=(xvfb xdotool imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
