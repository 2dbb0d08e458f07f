#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (corpus/<target>/) and dictionaries
(<target>.dict) from the model's capability files and the engine's test
tables. Rerun after the data or the tables change; the output is committed."""
import ast
import glob
import hashlib
import json
import os
import re
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CAPS = [json.load(open(f, encoding="utf-8"))
        for f in sorted(glob.glob(os.path.join(ROOT, "model/data/capabilities/*.json")))]


def literals(path):
    """The C++ string literals of a test file, their escapes read."""
    text = open(os.path.join(ROOT, path), encoding="utf-8").read()
    found = []
    for body in re.findall(r'(?<![\w)])"((?:[^"\\\n]|\\.)*)"', text):
        try:
            found.append(ast.literal_eval('"' + body + '"'))
        except (SyntaxError, ValueError):
            pass
    return found


def write_corpus(target, seeds):
    directory = os.path.join(HERE, "corpus", target)
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    for seed in dict.fromkeys(seeds):
        data = seed if isinstance(seed, bytes) else seed.encode("utf-8")
        with open(os.path.join(directory, hashlib.sha1(data).hexdigest()[:16]), "wb") as out:
            out.write(data)


def dict_char(byte):
    """One byte of a dictionary entry as libFuzzer reads it."""
    if byte in b'"\\':
        return "\\" + chr(byte)
    return chr(byte) if 32 <= byte < 127 else "\\x%02X" % byte


def write_dict(target, words):
    with open(os.path.join(HERE, target + ".dict"), "w", encoding="utf-8") as out:
        for word in sorted(set(w for w in words if w)):
            out.write('"' + "".join(dict_char(b) for b in word.encode("utf-8")) + '"\n')


def form_requests():
    for cap in CAPS:
        for form in cap.get("forms", []):
            if "inputs" in form:
                yield json.dumps({"key": cap["key"], "inputs": form["inputs"]}, ensure_ascii=False)


def unit_words():
    words = [line.split("\t")[0] for line in open(os.path.join(ROOT, "tests/oracles/golden/units/factors.txt"),
                                                    encoding="utf-8") if not line.startswith("#")]
    for cap in CAPS:
        for form in cap.get("forms", []):
            for value in form.get("inputs", {}).values():
                if isinstance(value, str) and " " in value:
                    words.append(value.split(" ", 1)[1])
    return [w for w in words if w.strip()]


requests = list(form_requests())
keys = [cap["key"] for cap in CAPS]
symbols = [i["symbol"] for cap in CAPS for i in cap["inputs"]]
units = unit_words()
questions = [q for cap in CAPS for q in cap.get("questions", []) + cap.get("templates", [])]
questions += [form["q"] for cap in CAPS for form in cap.get("forms", [])]

write_corpus("solve", requests + [
    json.dumps({"key": keys[0], "inputs": [[s, "1"] for s in CAPS[0]["example"]]}),
    '{"key": "no_such_capability", "inputs": {}}', '{"inputs": {"W": "500 N"}}', "[]", "{"])
write_dict("solve", keys + symbols + units + ['"key"', '"inputs"', '"target"', "null", "true", "1e308", "-0", "\\u2212"])

write_corpus("figures", requests + [r[:-1] + ', "budget": 40, "ms": 50}' for r in requests[:10]])
write_dict("figures", keys + symbols + units + ['"key"', '"inputs"', '"target"', '"budget"', '"ms"'])

write_corpus("unit", units + literals("engine/tests/units_test.cpp"))
write_dict("unit", units + ["^", "*", "/", "(", ")", "\u00b2", "\u00b3", "\u00b7", "\u2212", "1/2", "0.5", "-"])

vector_like = []
for cap in CAPS:
    for spec in cap["inputs"]:
        if spec["type"] in ("vector", "matrix", "edges", "integer", "choice"):
            for form in cap.get("forms", []):
                value = form.get("inputs", {}).get(spec["symbol"])
                if value is None:
                    continue
                head = ["vector", "matrix", "edges", "integer", "choice", "boolean", "text"].index(spec["type"])
                vector_like.append(bytes([head, 0]) + str(value).encode("utf-8"))
                vector_like.append(bytes([head, 1]) + json.dumps(value).encode("utf-8"))
coerce_tables = [t for t in literals("engine/tests/coerce_test.cpp") if 0 < len(t) < 200 and t[0] in "[{-0123456789 "]
for head in range(3):
    vector_like += [bytes([head, 0]) + t.encode("utf-8") for t in coerce_tables]
write_corpus("coerce", vector_like)
write_dict("coerce", ["[", "]", ",", ";", "[[", "]]", "-", "\u2212", "1e308", "nan", "inf", "true", "null", "A-B", "x"])

write_corpus("question", questions + literals("engine/tests/ask_question_test.cpp") +
             literals("engine/tests/ask_search_test.cpp"))
words = set()
for q in questions:
    words.update(re.findall(r"[A-Za-z_]+", q))
write_dict("question", list(words) + units + symbols + ["=", ",", ":", "?"])

write_corpus("expression", [t for t in literals("engine/tests/expr_reader_test.cpp") if t] +
             [line.split(" = ", 1)[1].split(" | ")[0] for line in
              open(os.path.join(ROOT, "tests/oracles/golden/symbolic/sympy.txt"), encoding="utf-8")
              if " = " in line and not line.startswith("#")][:200])
write_dict("expression", ["sin", "cos", "tan", "sec", "csc", "cot", "asin", "acos", "atan", "exp", "log", "ln",
                          "sqrt", "pi", "e", "x", "y", "**", "^", "(", ")", "*", "/", "+", "-", "\u03c0", "\u00b2",
                          "\u221a", "1e308", "0.5"])

json_docs = []
for line in open(os.path.join(ROOT, "tests/oracles/golden/json/corpus.tsv"), encoding="utf-8"):
    if line.startswith("#"):
        continue
    fields = line.rstrip("\n").split("\t")
    doc = re.sub(r"\\x([0-9a-fA-F]{2})", lambda m: chr(int(m.group(1), 16)), fields[2])
    json_docs.append(doc.encode("latin-1", "replace") if all(ord(c) < 256 for c in doc) else doc.encode())
write_corpus("json", [b"\0" + d for d in json_docs] + [b"\1" + r.encode("utf-8") for r in requests[:20]])
write_dict("json", ["{", "}", "[", "]", ":", ",", '"', "\\u", "\\ud800", "true", "false", "null", "1e400", "-0",
                    "0.5E-3"])
