#!/usr/bin/env python3
"""The bodies' own refusals of values outside the normal doubles, from trees
that ran every body on them: for every quantity and plain-number input of
every capability (the worked example's and the optional ones), the worked
example with that input alone given as 1e999, -1e999, 1e999/1e999 (plain
numbers only: a quantity has no quotient), -1e-310, 1e-310 or -1, in the
kind's display unit (the SI unit).

usage: body_refusals.py INFINITE_SOLVER SUBNORMAL_SOLVER MANIFEST KNOWLEDGE_BASE > golden/body_refusals.txt

INFINITE_SOLVER is tools/ov-solve built at commit 9fc27ef, whose bodies
see infinities and NaNs (and -1); SUBNORMAL_SOLVER is tools/ov-solve built
at commit 89c08a7, whose bodies see subnormal values. MANIFEST and
KNOWLEDGE_BASE are the assembled model/data/manifest.json and
knowledge_base.json of a build of today's tree.

Prints one row per request: key, symbol and value, tab, the answer's message
when it is the body's own refusal, else "-". A body's refusal is a
validation message of the capability (INVALID_INPUT beginning with its name)
other than the range message and the runtime's "math domain error", which
those trees let through after a value had left the doubles: the check
wrapper of later trees reads it as the range message."""
import json
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

RANGE = "the inputs are too large or too small to compute with"

infinite_solver, subnormal_solver, manifest_path, kb_path = sys.argv[1:5]
manifest = json.load(open(manifest_path))
procedures = {p["key"]: p for p in json.load(open(kb_path))["procedures"]}

jobs = []
for key, cap in manifest["caps"].items():
    procedure = procedures[key]
    example = {symbol: value if not unit else f"{value} {unit}" for symbol, (value, unit) in cap["example"].items()}
    for spec in procedure["inputs"]:
        if (spec.get("type") or "number") != "number":
            continue
        plain = spec["kind"] == "number"
        for value in ["1e999", "-1e999"] + (["1e999/1e999"] if plain else []) + ["-1e-310", "1e-310", "-1"]:
            solver = subnormal_solver if value.endswith("e-310") else infinite_solver
            inputs = dict(example, **{spec["symbol"]: value})
            jobs.append((procedure["name"], key, spec["symbol"], value, solver, json.dumps({"key": key, "inputs": inputs})))


def row(job):
    name, key, symbol, value, solver, request = job
    answer = json.loads(subprocess.run([solver], input=request, capture_output=True, text=True, check=True).stdout)
    message = answer.get("message", "")
    own = (answer["outcome"] == "INVALID_INPUT" and message.startswith(name + ": ") and RANGE not in message
           and message != name + ": math domain error.")
    return f"{key} {symbol} {value}\t{message if own else '-'}"


print("# The bodies' own refusals of each quantity and plain-number input given alone as a value outside the normal")
print("# doubles (and -1): key, symbol and value, tab, the answer's message, or - where the body gives none.")
print("# Made by tests/oracles/body_refusals.py from trees that ran every body on such values.")
with ThreadPoolExecutor(8) as pool:
    for line in pool.map(row, jobs):
        print(line)
