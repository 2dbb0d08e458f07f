#!/usr/bin/env python3
"""Checks that every include between the folders of a library points down.

Usage: layering.py <library directory>, the engine's or the desktop's.

Each folder is one layer. A file may include files of its own folder and of
the folders below it, never of a folder above it or of another folder on its
own layer.

The engine: base, then json, then symbolic (the expression core), then the
runtime (with its symbolic values, sym functions and the expression reader),
then core, then ask and figures.

The desktop: the data it shows (catalog, manifest, pages, the product's names)
and its style (fonts, palettes, text wrapping); then the computations' workers
and the maths typesetting; then the question front-end; then the application
state; then the views and the self-test; then the program's entry, its window
and frame loop.
"""
import pathlib
import re
import sys

RANKS = {
    "engine": {"base": 0, "json": 1, "symbolic": 2, "runtime": 3, "core": 4, "ask": 5, "figures": 5},
    "desktop": {
        "data": 0, "style": 0,
        "compute": 1, "math": 1,
        "search": 2,
        "state": 3,
        "ui": 4, "selftest": 4,
        "app": 5,
    },
}


def main():
    library = pathlib.Path(sys.argv[1]).resolve()
    ranks = RANKS[library.name]
    include = re.compile(r'^\s*#include\s+"' + library.name + r'/([a-z_]+)/[a-z_]+\.hpp"', re.M)
    faults = []
    for path in sorted(library.glob("*/*.[ch]pp")):
        here = path.parent.name
        if here not in ranks:
            continue
        for there in include.findall(path.read_text()):
            if there != here and ranks.get(there, 99) >= ranks[here]:
                faults.append(f"{path.relative_to(library)} ({here}) includes a file of {there}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
