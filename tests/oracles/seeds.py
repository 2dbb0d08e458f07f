#!/usr/bin/env python3
"""Runs every seeded differential check over a range of seeds.

    seeds.py [--build DIR] [--jobs N] [--counts] FIRST [LAST]

The test command draws each check's sample from one fixed seed; this draws
fresh ones. FIRST and LAST are seeds: two dates YYYYMMDD take every day from
FIRST to LAST (`seeds.py 20261201 20261231` is every day of December 2026),
other numbers every integer between them. Each check (the ctest entries of the
build labelled oracle-seeded) runs with OV_ORACLE_SEED set to each seed, N at
a time (default: the number of cores). Every failing run is printed with the
seed and the command that reproduce it, and its output (the mismatches); the
exit code is 1 if any run failed.

--counts prints, per check, the rows judged over all seeds and the rows left
out, by reason, that the generators report on standard error.
"""

import argparse
import collections
import concurrent.futures
import datetime
import json
import os
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
LABEL = "oracle-seeded"

# The generators' reports of the rows they leave out.
LEFT_OUT = [
    re.compile(r"skipped (?P<count>\d+) rows: (?P<reason>.+)$"),
    re.compile(r"left out (?P<count>\d+) texts: (?P<reason>.+)$"),
    re.compile(r"(?P<count>\d+) (?:rows|inputs) left out for the (?P<reason>(?:departure|skip) \S+)$"),
    re.compile(r"left out as a departure \((?P<reason>.+)\): (?P<count>\d+)$"),
]
JUDGED = [re.compile(r"^(\d+) rows, \d+ mismatches"), re.compile(r"^(\d+) documents \(")]


def seed_range(first, last):
    try:
        day = datetime.datetime.strptime(str(first), "%Y%m%d").date()
        end = datetime.datetime.strptime(str(last), "%Y%m%d").date()
    except ValueError:
        return list(range(first, last + 1))
    seeds = []
    while day <= end:
        seeds.append(int(day.strftime("%Y%m%d")))
        day += datetime.timedelta(days=1)
    return seeds


def seeded_checks(build):
    listing = subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1", "-L", LABEL],
                             check=True, capture_output=True, text=True).stdout
    checks = []
    for test in json.loads(listing)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        checks.append((test["name"], test["command"], properties.get("WORKING_DIRECTORY")))
    if not checks:
        sys.exit("seeds.py: %s has no check labelled %s: build it first (scripts/build.sh)" % (build, LABEL))
    return checks


def run(check, seed):
    name, command, directory = check
    env = dict(os.environ, OV_ORACLE_SEED=str(seed))
    done = subprocess.run(command, cwd=directory, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return name, seed, done.returncode, done.stdout.decode("utf-8", "replace")


def tally(output, left_out):
    """The rows a run's output says it judged; adds the rows it left out, by
    reason, to left_out."""
    judged = 0
    for line in output.splitlines():
        for pattern in JUDGED:
            match = pattern.search(line)
            if match:
                judged += int(match.group(1))
        for pattern in LEFT_OUT:
            match = pattern.search(line)
            if match:
                left_out[match["reason"]] += int(match["count"])
                break
    return judged


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("first", type=int)
    parser.add_argument("last", type=int, nargs="?")
    parser.add_argument("--build", type=Path, default=ROOT / "build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--counts", action="store_true")
    args = parser.parse_args()
    seeds = seed_range(args.first, args.first if args.last is None else args.last)
    checks = seeded_checks(args.build)

    failures = 0
    judged = collections.Counter()
    left_out = collections.defaultdict(collections.Counter)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        runs = [pool.submit(run, check, seed) for seed in seeds for check in checks]
        for future in concurrent.futures.as_completed(runs):
            name, seed, code, output = future.result()
            judged[name] += tally(output, left_out[name])
            if code != 0:
                failures += 1
                print("FAILED seed %d %s: OV_ORACLE_SEED=%d ctest --test-dir %s -R '^%s$' --output-on-failure"
                      % (seed, name, seed, args.build, re.escape(name)))
                print("".join("    " + line + "\n" for line in output.splitlines()), end="", flush=True)

    if args.counts:
        for name in sorted(judged):
            print("%s: %d rows judged" % (name, judged[name]))
            for reason, count in sorted(left_out[name].items()):
                print("    left out %d: %s" % (count, reason))
    print("%d seeds x %d checks: %d runs failed" % (len(seeds), len(checks), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
