#!/usr/bin/env python3
"""Checks that a Windows program file carries some texts and lacks others.

    check-program-texts.py PROGRAM.exe --has TEXT... [--lacks TEXT...]

The program's own texts are UTF-16 (little-endian) string literals; each is
looked for in that form. Used for the labels of the updater builds, whose
32-bit file cannot be run here.
"""
import sys


def main(argv):
    if len(argv) < 3 or argv[1] != "--has":
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path = argv[0]
    has, lacks, target = [], [], None
    for arg in argv[1:]:
        if arg == "--has":
            target = has
        elif arg == "--lacks":
            target = lacks
        else:
            target.append(arg)
    with open(path, "rb") as f:
        data = f.read()
    failed = False
    for text in has:
        if text.encode("utf-16-le") not in data:
            print("missing: %s" % text, file=sys.stderr)
            failed = True
    for text in lacks:
        if text.encode("utf-16-le") in data:
            print("present but must not be: %s" % text, file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
