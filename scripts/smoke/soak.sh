# shellcheck shell=bash disable=SC2154  # win, settings_add, spoken and fail come from scripts/vdjvlt-smoke.sh
# Smoke step "soak", run by hand through scripts/vdjvlt-soak.sh and never in
# the default steps: the stand-in winmm.dll plays the traffic file named by
# VDJVLT_SOAK_FEED (VirtualDJ's messages as the program's traffic log writes
# them, made by the host's road_soak --syx) into the program's input buffers,
# one message every VDJVLT_FEED_GAP_US microseconds (1,000 by default), and
# reports the process's working set, handles and threads every
# VDJVLT_FEED_STRETCH messages. The stand-in NVDA writes the time of every text
# it is asked to speak.
#
# The check prints a line per stretch (messages, working set, handles,
# threads, lost, out of order, latency percentiles from the driver's callback
# to NVDA's call for the songs' titles; a title not spoken at all counts as
# lost) and scripts/soak_judge.py judges them as it judges the host's soak
# run: it fails when the working set grew by more than 2 MB after the first
# stretch, the handles or the threads grew in the second half of the run (the
# handles by more than the two that the stand-ins themselves may hold open
# for a moment), a message was lost or a title was spoken out of order, or the
# latency grew over the run. The handles may rise by a few in the first half:
# the threads' library (winpthreads) makes the event of a lock the first time
# two threads meet at it, and the semaphores of a condition variable at its
# first wait, and keeps them as long as the lock lives; a leak grows with
# every stretch. Under Wine every line the stand-ins write is a round trip to
# the Wine server, whose turns on a busy machine the latencies measure too:
# the judge's bound for a growing latency leaves room for that, and a single
# noisy stretch is only reported. Each message lost is shown with the
# callbacks still waiting on the stand-in driver's thread at that moment (the
# buffers the program had not seen yet; the others were with the program, not
# yet queued again).

soak_dir() { win 'C:\Program Files\Corvalen VDJ Vellisto'; }

soak_setup() {
  [ -f "${VDJVLT_SOAK_FEED:-}" ] || { echo "soak: VDJVLT_SOAK_FEED names no traffic file" >&2; return 1; }
  settings_add ''
  local dir
  dir=$(soak_dir)
  mkdir -p "$dir"
  rm -f "$dir"/winmm-feed* "$dir/nvda-times.txt"
  cp "$VDJVLT_SOAK_FEED" "$dir/winmm-feed.syx" || return 1
  : > "$dir/nvda-times.txt"
}

soak_run() {
  local dir limit
  dir=$(soak_dir)
  limit=$(( ${VDJVLT_SOAK_MINUTES:-20} * 60 ))
  : > "$dir/winmm-feed-go"
  local shown=0 lines
  for _ in $(seq "$limit"); do
    sleep 1
    lines=$(grep -c '^delivered' "$dir/winmm-feed.txt" 2>/dev/null || true)
    if [ "${lines:-0}" -gt "$shown" ]; then
      grep '^delivered' "$dir/winmm-feed.txt" | tail -n +"$((shown + 1))" | sed 's/^/soak: /'
      shown=$lines
    fi
    grep -qx done "$dir/winmm-feed.txt" 2>/dev/null && break
  done
  grep -qx done "$dir/winmm-feed.txt" 2>/dev/null || { echo "soak: the feed did not end in time" >&2; return 1; }
  # The last texts reach NVDA.
  sleep 2
}

soak_check() {
  local dir
  dir=$(soak_dir)
  cp "$dir/winmm-feed.txt" "$dir/winmm-feed-times.txt" "$dir/nvda-times.txt" "$out/" 2>/dev/null
  python3 - "$dir/winmm-feed.txt" "$dir/winmm-feed-times.txt" "$dir/nvda-times.txt" <<'PY' |
import re, sys

feed, sent_times, spoken_times = sys.argv[1:4]
frequency = None
stretches = []
for line in open(feed):
    words = line.split()
    if words and words[0] == "frequency":
        frequency = int(words[1])
    elif words and words[0] == "lost":
        print("lost: message %s, %s callbacks still waiting on the driver's thread" % (words[1], words[3]))
    elif words and words[0] == "delivered":
        values = dict(zip(words[0::2], (int(w) for w in words[1::2])))
        stretches.append(values)
sent = [[]]
for line in open(sent_times):
    line = line.strip()
    if line == "--":
        sent.append([])
    elif line:
        title, at = line.split("\t")
        sent[-1].append((int(title), int(at)))
if len(sent) > 1 and not sent[-1]:
    sent.pop()  # after the last report's separator
spoken = {}
order = []
for line in open(spoken_times, encoding="utf-8", errors="replace"):
    at, _, text = line.rstrip("\n").partition("\t")
    for title in re.findall(r"Title (\d+)", text):
        title = int(title)
        order.append(title)
        spoken.setdefault(title, int(at))
stretch_of = {t: i for i, titles in enumerate(sent) for t, _ in titles}
out_of_order = [0] * max(len(stretches), 1)
for a, b in zip(order, order[1:]):
    if b < a:
        out_of_order[min(stretch_of.get(b, 0), len(out_of_order) - 1)] += 1

def spread(values):
    values = sorted(values)
    if not values:
        return (0, 0, 0, 0)
    at = lambda q: values[min(len(values) - 1, int(q * len(values)))]
    return (at(0.5), at(0.99), at(0.999), values[-1])

print("%10s %9s %7s %7s %5s %12s %9s %9s %9s %9s %7s" % ("messages", "ws_kb", "handles", "threads", "lost",
      "out_of_order", "p50_us", "p99_us", "p99.9_us", "max_us", "titles"))
for i, stretch in enumerate(stretches):
    titles = sent[i] if i < len(sent) else []
    latencies = [(spoken[t] - at) * 1e6 / frequency for t, at in titles if t in spoken]
    missing = sum(1 for t, _ in titles if t not in spoken)
    lost = stretch["lost"] - (stretches[i - 1]["lost"] if i else 0) + missing
    p = spread(latencies)
    print("%10d %9d %7d %7d %5d %12d %9.1f %9.1f %9.1f %9.1f %7d" % (stretch["delivered"], stretch["working_set_kb"],
          stretch["handles"], stretch["threads"], lost, out_of_order[i],
          p[0], p[1], p[2], p[3], len(latencies)))
PY
    python3 "$root/scripts/soak_judge.py"
}
