#!/usr/bin/env bash
# Builds the Windows libraries of both architectures (scripts/build-windows-deps.sh
# x86_64 and i686), or finds them in the cache, side by side: the 64-bit build
# spends minutes in one library's configure checks, which keep a single core
# busy, and the 32-bit build uses the time the other cores would sit idle.
# Prints nothing on stdout; the progress of both goes to stderr.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows-deps.sh i686 >/dev/null &
i686=$!
code=0
scripts/build-windows-deps.sh x86_64 >/dev/null || code=$?
wait "$i686" || code=$?
exit "$code"
