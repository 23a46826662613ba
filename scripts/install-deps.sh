#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need.
#   scripts/install-deps.sh build   what building the Windows programs needs
#   scripts/install-deps.sh run     that, plus Wine and a virtual display to start them
#   scripts/install-deps.sh test    that, plus the Linux build's libraries and test tools
set -euo pipefail
what=${1:-build}

# The mingw-w64 cross compilers (posix threads) with Windows's zlib, and what
# scripts/build-windows-deps.sh needs to fetch and unpack Debian's sources;
# googletest holds the Google Test sources that the Windows test build compiles.
packages=(cmake ninja-build g++ pkg-config libssl-dev dpkg-dev xz-utils
          g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev mingw-w64-tools
          googletest)
if [ "$what" = run ] || [ "$what" = test ]; then
  # 64-bit Wine only: wine32 cannot run here and breaks wine64 when installed.
  packages+=(wine wine64 xvfb xauth)
fi
if [ "$what" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
             libcurl4-openssl-dev libarchive-dev libexpat1-dev libpcre2-dev libvorbis-dev libogg-dev
             zlib1g-dev)
  # The GUI smoke test: a virtual X screen, key presses and screenshots, and
  # the X tools that read its windows and properties (xwininfo, xprop).
  packages+=(xvfb xdotool imagemagick x11-utils)
  # The locale sources, for a test locale whose decimal point is ",".
  packages+=(locales)
  # The local HTTPS server of the tests (scripts/https-fixture.sh): Python's
  # http.server, openssl for the test certificates, osslsigncode to sign the
  # fixture programs.
  packages+=(python3 openssl osslsigncode)
  # The fixed fuzz runs hold libFuzzer's clock still (scripts/fuzz.sh).
  packages+=(libfaketime)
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

# The value formatters are tested under a locale that writes "," as the
# decimal point; generate it when the system lacks it.
if [ "$what" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
