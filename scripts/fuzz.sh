#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer and AddressSanitizer) and runs
# them over their seeds in fuzz/seeds, several side by side.
#
#   scripts/fuzz.sh                      every target for the fixed number of
#                                        inputs that fuzz/runs.txt gives it, from
#                                        a fixed seed: the same commit always
#                                        gets the same verdict (the test run)
#   scripts/fuzz.sh SECONDS [TARGET...]  every target (or those named) for
#                                        SECONDS each from a random start, with
#                                        the corpus kept in build/fuzz/corpus
#
# VDJVLT_FUZZ_JOBS sets how many targets run at once (default: the number of
# processors). An input that fails is kept as build/fuzz/<target>-crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=
if [ $# -gt 0 ]; then
  [[ $1 =~ ^[1-9][0-9]*$ ]] || { echo "usage: fuzz.sh [seconds [target...]]" >&2; exit 2; }
  seconds=$1
  shift
fi
jobs=${VDJVLT_FUZZ_JOBS:-$(nproc)}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# Every fuzz target the build made, in name order.
built=$(cd build/fuzz/fuzz && find . -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x -printf '%f\n' | sort)
test -n "$built"
runs_of() { awk -v n="$1" '$1 == n { print $2 }' fuzz/runs.txt; }
if [ -z "$seconds" ]; then
  # The table and the build name the same targets.
  listed=$(awk '!/^#/ && NF { print $1 }' fuzz/runs.txt | sort)
  if [ "$listed" != "$built" ]; then
    echo "fuzz.sh: fuzz/runs.txt does not list exactly the targets built:" >&2
    diff <(echo "$listed") <(echo "$built") >&2
    exit 1
  fi
fi
names=${*:-$built}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# The fixed runs are the same run every time from the same seed. libFuzzer
# keeps an input for each new branch it sees, so whatever else decides a
# branch changes what a run explores:
# - where the heap lies: where the code compares addresses (the standard
#   library does, to tell whether two strings overlap), the branch taken
#   depends on the layout, so each target starts without address space
#   randomisation;
# - libFuzzer's own clock: its choices read the time each input took, so the
#   clock of each target stands still (libfaketime), and a busy machine runs
#   the same inputs as a quiet one.
# With the clock still, libFuzzer's own time-out never fires; an input that
# never ends is caught by a time-out around the whole target instead, which
# aborts it so that libFuzzer keeps that input as a crash. A fixed run of
# every target takes well under a minute.
fixed_run=()
if [ -z "$seconds" ]; then
  faketime_library=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketimeMT\.so\.1$' | head -n1)
  [ -n "$faketime_library" ] || { echo "fuzz.sh: libfaketime is not installed (scripts/install-deps.sh test)" >&2; exit 2; }
  fixed_run=(timeout -s ABRT -k 30 1200
             env LD_PRELOAD="$faketime_library" FAKETIME="2026-01-01 00:00:00"
             setarch "$(uname -m)" --addr-no-randomize)
  "${fixed_run[@]}" true || { echo "fuzz.sh: cannot hold the clock and the address layout here" >&2; exit 2; }
fi

# Runs one target; its output goes to $logs/<name>.log.
fuzz_one() {
  local name=$1 corpus args
  args=(-rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build/fuzz/$name-")
  if [ -n "$seconds" ]; then
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    # The clock runs here: libFuzzer's time-out catches an input that never ends.
    args+=(-timeout=10 -max_total_time="$seconds")
  else
    # A fresh corpus folder: inputs kept from earlier runs would change what
    # the fixed runs try.
    corpus=$logs/corpus-$name
    mkdir -p "$corpus"
    args+=(-seed=1 -runs="$(runs_of "$name")" -reload=0)
  fi
  "${fixed_run[@]}" "build/fuzz/fuzz/$name" "${args[@]}" "$corpus" \
    $(test -d "fuzz/seeds/$name" && echo "fuzz/seeds/$name") > "$logs/$name.log" 2>&1
}

# Reports a finished target: its summary, or the whole report of a failure.
report() {
  local name=$1 code=$2
  if [ -n "$seconds" ]; then
    echo "== $name for ${seconds}s"
  else
    echo "== $name: $(runs_of "$name") inputs from seed 1"
  fi
  if [ "$code" -eq 0 ]; then
    grep -E '^(Done |#[0-9]+[[:space:]]+DONE )' "$logs/$name.log" || tail -n 4 "$logs/$name.log"
  else
    grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|INITED)' "$logs/$name.log" | tail -n 60
    echo "== $name FAILED (exit code $code)"
  fi
}

failed=()
declare -A running=()
wait_one() {
  local pid code
  code=0
  wait -n -p pid "${!running[@]}" || code=$?
  report "${running[$pid]}" "$code"
  [ "$code" -eq 0 ] || failed+=("${running[$pid]}")
  unset "running[$pid]"
}
for name in $names; do
  [ -x "build/fuzz/fuzz/$name" ] || { echo "fuzz.sh: no fuzz target $name" >&2; exit 2; }
  while [ ${#running[@]} -ge "$jobs" ]; do wait_one; done
  fuzz_one "$name" &
  running[$!]=$name
done
while [ ${#running[@]} -gt 0 ]; do wait_one; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: $(echo $names | wc -w) targets passed"
