#!/usr/bin/env python3
"""Checks that every include between engine folders points down the layers.

Each folder is one layer. A file may include files of its own folder and of
the folders below it: base, then json, then symbolic (the expression core),
then the runtime (with its symbolic values, sym functions and the expression
reader), then core, then ask and figures.
"""
import pathlib
import re
import sys

RANKS = {"base": 0, "json": 1, "symbolic": 2, "runtime": 3, "core": 4, "ask": 5, "figures": 5}

INCLUDE = re.compile(r'^\s*#include\s+"engine/([a-z_]+)/[a-z_]+\.hpp"', re.M)


def main():
    engine = pathlib.Path(sys.argv[1])
    faults = []
    for path in sorted(engine.glob("*/*.[ch]pp")):
        here = path.parent.name
        if here not in RANKS:
            continue
        for there in INCLUDE.findall(path.read_text()):
            if RANKS.get(there, 99) > RANKS[here]:
                faults.append(f"{path.relative_to(engine)} ({here}) includes a file of {there}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
