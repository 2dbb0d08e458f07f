"""The framing shared by the differential runs.

A sample is written as "seed <n> <mode>", its rows one a line, and
"end <count>", so a checker can tell a complete sample from a generator that
died part-way. The seed is DEFAULT_SEED unless OV_ORACLE_SEED gives one, so
a tree gets the same verdict on every day (seeds.py draws fresh samples);
OV_ORACLE_SAMPLE=small selects the small sample sizes.
"""

import os
import random
import sys


DEFAULT_SEED = 20261215


def seed():
    return int(os.environ.get("OV_ORACLE_SEED") or DEFAULT_SEED)


def size_class():
    """"small" or "default", the key into a generator's table of sizes."""
    return "small" if os.environ.get("OV_ORACLE_SAMPLE") == "small" else "default"


def rng_for(seed_value, mode):
    return random.Random("%d-%s" % (seed_value, mode))


def write_sample(seed_value, mode, rows):
    """Writes the framed sample of `rows` (texts; None rows are skipped) to
    standard output as UTF-8, in batches."""
    out = sys.stdout.buffer
    out.write(("seed %d %s\n" % (seed_value, mode)).encode())
    count = 0
    batch = []
    for row in rows:
        if row is None:
            continue
        batch.append(row)
        if len(batch) == 10000:
            out.write(("\n".join(batch) + "\n").encode("utf-8"))
            count += len(batch)
            batch.clear()
    count += len(batch)
    out.write("".join(row + "\n" for row in batch).encode("utf-8"))
    out.write(("end %d\n" % count).encode())
    out.flush()
