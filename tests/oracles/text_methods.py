#!/usr/bin/env python3
"""CPython's answers for the runtime's text methods.

    text_methods.py --golden DIR     writes the committed tables of chosen rows

Tables (one file each under DIR), one JSON array a line:

    [method, receiver, [argument, ...], outcome]

    search.jsonl   find, index, count with and without a start
    split.jsonl    split with and without a separator
    strip.jsonl    strip, lstrip, rstrip with and without a set of characters
    case.jsonl     upper, lower, title
    pad.jsonl      zfill, ljust, rjust, center
    join.jsonl     join over lists, tuples, texts and dicts

An argument is a JSON string (a str), integer (an int; past 64 bits a big
int), true/false (a bool), null (None), a float literal with a point (a
float), an array (a list of the converted items), {"tuple": [...]} or
{"dict": [[key, value], ...]}. An outcome is {"value": v} with v a string, an
integer or an array of strings, or {"error": class, "message": text} for the
exception raised. The runtime's Type errors have texts of their own, so the
C++ reader compares a TypeError by class only; ValueError messages are
compared exactly.

The texts mix ASCII with sharp s, Greek capital sigma at word ends, combining
marks, ligatures, titlecase digraphs, CJK, emoji and the white-space
characters that the runtime and CPython classify alike and differently.

The runtime departs from CPython on purpose in the ways listed in DEPARTURES
below; the rows each covers are dropped here by name and counted on stderr.
engine/tests/text_methods_test.cpp tests the runtime's own behaviour in those
cases.
"""

import itertools
import json
import os
import sys

INT64_MIN = -(2 ** 63)
INT64_MAX = 2 ** 63 - 1

# The Unicode White_Space property: what the runtime strips and splits on.
WHITE_SPACE = frozenset(
    [chr(c) for c in range(0x09, 0x0E)] + ["\x20", "\x85", "\xa0", "\u1680"] +
    [chr(c) for c in range(0x2000, 0x200B)] + ["\u2028", "\u2029", "\u202f", "\u205f", "\u3000"])

TEXTS = [
    "", "a", "abc", "aaaa", "abcabc", "a,,b", ",a,", "a, b, c", "hello world", "hello  world", "  a b  ",
    "hELLO", "1st place", "hello-world", "x\ty", "-7", "+7", "7", "-", "+", "-0042", "ab",
    "ß", "Straße", "straße maß", "ßa b", "ΟΔΟΣ", "ΣΑΣ ΣΑΣ", "όσος Σ", "ΑΣ.Β", "Σ", "ΑΣ", "ΜΆΘΗΜΑ ΣΟΦΊΑΣ",
    "éa", "cafe\u0301", "e\u0301x e\u0301", "ǆemal ǅ", "ﬁle ﬂow", "İstanbul", "ŉ", "ǰ", "ﬃ",
    "日本語テキスト", "日本 語", "中文，标点", "😀a😀", "a😀b😀c", "👍🏽 ok", "🇫🇷🇩🇪",
    "\u3000a\u3000b\u3000", "\xa0x\u2003", "\x1cx\x1c", "\x1fy\x1d", "\u0085line\u2028", "\u200bz\u200b",
    "a\r\nb\n", "\t\n", "   ", "\n",
]

SUBS = ["", "a", "aa", "b", "c", "bc", "ß", "SS", "σ", "Σ", "\u0301", "e\u0301", "😀", "語", "x", ",", " ",
        "abcabcabc"]
STARTS = [None, True, False, 0, 1, 2, 3, 4, 5, 7, 100, -1, -2, -3, -100, INT64_MIN, INT64_MAX]
SEPS = [",", " ", "a", "ß", "😀", "\u3000", ", ", "語", "zz", "", None]
CHAR_SETS = ["a", "xy", "ab", " ", "ß", "😀", "\u0301", "Σ", "日本", "", "-+", None]
WIDTHS = [-3, -1, 0, 1, 2, 3, 4, 5, 6, 7, 10, True, False, 2 ** 70]
FILLS = ["*", "ß", "😀", "語", "", "xy", "0"]
JOIN_SEPARATORS = ["", ",", ", ", "ß", "😀", "\u0301"]
JOIN_ITEMS = [
    [], ["a"], ["a", "b", "c"], ["", ""], ["ß", "Σ"], ["日本", "語", "😀"], "ab", "ß😀", "",
    {"tuple": ["x", "y"]}, {"dict": [["k1", 1], ["k2", 2]]}, ["a", 1], [1], ["a", None], 5, None,
]


def cased(c):
    return c.lower() != c or c.upper() != c


def title_cpython_word_starts(method, receiver, args):
    """CPython starts a word after any character that is not cased."""
    if method != "title":
        return False
    for piece in receiver.split(" "):
        for previous, c in zip(piece, piece[1:]):
            if not cased(previous) and c.lower() != c.title():
                return True
    return False


def title_first_letter(method, receiver, args):
    """CPython gives a word's first letter its titlecase mapping."""
    return method == "title" and any(piece and piece[0].upper() != piece[0].title()
                                      for piece in receiver.split(" "))


def white_space_differs(method, receiver, args):
    return method in ("strip", "lstrip", "rstrip", "split") and not args and \
        any(c.isspace() != (c in WHITE_SPACE) for c in receiver)


def none_argument(method, receiver, args):
    return method in ("strip", "lstrip", "rstrip", "split") and args and args[0] is None


def maxsplit(method, receiver, args):
    return method == "split" and len(args) >= 2


def empty_separator(method, receiver, args):
    return method == "split" and args and args[0] == ""


def search_end(method, receiver, args):
    return method in ("find", "index", "count") and len(args) >= 3


def position_beyond_64_bits(method, receiver, args):
    position = args[1] if method in ("find", "index", "count") and len(args) >= 2 else \
        args[0] if method in ("zfill", "ljust", "rjust", "center") and args else None
    return isinstance(position, int) and not isinstance(position, bool) and \
        not INT64_MIN <= position <= INT64_MAX


def fill_not_one_character(method, receiver, args):
    return method in ("ljust", "rjust", "center") and len(args) >= 2 and isinstance(args[1], str) and \
        len(args[1]) != 1


def extra_arguments(method, receiver, args):
    readable = {"upper": 0, "lower": 0, "title": 0, "strip": 1, "lstrip": 1, "rstrip": 1, "zfill": 1,
                "ljust": 2, "rjust": 2, "center": 2, "join": 1}
    return method in readable and len(args) > readable[method]


NOT_PROVIDED = ("replace", "startswith", "endswith", "rsplit", "partition", "capitalize", "swapcase")


def method_not_provided(method, receiver, args):
    return method in NOT_PROVIDED


# name: (reason, predicate over (method, receiver, args))
DEPARTURES = {
    "title-words-at-spaces": (
        "title() starts a word only after a U+0020 space; CPython starts one after any character that is "
        "not cased ('hello-world' gives 'Hello-world', '1st place' gives '1st Place')",
        title_cpython_word_starts),
    "title-first-letter-upper-case": (
        "title() gives a word's first code point its full upper-case mapping ('ß' becomes 'SS'); CPython "
        "uses the titlecase mapping ('Ss')", title_first_letter),
    "white-space-property": (
        "strip() and split() without an argument use the Unicode White_Space property; CPython's isspace() "
        "also takes U+001C to U+001F", white_space_differs),
    "none-is-not-a-separator": (
        "strip(None) and split(None) fail with Type 'a str is required'; CPython treats None as no argument",
        none_argument),
    "maxsplit-not-read": ("split() never reads a maximum count", maxsplit),
    "empty-separator-splits-everywhere": (
        "split('') splits at every code-point boundary; CPython raises ValueError 'empty separator'",
        empty_separator),
    "search-end-not-read": ("find, index and count never read an end position", search_end),
    "positions-beyond-64-bits": (
        "a start or width beyond 64 bits is Unsupported 'an integer beyond 64 bits'; CPython clamps a start "
        "and raises OverflowError for a width", position_beyond_64_bits),
    "fill-first-code-point": (
        "ljust, rjust and center take the first code point of the fill text and a space for an empty one; "
        "CPython requires exactly one character", fill_not_one_character),
    "extra-arguments-ignored": (
        "a method ignores the arguments it does not read; CPython raises TypeError", extra_arguments),
    "method-not-provided": (
        "texts have no " + ", ".join(NOT_PROVIDED) + " methods: Unsupported 'str.{name}'",
        method_not_provided),
}


def to_json_argument(value):
    if isinstance(value, tuple):
        return {"tuple": [to_json_argument(v) for v in value]}
    if isinstance(value, dict):
        return {"dict": [[to_json_argument(k), to_json_argument(v)] for k, v in value.items()]}
    if isinstance(value, list):
        return [to_json_argument(v) for v in value]
    return value


def from_spec(value):
    """The Python value of a JOIN_ITEMS entry."""
    if isinstance(value, dict) and "tuple" in value:
        return tuple(value["tuple"])
    if isinstance(value, dict) and "dict" in value:
        return {k: v for k, v in value["dict"]}
    return value


def outcome(method, receiver, args):
    try:
        result = getattr(receiver, method)(*args)
    except (TypeError, ValueError) as error:
        return {"error": type(error).__name__, "message": str(error)}
    return {"value": result}


def rotation(choices, seed, count):
    """count of the choices, a different run of them for each seed."""
    return [choices[(seed * 7 + k) % len(choices)] for k in range(count)]


SEARCH_TEXTS = ["", "abc", "aaaa", "abcabc", "a,,b", "hello world", "ß", "Straße", "straße maß", "ΣΑΣ ΣΑΣ",
                "όσος Σ", "éa", "cafe\u0301", "e\u0301x e\u0301", "日本語テキスト", "😀a😀", "a😀b😀c",
                "🇫🇷🇩🇪", "\u3000a\u3000b\u3000"]


def search_rows():
    for i, text in enumerate(SEARCH_TEXTS):
        present = [sub for sub in SUBS if sub and sub in text]
        subs = [""] + present[:4] + rotation([sub for sub in SUBS if sub not in text], i, 1)
        for j, (method, sub) in enumerate(itertools.product(("find", "index", "count"), subs)):
            yield method, text, [sub]
            for start in rotation(STARTS, i + j, 3):
                yield method, text, [sub, start]
    for method in ("find", "index", "count"):
        yield method, "abcabc", []
        yield method, "abcabc", [1]
        yield method, "abcabc", [None]
        yield method, "abcabc", ["a", 1.0]
        yield method, "abcabc", ["a", "1"]
        yield method, "abcabc", ["a", 2 ** 70]
        yield method, "abcabc", ["a", 0, 2]
        yield method, "abcabc", ["c", 0, 2]
        yield method, "abc", ["c", -1]
        yield method, "abc", ["a", 5]
        yield method, "abc", ["", 3]
        yield method, "abc", ["", 4]


def split_rows():
    for i, text in enumerate(TEXTS):
        yield "split", text, []
        present = [sep for sep in SEPS if sep and sep in text]
        for sep in present[:3] + rotation(SEPS, i, 2):
            yield "split", text, [sep]
        if i % 4 == 0:
            yield "split", text, [",", 1]
    yield "split", "a b", [" ", 0]
    yield "split", "a b", [5]
    yield "rsplit", "a,b,c", [",", 1]
    yield "partition", "a,b", [","]


def strip_rows():
    for i, (method, text) in enumerate(itertools.product(("strip", "lstrip", "rstrip"), TEXTS)):
        yield method, text, []
        present = [chars for chars in CHAR_SETS if chars and any(c in text for c in chars)]
        for chars in present[:2] + rotation(CHAR_SETS, i, 1):
            yield method, text, [chars]
    for method in ("strip", "lstrip", "rstrip"):
        yield method, "xyaxy", ["xy"]
        yield method, "xy", ["xy"]
        yield method, "aba", [1]
        yield method, "aba", ["a", "b"]


def case_rows():
    for method, text in itertools.product(("upper", "lower", "title"), TEXTS):
        yield method, text, []
    for method in ("upper", "lower", "title"):
        yield method, "x", [1, 2]
    for method in ("capitalize", "swapcase"):
        yield method, "ßa", []


PAD_TEXTS = ["", "a", "ab", "abc", "-7", "+7", "7", "-", "+", "-0042", "ß", "Straße", "cafe\u0301", "日本 語",
             "😀a😀", "🇫🇷", "\u3000a"]


def pad_rows():
    for i, text in enumerate(PAD_TEXTS):
        for width in rotation(WIDTHS, i, 6):
            yield "zfill", text, [width]
    for i, (method, text) in enumerate(itertools.product(("ljust", "rjust", "center"), PAD_TEXTS)):
        for j, width in enumerate(rotation(WIDTHS, i, 5)):
            yield method, text, [width]
            yield method, text, [width, FILLS[(i + j) % len(FILLS)]]
    for method in ("center",):
        for text, width in itertools.product(("", "a", "ab", "abc", "ßx", "😀"), range(1, 8)):
            yield method, text, [width]
            yield method, text, [width, "*"]
    for method in ("zfill", "ljust", "rjust", "center"):
        yield method, "ab", []
        yield method, "ab", [1.5]
        yield method, "ab", ["5"]
        yield method, "ab", [None]
        yield method, "ab", [2 ** 70]
    for method in ("ljust", "rjust", "center"):
        yield method, "ab", [4, 1]
        yield method, "ab", [4, None]
        yield method, "ab", [5, "*", "x"]
        yield method, "ab", [4, ""]
        yield method, "ab", [4, "xy"]
    yield "zfill", "7", [3, 4]
    yield "replace", "aba", ["a", "c"]


def join_rows():
    for separator, items in itertools.product(JOIN_SEPARATORS, JOIN_ITEMS):
        if separator in ("", ",") or isinstance(items, list) and len(items) >= 2:
            yield "join", separator, [items]
    yield "join", ",", []
    yield "join", ",", [["a"], ["b"]]
    yield "startswith", "abc", [("a", "b")]
    yield "endswith", "abc", [("c",)]


TABLES = {
    "search": search_rows,
    "split": split_rows,
    "strip": strip_rows,
    "case": case_rows,
    "pad": pad_rows,
    "join": join_rows,
}


def write_golden(directory):
    os.makedirs(directory, exist_ok=True)
    dropped = {name: 0 for name in DEPARTURES}
    for table, rows in TABLES.items():
        lines = []
        for method, receiver, args in rows():
            args = [from_spec(a) for a in args]
            departures = [name for name, (_, covers) in DEPARTURES.items() if covers(method, receiver, args)]
            if departures:
                dropped[departures[0]] += 1
                continue
            result = outcome(method, receiver, args)
            if "error" in result and result["error"] not in ("TypeError", "ValueError"):
                raise SystemExit(f"unexpected {result} for {method} {receiver!r} {args!r}")
            row = [method, receiver, [to_json_argument(a) for a in args], result]
            lines.append(json.dumps(row, ensure_ascii=False))
        with open(os.path.join(directory, table + ".jsonl"), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")
        print(f"{table}: {len(lines)} rows", file=sys.stderr)
    for name, count in dropped.items():
        print(f"departure {name}: {count} rows dropped", file=sys.stderr)


def main(argv):
    if len(argv) == 3 and argv[1] == "--golden":
        write_golden(argv[2])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
