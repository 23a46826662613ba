#!/usr/bin/env python3
"""The soak runs' judge on crafted series: what fails a run and what is only
reported."""
import io
import os
import sys
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soak_judge  # noqa: E402

HOST_HEADER = ("messages rss_kb threads fds lost no_buffer out_of_order p50_us p99_us p99.9_us max_us "
               "spoken")
# A sound host run on a quiet machine: the second stretch's p99.9 is noisy.
HOST_RUN = """\
    100000     59724       5    7     0         0            0     109.0     985.0    2787.9    8331.7    7896
    200000     59744       5    7     0         0            0     102.3     843.4   17399.9   22859.4    7678
    300000     60148       5    7     0         0            0      86.7     815.5    2872.4   12003.1    7588
    400000     59896       5    7     0         0            0      84.9    1096.3    2973.8   10120.9    7479
    500000     59748       5    7     0         0            0      82.1    2010.1    4092.6    9104.9    7012
    600000     59752       5    7     0         0            0      97.0     448.4    3053.4   14968.8    7114
    700000     59752       5    7     0         0            0      84.6     487.3    3650.6    6819.7    7232
    800000     60008       5    7     0         0            0      72.9     576.4    2866.9   14013.0    7716
    900000     60008       5    7     0         0            0      81.4    1368.1    2959.0    8461.9    7534
   1000000     59824       5    7     0         0            0      82.6     481.5    2234.1    8835.7    7055
"""
WINE_HEADER = "messages ws_kb handles threads lost out_of_order p50_us p99_us p99.9_us max_us titles"


def host_rows():
    return soak_judge.read_table([HOST_HEADER] + HOST_RUN.splitlines())


def wine_rows(stretches=10):
    lines = [WINE_HEADER]
    for i in range(stretches):
        lines.append("%d 67748 73 7 0 0 186.1 4816.5 8241.9 8241.9 683" % ((i + 1) * 10000))
    return soak_judge.read_table(lines)


def changed(rows, column, values):
    """The rows with `column` of stretch i (from 1) set to values[i]."""
    for i, value in values.items():
        rows[i - 1][column] = value
    return rows


class Judge(unittest.TestCase):
    def test_what_fails_a_run_and_what_is_reported(self):
        growing = {i: 100.0 * i * i for i in range(1, 11)}  # p50 from 0.1 ms to 10 ms
        cases = [
            ("a sound run", host_rows(), [], ["stretch 2 is noisy: p99.9_us 17399.9"]),
            ("a latency that grows over the night", changed(host_rows(), "p50_us", growing),
             ["p50_us grew over the run"], []),
            ("a p99 that grows over the night", changed(host_rows(), "p99_us", {8: 9000.0, 9: 9500.0, 10: 9900.0}),
             ["p99_us grew over the run"], []),
            ("one noisy last stretch", changed(host_rows(), "p99_us", {10: 30000.0}),
             [], ["stretch 10 is noisy: p99_us 30000.0"]),
            ("a machine busy for the last two stretches", changed(host_rows(), "p99_us", {9: 9000.0, 10: 9500.0}),
             [], ["stretch 9 is noisy", "stretch 10 is noisy"]),
            ("a busy first stretch", changed(host_rows(), "p50_us", {1: 5000.0}), [], []),
            ("the last three twice as slow, busy but not growing", changed(host_rows(), "p99_us",
                                                                         {8: 1800.0, 9: 2000.0, 10: 1900.0}), [], []),
            ("a slow growth under a millisecond", changed(host_rows(), "p50_us", {8: 700.0, 9: 800.0, 10: 900.0}),
             [], []),
            ("memory", changed(host_rows(), "rss_kb", {6: 59724.0 + 2049}), ["rss_kb grew from 59724 to 61773 by stretch 6"],
             []),
            ("threads", changed(host_rows(), "threads", {10: 6.0}), ["threads grew from 5 to 6 by stretch 10"], []),
            ("descriptors", changed(host_rows(), "fds", {3: 8.0}), ["fds grew from 7 to 8 by stretch 3"], []),
            ("lost", changed(host_rows(), "lost", {4: 2.0}), ["2 messages lost"], []),
            ("out of order", changed(host_rows(), "out_of_order", {7: 1.0}), ["1 messages out of order"], []),
            ("a sound Wine run, its handles up by a few at first and two for a moment",
             changed(wine_rows(), "handles", {**{i: 76.0 for i in range(2, 11)}, 8: 78.0}), [], []),
            ("a Wine run leaking handles", changed(wine_rows(), "handles", {7: 74.0, 8: 75.0, 9: 76.0, 10: 77.0}),
             ["handles grew from 73 to 77 by stretch 10"], []),
            ("a Wine run leaking threads", changed(wine_rows(), "threads", {i: 7.0 + i for i in range(1, 11)}),
             ["threads grew from 12 to 17 by stretch 10"], []),
            ("a Wine run with a growing latency", changed(wine_rows(), "p99_us", {8: 20000.0, 9: 22000.0,
                                                                                 10: 25000.0}),
             ["p99_us grew over the run"], []),
            ("a short run", host_rows()[:3], [], ["too few stretches (3) to judge the latency's trend"]),
        ]
        for name, rows, failing, noted in cases:
            with self.subTest(name):
                failures, notes = soak_judge.judge(rows)
                self.assertEqual(len(failures), len(failing), failures)
                for expected, failure in zip(failing, failures):
                    self.assertIn(expected, failure)
                for expected in noted:
                    self.assertTrue(any(expected in note for note in notes), (expected, notes))

    def test_the_table_is_echoed_and_judged(self):
        lines = ["building...", HOST_HEADER] + HOST_RUN.splitlines()
        lines[-1] = "1000000 59824 5 7 3 0 0 82.6 481.5 2234.1 8835.7 7055"
        out = io.StringIO()
        stdin = sys.stdin
        sys.stdin = io.StringIO("\n".join(lines) + "\n")
        try:
            with redirect_stdout(out):
                status = soak_judge.main()
        finally:
            sys.stdin = stdin
        self.assertEqual(status, 1)
        printed = out.getvalue().splitlines()
        self.assertEqual(printed[:len(lines)], lines)
        self.assertIn("FAIL: 3 messages lost", printed)
        self.assertEqual(printed[-1], "soak failed")

    def test_no_table_is_a_failure(self):
        out = io.StringIO()
        stdin = sys.stdin
        sys.stdin = io.StringIO("cmake: error\n")
        try:
            with redirect_stdout(out):
                self.assertEqual(soak_judge.main(), 2)
        finally:
            sys.stdin = stdin


if __name__ == "__main__":
    unittest.main()
