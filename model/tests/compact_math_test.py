#!/usr/bin/env python3
"""The compact form of maths trees reads into the manifest's trees: each tag,
brackets as upright text, null limits, texts ending in a space, condition
lists, and a refusal that says where the text went wrong."""
import pathlib
import sys

DATA = pathlib.Path(sys.argv[1])
sys.path.insert(0, str(DATA))
from compact_math import CompactError, conditions, tree  # noqa: E402

CASES = [
    ("i:x", ["i", "x"]),
    ("g{_(i:σ; g{i:a}) o:= f(g{n:1}; g{i:n})}",
     ["g", [["_", ["i", "σ"], ["g", [["i", "a"]]]], ["o", "="], ["f", ["g", [["n", "1"]]], ["g", [["i", "n"]]]]]]),
    # Brackets are upright texts, also where they close a script's base.
    ("g{r:( i:a ^(r:); g{n:2}) r:}}",
     ["g", [["r", "("], ["i", "a"], ["^", ["r", ")"], ["g", [["n", "2"]]]], ["r", "}"]]]),
    ("^_(i:σ; g{i:f}; r:′)", ["^_", ["i", "σ"], ["g", [["i", "f"]]], ["r", "′"]]),
    ("g{s:1.0 p:, s:0.17}", ["g", [["s", 1.0], ["p", ","], ["s", 0.17]]]),
    ('g{t:" (a text; with a bracket)" n:0.2}', ["g", [["t", " (a text; with a bracket)"], ["n", "0.2"]]]),
    ("L:∑(g{i:i}; -)", ["L", "∑", ["g", [["i", "i"]]], None]),
    ("d:(,)(g{i:x})", ["d", "(", ")", ["g", [["i", "x"]]]]),
    ("q(g{i:x})", ["q", ["g", [["i", "x"]]]]),
    ("a:hat(i:x)", ["a", "hat", ["i", "x"]]),
    # Two spaces after an atom: its text ends in one space.
    ("g{o:⇒ r:count  r:|}", ["g", [["o", "⇒"], ["r", "count "], ["r", "|"]]]),
    ("g{o:− n:0.2 o:< i:b}", ["g", [["o", "−"], ["n", "0.2"], ["o", "<"], ["i", "b"]]]),
]


def main():
    failures = 0
    for text, expected in CASES:
        got = tree(text)
        if got != expected:
            print(f"{text}: got {got}, expected {expected}")
            failures += 1
    got = conditions("g{i:a} || - || g{n:1}")
    if got != [["g", [["i", "a"]]], None, ["g", [["n", "1"]]]]:
        print(f"conditions: got {got}")
        failures += 1
    for bad in ("g{i:a", "f(i:a)", "x:a", "i:a i:b"):
        try:
            tree(bad)
            print(f"{bad}: not refused")
            failures += 1
        except CompactError as error:
            if " at " not in str(error):
                print(f"{bad}: {error}")
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
