#!/usr/bin/env python3
"""Rewrites JSON data files in the house layout: two-space indents, and any
array or object that fits on one line within 100 columns written on one line.

usage: format_json.py <file>...
"""
import json
import sys

WIDTH = 100


def dump(value, indent=0, prefix_width=0):
    flat = json.dumps(value, ensure_ascii=False)
    if indent + prefix_width + len(flat) <= WIDTH or not isinstance(value, (list, dict)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dump(item, indent + 2) for item in value]
    else:
        items = []
        for name, item in value.items():
            key = json.dumps(name, ensure_ascii=False) + ": "
            items.append(pad + key + dump(item, indent + 2, len(key)))
    brackets = "[]" if isinstance(value, list) else "{}"
    return brackets[0] + "\n" + ",\n".join(items) + "\n" + " " * indent + brackets[1]


def main(paths):
    for path in paths:
        with open(path, encoding="utf-8") as f:
            value = json.load(f)
        with open(path, "w", encoding="utf-8") as f:
            f.write(dump(value) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
