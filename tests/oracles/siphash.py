#!/usr/bin/env python3
"""CPython's own SipHash-1-3 as the oracle for the search index fingerprint.

    siphash.py DIR    writes the golden table into DIR
                      (tests/oracles/golden/siphash)

CPython 3.11 hashes bytes with SipHash-1-3 (sys.hash_info.algorithm), keyed
by its hash secret; with PYTHONHASHSEED=0 that secret is all zero bytes, the
key the fingerprint uses. The script re-runs itself under that setting.
hash() is signed and maps -1 to -2; the table holds the unsigned value, and
rows whose hash would be -1 or -2 are left out. Empty bytes hash to 0 without
SipHash, so the empty input is left out too.

Table, one row a line, read by engine/tests/ask_search_test.cpp:

    siphash13.txt   <input bytes in hex> TAB <hash as unsigned decimal>

Rows: every length from 1 to 40 (each block boundary and tail length), the
fingerprint stream of a one-procedure engine, a stream of 300 bytes (its
length byte wraps past 255) and a UTF-8 text.
"""
import os
import subprocess
import sys


def rows():
    out = []
    for n in range(1, 41):
        out.append(bytes((i * 37 + n) & 0xFF for i in range(n)))
    out.append(b"m\xff1\xff" + bytes(8) + b"k\xffn\xff" + b"\x01" + bytes(7) + b"\x02" + bytes(7))
    out.append(bytes(range(256)) + bytes(range(44)))
    out.append("torsion \u03c3 \u00b0C".encode())
    return out


def main():
    if sys.hash_info.algorithm != "siphash13":
        sys.exit("this Python does not hash with SipHash-1-3")
    if os.environ.get("PYTHONHASHSEED") != "0":
        env = dict(os.environ, PYTHONHASHSEED="0")
        sys.exit(subprocess.call([sys.executable, __file__, *sys.argv[1:]], env=env))
    lines = []
    for data in rows():
        h = hash(data)
        if h in (-1, -2):
            continue
        lines.append(f"{data.hex()}\t{h & (2**64 - 1)}\n")
    with open(os.path.join(sys.argv[1], "siphash13.txt"), "w") as f:
        f.writelines(lines)


if __name__ == "__main__":
    main()
