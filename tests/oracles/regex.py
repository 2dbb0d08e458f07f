#!/usr/bin/env python3
"""CPython's `re` answers for the runtime's regular expressions.

    regex.py --golden DIR     writes the committed tables of chosen rows

Tables (one file each under DIR), one JSON array a line:

    compile.jsonl   [pattern, flags, outcome]
                    outcome {"groups": n, "names": [[name, number], ...]} or {"error": message}
    match.jsonl     [pattern, flags, mode, text, pos, spans]
                    mode "match", "search" or "fullmatch"; spans null for no match, else one
                    [start, end] (code points) or null per group from group 0
    finditer.jsonl  [pattern, flags, text, [spans, ...]]     every successive match
    split.jsonl     [pattern, flags, text, maxsplit, pieces]  pieces: str or null
    sub.jsonl       [pattern, flags, template, text, outcome] outcome the text or {"error": message}

The C++ test (engine/tests/regex_test.cpp) compiles each pattern with the
flags and compares. Error rows are compared by kind only: the runtime's
messages are PCRE2's (compile) or carry no "at position" suffix (templates).

Rows that fall under one of the deliberate departures below are left out,
by name, and counted on stderr. Two more departures have no rows here and are
tested in C++ only: a callable replacement's result is converted with str()
(CPython wants a str), and sub has no count argument.

Lines starting with "#" are comments.
"""

import json
import os
import random
import re
import sys
import warnings

I, M, S, X = re.IGNORECASE, re.MULTILINE, re.DOTALL, re.VERBOSE

PATTERNS = [
    # literals, alternation, quantifiers
    (r"a", 0), (r"abc", 0), (r"a|ab", 0), (r"ab|a", 0), (r"a*", 0), (r"a+", 0), (r"a?b", 0),
    (r"a*?", 0), (r"a+?", 0), (r"x*", 0), (r"a.c", 0), (r".+", 0), (r".+", S), (r"(?s).+", 0),
    (r"", 0), (r"|a", 0), (r"a++", 0), (r"(?>a+)a", 0), (r"a(?#note)b", 0),
    # repetition braces
    (r"a{2}", 0), (r"a{2,}", 0), (r"a{1,2}", 0), (r"a{,2}", 0), (r"a{}", 0), (r"a{x}", 0),
    (r"a{1,2,3}", 0), (r"a{", 0), (r"a}", 0), (r"a{,}", 0), (r"a{ 2}", 0), (r"a{2}?", 0),
    # classes
    (r"[a-c]+", 0), (r"[^a-c]+", 0), (r"[]a]", 0), (r"[^]]", 0), (r"[[]", 0), (r"[\-a]+", 0),
    (r"[\w.]+", 0), (r"[é-ü]+", 0), (r"[\s,]+", 0), (r"[^\W\d]+", 0), (r"[a\]]+", 0),
    # escapes
    (r"\d+", 0), (r"\w+", 0), (r"\s+", 0), (r"\S+", 0), (r"\D+", 0), (r"\W+", 0), (r"\b\w", 0),
    (r"\bé", 0), (r"\B.", 0), (r"\b", 0), (r"\$\d+\.\d\d", 0), (r"\x41", 0), (r"\t", 0),
    (r"\u00e9", 0), (r"\.", 0),
    # groups and references
    (r"(a)(b)?", 0), (r"(a)|(b)", 0), (r"(?P<first>\w)(?P<rest>\w*)", 0), (r"(?:ab)+", 0),
    (r"(a(b(c)))", 0), (r"(\w)\1", 0), (r"(?P<c>.)(?P=c)", 0), (r"(?P<n>a)|b", 0), (r"(a)?x", 0),
    (r"(a*)+", 0), (r"(?:(a)|b)+", 0), (r"(?P<x>é)(?P<y>\d)?", 0),
    # look-around
    (r"(?=a)\w", 0), (r"(?!a)\w", 0), (r"(?<=a)b", 0), (r"(?<!a)b", 0), (r"\w+(?=\s)", 0),
    (r"(?<=é)\w", 0),
    # anchors
    (r"^a", 0), (r"^a", M), (r"a$", 0), (r"a$", M), (r"(?m)a$", 0), (r"(?m)^\w", 0), (r"abc$", 0),
    (r"abc\Z", 0), (r"\Aa", 0), (r"$", 0), (r"^", M), (r"x$", 0),
    # flags
    (r"A", I), (r"(?i)é", 0), (r"(?i)ÉTÉ", 0), (r"σ", I), (r"(?i:a)b", 0), (r"[a-z]+", I),
    (r"a b # comment", X), (r"(?x) a \  b # trailing comment", 0), (r"a.b", S | I), (r"a(?i)b", 0),
    # the patterns the input reader uses
    (r"[;,]\s*", 0),
    (r"\s*([^\s\-–]+)\s*[-–]\s*([^\s\-–]+)(?:\s+([-+−]?[\d.]+(?:[eE][-+]?\d+)?))?\s*", 0),
    (r"\s*(\S+)\s+(\S+)(?:\s+([-+−]?[\d.]+(?:[eE][-+]?\d+)?))?\s*", 0),
    (r"[A-Za-z_]+", 0),
]

BAD_PATTERNS = [
    (r"(", 0), (r"a)", 0), (r"[a", 0), (r"*a", 0), (r"a**", 0), (r"(?P<1>a)", 0), ("a\\", 0),
    (r"(?<=a+)b", 0), (r"a{2,1}", 0), (r"\q", 0), (r"(?P<n>a)(?P<n>b)", 0), (r"\1(a)", 0), (r"(?P=x)", 0),
    (r"[z-a]", 0), (r"(?", 0), (r"x++", 0) , (r"a(?i)", 0),
]

TEXTS = [
    "", "a", "ab", "abc", "abc\n", "abc\nx", "baac", "aab", "aaa", "abab", "a1b2c", "x a  b\tc",
    "éa ü", "ÉTÉ été", "ΣΑΣ σας", "a\nb\nc\n", "]a[", "1-2, 2-3", "1 – 2", "A-B 4; B-C 5", "A-B -4",
    "1−2", "٣4 ٤", "\x1fa b", "x\u180ey", "hello world", "$12.50", "AbC", "ee", "a{2}", "a{,}",
    "aa}", "Ab", "1 2 3", "A B 4, B C", "2x + sin(y)", "é1",
]

TEMPLATES = [
    "-", "", r"\0", r"\g<0>", r"[\1]", r"\g<1>", r"\g<+1>", r"<\2>", r"\12", r"\g<x>",
    r"\g<first>", r"\b", r"\.", "tail\\", r"\n\t", r"\\", r"\q", r"\g<1", "é€", r"\g<00>",
]

MODES = ("match", "search", "fullmatch")
POSITIONS = (0, 1, 2, -5, 100)


def our_iteration(rx, text):
    """Successive matches by the runtime's rule: after an empty match resume
    one code point on, and skip an empty match ending where the last ended."""
    out, pos, last_end = [], 0, None
    while pos <= len(text):
        m = rx.search(text, pos)
        if m is None:
            break
        s, e = m.span()
        if not (s == e and last_end == e):
            out.append(m)
        last_end = e
        pos = e if e > s else e + 1
    return out


def spans_of(m):
    if m is None:
        return None
    return [list(m.span(g)) if m.span(g) != (-1, -1) else None for g in range(rx_groups(m) + 1)]


def rx_groups(m):
    return m.re.groups


# Each departure: (name, reason, predicate over a row's context dict). The
# context holds op, pattern, flags, text and template where they apply.
def _iteration_differs(ctx):
    if ctx["op"] not in ("finditer", "split", "sub"):
        return False
    rx = re.compile(ctx["pattern"], ctx["flags"])
    ours = [m.span() for m in our_iteration(rx, ctx["text"])]
    return ours != [m.span() for m in rx.finditer(ctx["text"])]


SPACE_DIFFERENCES = set("\x1c\x1d\x1e\x1f\u180e")

DEPARTURES = [
    ("empty_match_iteration",
     "after an empty match the search resumes one code point further on and an empty match "
     "ending where the previous match ended is skipped; CPython 3.7+ keeps such matches",
     _iteration_differs),
    ("white_space_set",
     "\\s is the engine's Unicode space set: U+001C..U+001F are not space, U+180E is",
     lambda c: bool(re.search(r"\\[sS]", c["pattern"])) and bool(SPACE_DIFFERENCES & set(c.get("text", "")))),
    ("repetition_forms",
     "{,} is literal text (CPython reads it as {0,})",
     lambda c: "{,}" in c["pattern"]),
    ("python_only_escapes",
     "\\u, \\U and \\N{...} are not translated; the engine rejects them",
     lambda c: bool(re.search(r"\\[uUN]", c["pattern"]))),
    ("global_flags_anywhere",
     "inline global flags are accepted anywhere in the pattern (CPython wants them at the start)",
     lambda c: bool(re.search(r".\(\?[imsx]+\)", c["pattern"]))),
    ("negative_maxsplit",
     "a negative maxsplit splits at every match, as 0 does (CPython does not split at all)",
     lambda c: c["op"] == "split" and c["maxsplit"] < 0),
    ("forward_backreference",
     "the engine accepts a backreference to a group that closes later (CPython refuses it)",
     lambda c: c["op"] == "compile" and "invalid group reference" in c.get("error", "")),
    ("template_zero_is_whole_match",
     "\\0 in a template is the whole match (CPython reads \\0 as an octal escape)",
     lambda c: c["op"] == "sub" and bool(re.search(r"\\0", c.get("template", "").replace("\\\\", "")))),
    ("template_backspace",
     "\\b in a template is a bad escape (CPython writes a backspace)",
     lambda c: c["op"] == "sub" and "\\b" in c.get("template", "").replace("\\\\", "")),
    ("template_final_backslash",
     "a backslash that ends a template stays a backslash (CPython: bad escape)",
     lambda c: c["op"] == "sub" and c.get("template", "").replace("\\\\", "").endswith("\\")),
    ("template_checked_lazily",
     "a template is read only when a match exists; CPython reads it before searching",
     lambda c: c["op"] == "sub" and c.get("error") and not re.compile(c["pattern"], c["flags"]).search(c["text"])),
]


def departure_of(ctx):
    for name, _reason, applies in DEPARTURES:
        try:
            if applies(ctx):
                return name
        except re.error:
            continue
    return None


class Writer:
    def __init__(self, directory):
        self.directory = directory
        self.tables = {}
        self.dropped = {}

    def row(self, table, ctx, fields):
        name = departure_of(ctx)
        if name:
            self.dropped[name] = self.dropped.get(name, 0) + 1
            return
        self.tables.setdefault(table, []).append(json.dumps(fields, ensure_ascii=False))

    def close(self):
        os.makedirs(self.directory, exist_ok=True)
        for table, rows in self.tables.items():
            with open(os.path.join(self.directory, table + ".jsonl"), "w", encoding="utf-8") as f:
                f.write(f"# {table}: chosen rows; written by tests/oracles/regex.py\n")
                f.write("\n".join(rows) + "\n")
        for name, count in sorted(self.dropped.items()):
            print(f"left out under {name}: {count} rows", file=sys.stderr)


def compile_rows(w):
    for pattern, flags in PATTERNS + BAD_PATTERNS:
        ctx = {"op": "compile", "pattern": pattern, "flags": flags}
        try:
            rx = re.compile(pattern, flags)
            names = sorted(([n, g] for n, g in rx.groupindex.items()), key=lambda p: p[1])
            outcome = {"groups": rx.groups, "names": names}
        except re.error as e:
            outcome = {"error": e.msg}
            ctx["error"] = e.msg
        w.row("compile", ctx, [pattern, flags, outcome])


def texts_for(rng, pattern):
    chosen = rng.sample(TEXTS, 4)
    # Texts that carry the pattern's own characters make more matches.
    literal = re.sub(r"[^\w\s–−-]", "", pattern)[:6]
    return chosen + [literal]


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "--golden":
        sys.exit(__doc__)
    warnings.simplefilter("ignore", FutureWarning)  # "[[]" is the point of a row
    w = Writer(sys.argv[2])
    rng = random.Random(1116)
    compile_rows(w)
    for pattern, flags in PATTERNS:
        try:
            rx = re.compile(pattern, flags)
        except re.error:
            continue
        for text in texts_for(rng, pattern):
            base = {"pattern": pattern, "flags": flags, "text": text}
            for mode in MODES:
                positions = POSITIONS if rng.random() < 0.1 else (0,)
                for pos in positions:
                    m = getattr(rx, mode)(text, pos)
                    w.row("match", dict(base, op="match"), [pattern, flags, mode, text, pos, spans_of(m)])
            w.row("finditer", dict(base, op="finditer"),
                  [pattern, flags, text, [spans_of(m) for m in rx.finditer(text)]])
            for maxsplit in (0, rng.choice((1, 2, -1))):
                w.row("split", dict(base, op="split", maxsplit=maxsplit), [pattern, flags, text, maxsplit, rx.split(text, maxsplit)])
            for template in rng.sample(TEMPLATES, 3):
                try:
                    outcome = rx.sub(template, text)
                    error = False
                except (re.error, IndexError) as e:
                    outcome = {"error": e.msg if isinstance(e, re.error) else str(e.args[0])}
                    error = True
                w.row("sub", dict(base, op="sub", template=template, error=error),
                      [pattern, flags, template, text, outcome])
    w.close()


if __name__ == "__main__":
    main()
