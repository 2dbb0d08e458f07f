#!/usr/bin/env python3
"""Assembles the model's embedded knowledge base and manifest.

Each capability lives in one file, capabilities/<key>.json, that holds
everything the program knows of it: its record, page texts, inputs, outputs,
worked example, questions, documented forms and explanation. Beside them,
model.json holds the model's header and kinds.json the quantity kinds, and
catalog.json fixes the order of the capabilities. This script writes the two
documents the program embeds:

  knowledge_base.json  what the engine loads: kinds, procedure records, forms
  manifest.json        what the pages show: caps and explanation texts

Each repeated field comes from one place: the name, the outputs (symbol and
meaning), the conditions (the record's assumptions), the first question and
the worked example are written once and copied into both documents; the
structured example is derived from the worked example unless the file states
its own.

usage: assemble.py <data dir> <knowledge base out> <manifest out>
"""
import json
import pathlib
import sys

# The fields of a capability file, in the order the files write them; the
# second element says whether the field must be present.
FIELDS = {
    "key": True, "name": True, "topic": True, "purpose": True, "method": True, "primary": True,
    "assumptions": True, "cond_math": False, "eq": True, "math": True,
    "inputs": True, "outputs": True, "example": True, "structured_example": False,
    "templates": True, "questions": True, "forms": True, "explain": False,
    # Rarely used record fields with their usual values as defaults.
    "native": False, "conditions": False, "equations": False, "keywords": False, "target": False,
}
OUTPUT_FIELDS = {"symbol", "kind", "meaning", "unit", "expr"}
# Kinds that carry no dimension and need no entry in kinds.json.
PLAIN_KINDS = {"number", "text", "integer"}
FORM_FIELDS = {"q", "outcome", "inputs", "checks"}


class DataError(Exception):
    pass


def read_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f, object_pairs_hook=refuse_repeated_members)
    except (OSError, ValueError) as error:
        raise DataError(f"{path}: {error}") from None


def refuse_repeated_members(pairs):
    members = {}
    for name, value in pairs:
        if name in members:
            raise ValueError(f"member '{name}' is given twice")
        members[name] = value
    return members


def structured_example(cap, kinds):
    """solve('key', b='0.1 m', ...): each example input in SI with six
    significant digits and its kind's unit; other inputs as their texts."""
    inputs = {i["symbol"]: i for i in cap["inputs"]}
    parts = []
    for symbol, value in cap["example"].items():
        text = value if isinstance(value, str) else value[0]
        declared = inputs[symbol]
        if declared["type"] == "number":
            text = "%.6g" % float(text)
            if declared["kind"] in kinds:
                text += " " + kinds[declared["kind"]]["unit"]
        parts.append(f"{symbol}='{text}'")
    return f"solve('{cap['key']}', {', '.join(parts)})"


def check_capability(cap, path, kinds):
    def fail(message):
        raise DataError(f"{path}: {message}")

    for field in cap:
        if field not in FIELDS:
            fail(f"unknown field '{field}'")
    for field, required in FIELDS.items():
        if required and field not in cap:
            fail(f"missing field '{field}'")
    if cap["key"] != path.stem:
        fail(f"the key '{cap['key']}' is not the file's name")
    symbols = [i["symbol"] for i in cap["inputs"]]
    if len(set(symbols)) != len(symbols):
        fail("an input symbol is given twice")
    for i in cap["inputs"]:
        if i["kind"] not in PLAIN_KINDS and i["kind"] not in kinds:
            fail(f"input '{i['symbol']}' has the unknown kind '{i['kind']}'")
        if "percent" in i and (i["percent"] is not True or i["kind"] != "number" or i.get("type") != "number"):
            fail(f"input '{i['symbol']}' is marked percent, which only a plain number input may be (true or absent)")
    outputs = [o["symbol"] for o in cap["outputs"]]
    if len(set(outputs)) != len(outputs):
        fail("an output symbol is given twice")
    for o in cap["outputs"]:
        if set(o) - OUTPUT_FIELDS or not {"symbol", "kind", "meaning", "unit"} <= set(o):
            fail(f"output '{o.get('symbol')}' needs exactly symbol, kind, meaning and unit (and may give expr)")
        if o["kind"] not in PLAIN_KINDS and o["kind"] not in kinds:
            fail(f"output '{o['symbol']}' has the unknown kind '{o['kind']}'")
    if cap["primary"] not in outputs:
        fail(f"the primary output '{cap['primary']}' is not an output")
    for symbol in cap["example"]:
        if symbol not in symbols:
            fail(f"the example gives '{symbol}', which is not an input")
    if "cond_math" in cap and len(cap["cond_math"]) != len(cap["assumptions"]):
        fail("cond_math needs one tree per assumption")
    if not cap["questions"]:
        fail("a capability needs at least one example question")
    for form in cap["forms"]:
        if set(form) - FORM_FIELDS:
            fail(f"form '{form.get('q')}' has unknown fields")
        for given in [form] + form.get("checks", []):
            for symbol in given.get("inputs", {}):
                if symbol not in symbols:
                    fail(f"form '{given['q']}' gives '{symbol}', which is not an input")
    if "explain" in cap and set(cap["explain"]) != {"short", "standard"}:
        fail("explain needs exactly short and standard")


def procedure_record(cap, kinds):
    return {
        "key": cap["key"],
        "name": cap["name"],
        "topic": cap["topic"],
        "method": cap["method"],
        "primary": cap["primary"],
        "assumptions": cap["assumptions"],
        "structured_example": cap.get("structured_example") or structured_example(cap, kinds),
        "native": cap.get("native", True),
        "inputs": cap["inputs"],
        "outputs": [
            {"symbol": o["symbol"], "kind": o["kind"], "meaning": o["meaning"], "expr": o.get("expr")}
            for o in cap["outputs"]
        ],
        "conditions": cap.get("conditions", []),
        "equations": cap.get("equations", []),
        "keywords": cap.get("keywords", []),
        "templates": cap["templates"],
        "questions": cap["questions"],
    }


def forms(cap):
    """The documented forms; a form that answers names its capability."""
    for form in cap["forms"]:
        record = {"q": form["q"]}
        if form["outcome"] == "SOLVED":
            record["key"] = cap["key"]
        record.update((name, value) for name, value in form.items() if name != "q")
        yield record


def manifest_cap(cap):
    record = {"name": cap["name"], "kind": "procedure", "purpose": cap["purpose"], "eq": cap["eq"],
              "math": cap["math"], "conditions": cap["assumptions"]}
    if "cond_math" in cap:
        record["cond_math"] = cap["cond_math"]
    record["outputs"] = [{"symbol": o["symbol"], "meaning": o["meaning"], "unit": o["unit"]} for o in cap["outputs"]]
    record["question"] = cap["questions"][0]
    if "target" in cap:
        record["target"] = cap["target"]
    record["example"] = {
        symbol: [value, ""] if isinstance(value, str) else value for symbol, value in cap["example"].items()
    }
    return record


def capability_order(catalog, model_id):
    for entry in catalog:
        if entry["id"] == model_id:
            return [cap[0] for topic in entry["topics"] for cap in topic["caps"]]
    raise DataError(f"catalog.json: no entry for the model '{model_id}'")


def assemble(data_dir):
    data_dir = pathlib.Path(data_dir)
    header = read_json(data_dir / "model.json")
    kinds = read_json(data_dir / "kinds.json")
    order = capability_order(read_json(data_dir / "catalog.json"), header["model"])
    files = {path.stem: path for path in (data_dir / "capabilities").glob("*.json")}
    for key in files:
        if key not in order:
            raise DataError(f"capabilities/{key}.json: '{key}' has no place in the catalog")
    caps = []
    for key in order:
        if key in files:
            cap = read_json(files[key])
            check_capability(cap, files[key], kinds)
            caps.append(cap)

    knowledge_base = {
        "model": header["model"],
        "distribution": header["distribution"],
        "version": header["version"],
        "kinds": dict(sorted(kinds.items())),
        "relations": header["relations"],
        "procedures": [procedure_record(cap, kinds) for cap in caps],
        "labels": header["labels"],
        "terms": header["terms"],
        "forms": [form for cap in caps for form in forms(cap)],
    }
    manifest = {
        "id": header["model"],
        "dist": header["distribution"],
        "display": header["display"],
        "version": header["version"],
        "caps": {cap["key"]: manifest_cap(cap) for cap in caps},
        "explain": {cap["key"]: cap["explain"] for cap in caps if "explain" in cap},
    }
    return knowledge_base, manifest


def write_json(path, document):
    text = json.dumps(document, ensure_ascii=False, indent=1) + "\n"
    path = pathlib.Path(path)
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    try:
        knowledge_base, manifest = assemble(argv[1])
    except DataError as error:
        print(f"model data: {error}", file=sys.stderr)
        return 1
    write_json(argv[2], knowledge_base)
    write_json(argv[3], manifest)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
