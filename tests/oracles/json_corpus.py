#!/usr/bin/env python3
"""JSON documents judged by CPython's json module, for our reader to agree with.

    json_corpus.py golden [--out PATH]
        Rewrites the committed golden table (golden/json/corpus.tsv) from the
        hand-picked documents below.
    json_corpus.py random --checker PROGRAM [--count N] [--seed S]
        Draws random documents (valid ones and broken variants of them), judges
        them with CPython and pipes the records through PROGRAM, which compares
        them with our reader. The seed is OV_ORACLE_SEED's, else the fixed
        default of the other differential runs (oracle_sample.py);
        OV_ORACLE_SAMPLE=small draws fewer documents.

A document is judged the way our reader sees it: its bytes are decoded as
UTF-8 strictly first (invalid UTF-8 makes the document invalid), then
json.loads reads the text with hooks that keep every number as its literal
text. A valid document's compact text is what json.dumps(value,
separators=(",", ":"), ensure_ascii=False) writes, with each number written as
its literal text.

Record format, one per line, tab-separated:
    name, "valid" or "invalid", the document, the compact text (valid only)
Texts are written with printable ASCII as is, the backslash as \\\\ and every
other byte as \\xHH.
"""

import argparse
import json
import os
import random
import re
import subprocess
import sys
from pathlib import Path

import oracle_sample

HERE = Path(__file__).resolve().parent
GOLDEN = HERE / "golden" / "json" / "corpus.tsv"

MAX_DEPTH = 512

# Where our reader departs from CPython on purpose. Documents that CPython
# accepts only by one of these rules are left out of the comparison (and
# counted by name); the C++ tests check our side of each.
NAN_INFINITY = "NaN and Infinity literals"  # not JSON numbers: we reject them
LONE_SURROGATES = "lone surrogate escapes"  # no UTF-8 form: we reject them
DEEP_NESTING = "nesting deeper than 512"  # we reject it (CPython's limit is its recursion limit)
DEPARTURES = (NAN_INFINITY, LONE_SURROGATES, DEEP_NESTING)


class Literal:
    """A number as CPython's reader saw its text."""

    __slots__ = ("text",)

    def __init__(self, text):
        self.text = text


class Members(dict):
    """An object as json.loads builds it (a repeated key keeps its first place
    and its last value), with every member as read, so that a value that a
    repeated key replaced is still surveyed."""

    __slots__ = ("pairs",)


def read_members(pairs):
    members = Members(pairs)
    members.pairs = pairs
    return members


SURROGATE = re.compile("[\ud800-\udfff]")


def survey(value):
    """Nesting depth of a value and whether any of its texts holds a surrogate,
    replaced members included."""
    deepest = 0
    surrogate = False
    stack = [(value, 0)]
    while stack:
        v, depth = stack.pop()
        if isinstance(v, list):
            deepest = max(deepest, depth + 1)
            stack.extend((item, depth + 1) for item in v)
        elif isinstance(v, Members):
            deepest = max(deepest, depth + 1)
            for key, item in v.pairs:
                surrogate = surrogate or bool(SURROGATE.search(key))
                stack.append((item, depth + 1))
        elif isinstance(v, str):
            surrogate = surrogate or bool(SURROGATE.search(v))
    return deepest, surrogate


def dump_compact(value, out):
    """json.dumps(value, separators=(",", ":"), ensure_ascii=False), numbers as their literal text."""
    if isinstance(value, Literal):
        out.append(value.text)
    elif isinstance(value, (str, bool)) or value is None:
        out.append(json.dumps(value, ensure_ascii=False))
    elif isinstance(value, list):
        out.append("[")
        for i, item in enumerate(value):
            if i:
                out.append(",")
            dump_compact(item, out)
        out.append("]")
    else:
        out.append("{")
        for i, (key, item) in enumerate(value.items()):
            if i:
                out.append(",")
            out.append(json.dumps(key, ensure_ascii=False))
            out.append(":")
            dump_compact(item, out)
        out.append("}")


def judge(document):
    """("valid", compact bytes), ("invalid", None) or ("departure", name)."""
    try:
        text = document.decode("utf-8")
    except UnicodeDecodeError:
        return "invalid", None
    constants = []

    def constant(name):
        constants.append(name)
        return None

    try:
        value = json.loads(text, parse_int=Literal, parse_float=Literal, parse_constant=constant,
                           object_pairs_hook=read_members)
    except json.JSONDecodeError:
        return "invalid", None
    except RecursionError:
        return "departure", DEEP_NESTING
    if constants:
        return "departure", NAN_INFINITY
    depth, surrogate = survey(value)
    if surrogate:
        return "departure", LONE_SURROGATES
    if depth > MAX_DEPTH:
        return "departure", DEEP_NESTING
    out = []
    dump_compact(value, out)
    return "valid", "".join(out).encode("utf-8")


def escape_field(data):
    out = []
    for b in data:
        if b == 0x5C:
            out.append("\\\\")
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\x%02x" % b)
    return "".join(out)


def records(named_documents, departures):
    """Judged records for (name, bytes) pairs; departures are counted by name."""
    for name, document in named_documents:
        verdict, detail = judge(document)
        if verdict == "departure":
            departures[detail] = departures.get(detail, 0) + 1
            continue
        compact = escape_field(detail) if verdict == "valid" else ""
        yield "%s\t%s\t%s\t%s\n" % (name, verdict, escape_field(document), compact)


# ---------------------------------------------------------------------------
# Hand-picked documents


def nest(depth, inner, form):
    if form == "array":
        return "[" * depth + inner + "]" * depth
    return '{"a":' * depth + inner + "}" * depth


def hand_picked():
    b = lambda s: s.encode("utf-8")  # noqa: E731
    cases = [
        # literals and white space
        ("literal.null", b"null"),
        ("literal.true", b"true"),
        ("literal.false", b"false"),
        ("literal.capitalised", b"True"),
        ("literal.truncated", b"nul"),
        ("literal.misspelt", b"nulx"),
        ("literal.undefined", b"undefined"),
        ("empty", b""),
        ("white-space.only", b" \t\r\n"),
        ("white-space.around", b" \r\n\t[1] \n"),
        ("white-space.form-feed", b"\x0c1"),
        ("white-space.vertical-tab", b"[1,\x0b2]"),
        ("white-space.nbsp", b("\u00a01")),
        ("white-space.line-separator", b("[\u20281]")),
        ("white-space.bom", b"\xef\xbb\xbf[]"),
        ("white-space.nul-after", b"1\x00"),
        # numbers
        ("number.zero", b"0"),
        ("number.negative-zero", b"-0"),
        ("number.negative-zero-float", b"-0.0"),
        ("number.trailing-zeros", b"1.50"),
        ("number.big-integer", b"12345678901234567890"),
        ("number.huge-exponent", b"1e400"),
        ("number.tiny-exponent", b"-1.5E-400"),
        ("number.exponent-plus", b"2E+2"),
        ("number.exponent-leading-zeros", b"1e007"),
        ("number.fraction-many-digits", b"0.10000000000000000000000000000000000001"),
        ("number.integer-400-digits", b("9" * 400)),
        ("number.in-array", b"[-0,0.5,1e-7,1E+2,-12]"),
        ("number.plus-sign", b"+1"),
        ("number.leading-zero", b"01"),
        ("number.negative-leading-zero", b"-01"),
        ("number.double-zero", b"00"),
        ("number.leading-zero-in-array", b"[01]"),
        ("number.dot-without-fraction", b"1."),
        ("number.dot-before-exponent", b"1.e5"),
        ("number.dot-first", b".5"),
        ("number.exponent-without-digits", b"1e"),
        ("number.exponent-sign-only", b"1e+"),
        ("number.minus-only", b"-"),
        ("number.double-minus", b"--1"),
        ("number.minus-space", b"- 1"),
        ("number.hex", b"0x10"),
        ("number.two-numbers", b"1 2"),
        ("number.unicode-digit", b("1\u0663")),
        ("number.fullwidth-digit", b("\uff11")),
        ("number.nan", b"NaN"),
        ("number.infinity", b"Infinity"),
        ("number.negative-infinity", b"-Infinity"),
        ("number.negative-nan", b"-NaN"),
        ("number.nan-in-array", b"[1,NaN]"),
        ("number.lowercase-nan", b"nan"),
        ("number.inf", b"inf"),
        # strings
        ("string.empty", b'""'),
        ("string.plain", b'"abc"'),
        ("string.escapes", b'"\\"\\\\\\/\\b\\f\\n\\r\\t"'),
        ("string.escaped-nul", b'"a\\u0000b"'),
        ("string.escaped-controls", b'"\\u0001\\u001f\\u001F\\u007f"'),
        ("string.escaped-latin", b'"\\u00e9\\u00E9"'),
        ("string.escaped-bmp-last", b'"\\uffff"'),
        ("string.escaped-pair", b'"\\uD83D\\uDE00"'),
        ("string.escaped-pair-lowercase", b'"\\ud83d\\ude00"'),
        ("string.escaped-pair-first", b'"\\ud800\\udc00"'),
        ("string.escaped-pair-last", b'"\\udbff\\udfff"'),
        ("string.lone-leading-surrogate", b'"\\ud800"'),
        ("string.lone-trailing-surrogate", b'"\\udc00"'),
        ("string.leading-surrogate-then-text", b'"\\ud800abc"'),
        ("string.reversed-pair", b'"\\udc00\\ud800"'),
        ("string.raw-2-byte", b('"é ß"')),
        ("string.raw-3-byte", b('"€ \u2028 \ufeff \uffff"')),
        ("string.raw-4-byte", b('"\U0001F600 \U0010FFFF"')),
        ("string.raw-del", b'"a\x7fb"'),
        ("string.raw-tab", b'"a\tb"'),
        ("string.raw-newline", b'"a\nb"'),
        ("string.raw-nul", b'"a\x00b"'),
        ("string.raw-unit-separator", b'"\x1f"'),
        ("string.unterminated", b'"abc'),
        ("string.unterminated-escape", b'"abc\\'),
        ("string.invalid-escape", b'"\\x41"'),
        ("string.escaped-single-quote", b'"\\\'"'),
        ("string.escaped-space", b'"\\ "'),
        ("string.short-hex", b'"\\u12"'),
        ("string.non-hex", b'"\\u12G4"'),
        ("string.truncated-hex", b'"\\u00'),
        ("string.single-quotes", b"'a'"),
        # utf-8
        ("utf8.lone-continuation", b'"\x80"'),
        ("utf8.ff", b'"\xff"'),
        ("utf8.overlong-slash", b'"\xc0\xaf"'),
        ("utf8.overlong-nul", b'"\xc0\x80"'),
        ("utf8.overlong-3-byte", b'"\xe0\x80\xaf"'),
        ("utf8.overlong-4-byte", b'"\xf0\x80\x80\xaf"'),
        ("utf8.encoded-surrogate", b'"\xed\xa0\x80"'),
        ("utf8.encoded-pair", b'"\xed\xa0\xbd\xed\xb8\x80"'),
        ("utf8.above-10ffff", b'"\xf4\x90\x80\x80"'),
        ("utf8.f5", b'"\xf5\x80\x80\x80"'),
        ("utf8.truncated-3-byte", b'"\xe2\x82"'),
        ("utf8.truncated-at-end", b'"\xe2\x82'),
        ("utf8.outside-string", b"[1]\xff"),
        ("utf8.in-key", b'{"\xfe":1}'),
        ("utf8.valid-max", b'"\xf4\x8f\xbf\xbf"'),
        ("utf8.valid-3-byte-min", b'"\xe0\xa0\x80"'),
        ("utf8.valid-before-surrogates", b'"\xed\x9f\xbf"'),
        ("utf8.valid-after-surrogates", b'"\xee\x80\x80"'),
        # arrays
        ("array.empty", b"[]"),
        ("array.empty-spaced", b"[ \n ]"),
        ("array.mixed", b'[null,true,false,0,"a",[],{}]'),
        ("array.trailing-comma", b"[1,]"),
        ("array.leading-comma", b"[,1]"),
        ("array.double-comma", b"[1,,2]"),
        ("array.missing-comma", b"[1 2]"),
        ("array.unclosed", b"[1,2"),
        ("array.unclosed-after-comma", b"[1,"),
        ("array.open-only", b"["),
        ("array.extra-close", b"[1]]"),
        ("array.close-only", b"]"),
        ("array.colon", b"[1:2]"),
        ("array.mismatched-close", b"[1}"),
        # objects
        ("object.empty", b"{}"),
        ("object.ordered", b'{"b":1,"a":2,"c":3}'),
        ("object.repeated-key", b'{"a":1,"a":2}'),
        ("object.repeated-key-keeps-place", b'{"a":1,"b":2,"a":3}'),
        ("object.repeated-key-three-times", b'{"x":1,"y":2,"x":3,"z":4,"x":[5]}'),
        ("object.repeated-escaped-key", b'{"a":1,"\\u0061":2}'),
        ("object.empty-key", b'{"":0}'),
        ("object.nested", b'{"a":{"b":{"c":[1,{"d":null}]}}}'),
        ("object.spaced", b'{ "a" : 1 , "b" : [ 2 ] }'),
        ("object.trailing-comma", b'{"a":1,}'),
        ("object.bare-key", b"{a:1}"),
        ("object.number-key", b"{1:1}"),
        ("object.single-quoted-key", b"{'a':1}"),
        ("object.missing-colon", b'{"a" 1}'),
        ("object.missing-value", b'{"a":}'),
        ("object.missing-comma", b'{"a":1 "b":2}'),
        ("object.comma-only", b"{,}"),
        ("object.unclosed", b'{"a":1'),
        ("object.unclosed-after-key", b'{"a"'),
        ("object.unclosed-after-colon", b'{"a":'),
        ("object.open-only", b"{"),
        ("object.mismatched-close", b'{"a":1]'),
        # comments and extras
        ("extra.block-comment", b"/* c */ 1"),
        ("extra.line-comment", b"// c\n1"),
        ("extra.trailing-text", b"[1] x"),
        ("extra.two-documents", b"{} {}"),
        ("extra.trailing-comment", b"1 // c"),
    ]
    # nesting around the limit
    for form in ("array", "object"):
        for depth in (100, MAX_DEPTH):
            cases.append(("nesting.%s-%d" % (form, depth), b(nest(depth, "1", form))))
        # CPython accepts these; left out by name as a departure.
        cases.append(("nesting.%s-%d" % (form, MAX_DEPTH + 1), b(nest(MAX_DEPTH + 1, "1", form))))
    return cases


# ---------------------------------------------------------------------------
# Random documents

PRINTABLE = "".join(chr(c) for c in range(0x20, 0x7F) if chr(c) not in '"\\')
SHORT_ESCAPES = ['\\"', "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t"]
KEYS = ["a", "b", "key", "", "\u00e9", "x y", "a\\u0062"]
SPACES = ["", "", "", " ", "\n", "\t", "\r\n", "  "]


def digits(rng, n):
    return "".join(rng.choice("0123456789") for _ in range(n))


def random_number(rng):
    sign = "-" if rng.random() < 0.3 else ""
    r = rng.random()
    if r < 0.2:
        whole = "0"
    elif r < 0.9:
        whole = rng.choice("123456789") + digits(rng, rng.choice([0, 0, 1, 2, 5, 10, 19, 25]))
    else:
        whole = rng.choice("123456789") + digits(rng, rng.randint(20, 400))
    fraction = "." + digits(rng, rng.randint(1, 20)) if rng.random() < 0.4 else ""
    exponent = ""
    if rng.random() < 0.3:
        exponent = rng.choice("eE") + rng.choice(["", "+", "-"]) + digits(rng, rng.randint(1, 4))
    return sign + whole + fraction + exponent


def random_code_point(rng):
    while True:
        c = rng.choice([rng.randint(0x80, 0x7FF), rng.randint(0x800, 0xFFFF), rng.randint(0x10000, 0x10FFFF)])
        if not 0xD800 <= c <= 0xDFFF:
            return c


def hex4(rng, unit):
    text = "%04x" % unit
    return text.upper() if rng.random() < 0.5 else text


def random_string(rng):
    pieces = ['"']
    for _ in range(rng.choice([0, 1, 2, 4, 8, 16])):
        r = rng.random()
        if r < 0.45:
            pieces.append(rng.choice(PRINTABLE))
        elif r < 0.55:
            pieces.append(rng.choice(SHORT_ESCAPES))
        elif r < 0.65:
            pieces.append("\\u" + hex4(rng, rng.choice([rng.randint(0, 0x1F), 0x7F, rng.randint(0x80, 0xD7FF), rng.randint(0xE000, 0xFFFF)])))
        elif r < 0.72:
            c = rng.randint(0x10000, 0x10FFFF) - 0x10000
            pieces.append("\\u" + hex4(rng, 0xD800 + (c >> 10)) + "\\u" + hex4(rng, 0xDC00 + (c & 0x3FF)))
        elif r < 0.95:
            pieces.append(chr(random_code_point(rng)))
        elif r < 0.98:
            pieces.append(rng.choice(["\x7f", "\u2028", "\ufeff", "\u0085"]))
        elif rng.random() < 0.1:
            pieces.append("\\u" + hex4(rng, rng.randint(0xD800, 0xDFFF)))  # departure when CPython accepts it
        else:
            pieces.append(rng.choice(['\\"', "\\\\"]))
    pieces.append('"')
    return "".join(pieces)


def random_value(rng, depth):
    r = rng.random()
    if depth >= 6 or r < 0.55:
        r = rng.random()
        if r < 0.35:
            return random_number(rng)
        if r < 0.75:
            return random_string(rng)
        return rng.choice(["null", "true", "false"])
    space = lambda: rng.choice(SPACES)  # noqa: E731
    count = rng.choice([0, 1, 2, 3, 5, 8])
    if r < 0.8:
        items = [space() + random_value(rng, depth + 1) + space() for _ in range(count)]
        return "[" + ",".join(items) + (space() if not items else "") + "]"
    members = []
    for _ in range(count):
        key = '"' + rng.choice(KEYS) + '"' if rng.random() < 0.6 else random_string(rng)
        members.append(space() + key + space() + ":" + space() + random_value(rng, depth + 1) + space())
    return "{" + ",".join(members) + "}"


def random_document(rng):
    if rng.random() < 0.03:
        depth = rng.choice([rng.randint(1, 40), rng.randint(500, 530)])
        return nest(depth, random_value(rng, 5), rng.choice(["array", "object"])).encode("utf-8")
    return (rng.choice(SPACES) + random_value(rng, 0) + rng.choice(SPACES)).encode("utf-8")


INSERTIONS = [b",", b"]", b"}", b"[", b"{", b":", b'"', b"\\", b"0", b"-", b".", b"e", b"x", b" ",
              b"\x00", b"\x1f", b"\x7f", b"\x0b", b"/", b"NaN", b"Infinity", b"true", b"\\u", b"\\ud800",
              b"\xff", b"\x80", b"\xc0\xaf", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xe2\x82", b"\xc3"]


def mutate(rng, document):
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        n = len(document)
        at = rng.randint(0, n)
        r = rng.random()
        if r < 0.25:
            document = document[:at]
        elif r < 0.45 and n:
            at = min(at, n - 1)
            document = document[:at] + document[at + 1:]
        elif r < 0.85:
            document = document[:at] + rng.choice(INSERTIONS) + document[at:]
        elif n:
            at = min(at, n - 1)
            document = document[:at] + bytes([rng.randrange(256)]) + document[at + 1:]
    return document


def random_documents(rng, count):
    for i in range(count):
        document = random_document(rng)
        if rng.random() < 0.5:
            document = mutate(rng, document)
        yield "random-%d" % i, document


# ---------------------------------------------------------------------------


def write_golden(path):
    departures = {}
    lines = list(records(hand_picked(), departures))
    header = (
        "# Hand-picked JSON documents with CPython's verdicts, written by json_corpus.py golden.\n"
        "# name\tverdict\tdocument\tcompact text (valid only); bytes outside printable ASCII as \\xHH\n"
    )
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(header + "".join(lines), encoding="ascii")
    print("%d records written to %s" % (len(lines), path))
    report_departures(departures)


def report_departures(departures):
    for name in DEPARTURES:
        if departures.get(name):
            print("left out as a departure (%s): %d" % (name, departures[name]))


def run_random(checker, count, seed):
    rng = random.Random(seed)
    departures = {}
    payload = "".join(records(random_documents(rng, count), departures)).encode("ascii")
    print("seed %d: %d documents" % (seed, count), flush=True)
    report_departures(departures)
    sys.stdout.flush()
    return subprocess.run([checker], input=payload).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    golden = sub.add_parser("golden")
    golden.add_argument("--out", type=Path, default=GOLDEN)
    rand = sub.add_parser("random")
    rand.add_argument("--checker", required=True)
    rand.add_argument("--count", type=int)
    rand.add_argument("--seed", type=int)
    args = parser.parse_args()
    if args.command == "golden":
        write_golden(args.out)
        return 0
    count = args.count or (400 if os.environ.get("OV_ORACLE_SAMPLE") == "small" else 4000)
    seed = args.seed if args.seed is not None else oracle_sample.seed()
    return run_random(args.checker, count, seed)


if __name__ == "__main__":
    sys.exit(main())
