#!/usr/bin/env python3
"""The data assembler refuses capability files that disagree with themselves
or with the shared files, naming the file and the fault."""
import copy
import json
import pathlib
import shutil
import sys
import tempfile

DATA = pathlib.Path(sys.argv[1])
sys.path.insert(0, str(DATA))
import assemble  # noqa: E402


def with_change(cap, change):
    cap = copy.deepcopy(cap)
    change(cap)
    return cap


def main():
    key = "two_cable_equilibrium"
    good = json.loads((DATA / "capabilities" / f"{key}.json").read_text())
    cases = [
        ("unknown field 'purpos'", lambda c: c.update(purpos="x")),
        ("missing field 'math'", lambda c: c.pop("math")),
        ("is not the file's name", lambda c: c.update(key="other")),
        ("the example gives 'Q', which is not an input", lambda c: c["example"].update(Q="1")),
        ("needs exactly symbol, kind, meaning and unit", lambda c: c["outputs"][0].pop("unit")),
        ("has the unknown kind 'no_such_kind'", lambda c: c["outputs"][0].update(kind="no_such_kind")),
        ("the primary output 'X' is not an output", lambda c: c.update(primary="X")),
        ("cond_math needs one tree per assumption", lambda c: c.update(cond_math=[])),
        ("gives 'Q', which is not an input", lambda c: c["forms"][0]["inputs"].update(Q="1 N")),
        ("an input symbol is given twice", lambda c: c["inputs"].append(c["inputs"][0])),
        ("input 'W' is marked percent", lambda c: c["inputs"][0].update(percent=True)),
        ("input 'alpha' is marked percent", lambda c: c["inputs"][1].update(percent=False)),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        for name in ("model.json", "kinds.json", "catalog.json"):
            shutil.copy(DATA / name, scratch / name)
        (scratch / "capabilities").mkdir()
        target = scratch / "capabilities" / f"{key}.json"
        target.write_text(json.dumps(good))
        knowledge_base, manifest = assemble.assemble(scratch)
        if [p["key"] for p in knowledge_base["procedures"]] != [key] or list(manifest["caps"]) != [key]:
            print("the good file does not assemble into one capability")
            failures += 1
        for expected, change in cases:
            target.write_text(json.dumps(with_change(good, change)))
            try:
                assemble.assemble(scratch)
                print(f"not refused: {expected}")
                failures += 1
            except assemble.DataError as error:
                if expected not in str(error) or f"{key}.json" not in str(error):
                    print(f"refused with '{error}', expected '{expected}'")
                    failures += 1
        target.write_text('{"key": "a", "key": "b"}')
        try:
            assemble.assemble(scratch)
            print("not refused: a member given twice")
            failures += 1
        except assemble.DataError as error:
            if "member 'key' is given twice" not in str(error):
                print(f"refused with '{error}'")
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
