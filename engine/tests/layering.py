#!/usr/bin/env python3
"""Checks that every include between engine folders points down the layers.

A file may include files of its own folder and of the folders below it:
base, then json, then the expression core of symbolic, then the runtime,
then the runtime-facing parts of symbolic, then core, then ask and figures.
"""
import pathlib
import re
import sys

RANKS = {"base": 0, "json": 1, "symbolic": 2, "runtime": 3, "symbolic-values": 4, "core": 5, "ask": 6, "figures": 6}

# The files of symbolic that work on runtime values sit above the runtime.
SYMBOLIC_CORE = {
    "expr", "expr_nodes", "expr_order", "expr_build", "expr_power", "expr_function", "expr_eval", "expr_print", "poly",
    "expr_point", "expr_calculus", "expr_syntax",
}

INCLUDE = re.compile(r'^\s*#include\s+"engine/([a-z_]+)/([a-z_]+)\.hpp"', re.M)


def layer(folder, stem):
    if folder == "symbolic" and stem not in SYMBOLIC_CORE:
        return "symbolic-values"
    return folder


def main():
    engine = pathlib.Path(sys.argv[1])
    faults = []
    for path in sorted(engine.glob("*/*.[ch]pp")):
        folder = path.parent.name
        if folder not in RANKS:
            continue
        here = layer(folder, path.stem)
        for target_folder, target_stem in INCLUDE.findall(path.read_text()):
            there = layer(target_folder, target_stem)
            if RANKS.get(there, 99) > RANKS[here]:
                faults.append(f"{path.relative_to(engine)} ({here}) includes {target_folder}/{target_stem}.hpp ({there})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
