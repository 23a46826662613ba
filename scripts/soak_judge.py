#!/usr/bin/env python3
"""Judges a soak run of the message road from its table.

Both soak runs print a line per stretch of messages under a header line that
names the columns: the host's road (scripts/soak.sh, build/host/benchmarks/
road_soak) and VDJvlt.exe under Wine (scripts/vdjvlt-soak.sh, the smoke step
scripts/smoke/soak.sh). This script reads that table on its standard input,
echoes every line as it comes, and judges the run at the end, the same way for
both. It exits 1 when the run fails, 2 when it finds no table.

The run fails when
- the memory of a stretch (rss_kb, or ws_kb under Wine) is more than 2 MB above
  the first stretch's;
- the threads or the open file descriptors (fds) of a stretch are more than the
  first stretch's. Under Wine the handles and the threads of a stretch in the
  second half of the run may not be more than the middle stretch's, the handles
  with two to spare for the stand-ins: the threads' library (winpthreads)
  makes a lock's event when two threads first meet at it and keeps it, so the
  first stretches may rise by a few, while a leak grows with every stretch;
- a message was lost (lost) or came out of order (out_of_order);
- the latency grew over the night: for the p50 or the p99, even the fastest of
  the last three stretches is more than three times the median of the first
  three and more than a millisecond above it. A latency that grows with the
  messages handled raises every late stretch; a machine busy for a stretch or
  two raises one or two of them, and a busy first stretch does not move the
  median. With fewer than four stretches no trend is judged (and it says so).

A noisy stretch is reported, not judged: one whose p99, p99.9 or maximum is
more than four times the run's median of it. The p99.9 and the maximum are a
handful of messages each, which the machine's other work decides.

    road_soak | scripts/soak_judge.py
"""
import statistics
import sys

MEMORY_GROWTH_KB = 2048
TREND_STRETCHES = 3
TREND_FACTOR = 3.0
TREND_FLOOR_US = 1000.0
NOISE_FACTOR = 4.0
WINE_HANDLE_SPARE = 2


def read_table(lines, echo=None):
    """The rows of the table as dicts of numbers, by the header's names."""
    header = None
    rows = []
    for line in lines:
        if echo:
            echo(line)
        words = line.split()
        if not words:
            continue
        if words[0] == "messages":
            header = words
            continue
        if header and len(words) == len(header):
            try:
                rows.append(dict(zip(header, (float(w) for w in words))))
            except ValueError:
                pass
    return rows


def latency_trend(rows, column):
    """The failure of a latency that grew over the run, or None; with the
    note when the run is too short to tell."""
    count = min(TREND_STRETCHES, len(rows) // 2)
    if count < 2:
        return None, "too few stretches (%d) to judge the latency's trend" % len(rows)
    first = statistics.median(r[column] for r in rows[:count])
    last = min(r[column] for r in rows[-count:])
    if last > TREND_FACTOR * first and last - first > TREND_FLOOR_US:
        return ("%s grew over the run: the last %d stretches at %.1f us or more, the first %d at %.1f us (median)"
                % (column, count, last, count, first)), None
    return None, None


def judge(rows):
    """(failures, notes) of a run's table."""
    failures, notes = [], []
    if not rows:
        return ["no stretch in the table"], notes
    wine = "handles" in rows[0]
    memory = "ws_kb" if wine else "rss_kb"
    # Each resource against what it may reach from a base stretch on: the
    # first stretch, or under Wine the middle one for the second half.
    base = (len(rows) - 1) // 2 if wine else 0
    limits = [(memory, 0, MEMORY_GROWTH_KB)]
    limits += [("handles", base, WINE_HANDLE_SPARE), ("threads", base, 0)] if wine else [("threads", 0, 0),
                                                                                           ("fds", 0, 0)]
    for column, start, spare in limits:
        over = [i for i in range(start + 1, len(rows)) if rows[i][column] > rows[start][column] + spare]
        if over:
            worst = max(over, key=lambda i: rows[i][column])
            failures.append("%s grew from %d to %d by stretch %d" % (column, rows[start][column], rows[worst][column],
                                                                     worst + 1))
    lost = sum(r["lost"] for r in rows)
    if lost:
        failures.append("%d messages lost" % lost)
    out_of_order = sum(r["out_of_order"] for r in rows)
    if out_of_order:
        failures.append("%d messages out of order" % out_of_order)
    for column in ("p50_us", "p99_us"):
        failure, note = latency_trend(rows, column)
        if failure:
            failures.append(failure)
        if note and note not in notes:
            notes.append(note)
    for column in ("p99_us", "p99.9_us", "max_us"):
        usual = statistics.median(r[column] for r in rows)
        for i, row in enumerate(rows, start=1):
            if usual > 0 and row[column] > NOISE_FACTOR * usual:
                notes.append("stretch %d is noisy: %s %.1f us, the run's median %.1f us" % (i, column, row[column],
                             usual))
    return failures, notes


def main():
    rows = read_table(sys.stdin, echo=lambda line: (sys.stdout.write(line), sys.stdout.flush()))
    if not rows:
        print("FAIL: no table of stretches")
        return 2
    failures, notes = judge(rows)
    for note in notes:
        print("NOTE:", note)
    for failure in failures:
        print("FAIL:", failure)
    print("soak passed" if not failures else "soak failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
