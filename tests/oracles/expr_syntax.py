#!/usr/bin/env python3
"""CPython's ast module as the oracle for the formula tokenizer and parser.

    expr_syntax.py --departures   lists the departures from CPython by name
    expr_syntax.py check          a random corpus on stdout
    expr_syntax.py numbers        random number literals on stdout

The corpus joins pieces of Python expressions (names, numbers of every
literal form, strings with prefixes, every operator, keywords, brackets,
line breaks, continuations and comments) at random, and mutates a set of
well-formed expressions. Each text is parsed by ast.parse(text, mode="eval")
and written as

    <UTF-8 bytes in hex> <TAB> ok|fail <TAB> <shape>

where the shape of an accepted text is its tree in the node kinds the
parser keeps: (+ a b) (- a b) (* a b) (/ a b) (** a b), (u+ a) (u- a),
(call name args...), name:<id>, int:<digits>, float:<16 hex digits>, const,
and ? for every other construct (kept as one opaque node), * where CPython's
tree cannot tell a parenthesised generator argument from a bare one.
The numbers mode writes texts of digits, "_", ".", "e", "E", "j", "J", "+"
and "-" in the same form, which checks the literal rules (underscores,
leading zeros, exponents, imaginary suffixes, the nearest double).
oracle_expr_syntax_check tokenizes and parses each text and wants the same
verdict and shape. Texts that fall under a departure (below) are left out
and counted by name on stderr; the recognisers read the text's tokens, as
CPython's tokenizer splits them, wherever the layout of the text (comments,
line continuations) does not matter. The texts of FOUND_TEXTS start every
check sample. There is no golden table, as CPython's grammar for these
forms is stable across 3.x releases.
"""

import ast
import keyword
import os
import re
import sys
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle_sample  # noqa: E402

# Where the tokenizer and parser deliberately differ from CPython.
DEPARTURES = {
    "starred-placement": "a starred element is accepted wherever an element may stand (*x, (*x)); "
                         "CPython allows it only in displays and calls",
    "walrus-placement": "x := 1 is accepted at the top and with any target; CPython wants parentheses "
                        "there and a name as the target",
    "assignment-targets": "targets are not checked: (x for 1 in y), f(True=1)",
    "argument-order": "f(**a, *b) and repeated keywords are accepted",
    "generator-argument-not-alone": "f(x for x in y, 1) is accepted",
    "lambda-parameter-forms": "lambda parameters are names and the skipped tokens * ** , / = only: "
                              "lambda x=1: x fails (a number after =), lambda *: x is accepted",
    "await-and-yield": "await and yield are refused; CPython's ast accepts await outside functions "
                       "and a parenthesised yield",
    "number-token-extent": "a number token runs over the letters, digits and points after it (1if, "
                           "0x1f, 0o7, 1.5.j): non-decimal literals are refused, and CPython splits 1if "
                           "(with a warning) and 1.5.j (an attribute)",
    "leading-blank-or-line": "white space or line breaks before the expression are skipped, and "
                             "indented blank lines after it are accepted; CPython refuses an indented "
                             "line, and a line break at the start does not end the expression there",
    "continuation-at-end": "a backslash and line break at the end of the text are accepted; CPython "
                           "wants a line after them",
    "leading-zeros-imaginary": "007j is refused like 007; CPython accepts leading zeros before j",
    "underscore-beside-exponent": "1_e5 is accepted: an underscore needs only hex digits on both sides",
    "string-contents": "string prefixes and contents are not checked (uu'a', f'{', '\\N{x}', "
                       "b'a' 'b')",
    "comprehension-targets": "a comprehension's target is one or-expression: for a, b in y and "
                             "for *a in y fail",
    "identifier-characters": "names use Unicode Alphabetic and Numeric, CPython XID_Start and "
                             "XID_Continue after NFKC",
    "brackets": "lists, sets, dicts and subscripts are not parsed (the reader turns brackets into "
                "parentheses first)",
}

PIECES = (["x", "y", "f", "sin", "_a", "é", "x1", "True", "None", "...", "0", "1", "2", "007", "00", "1_000",
           "1__0", "1_", "1e5", "1.5E-3", "1e", "1e+", "1.2.3", ".5", "5.", "2.j", "3j", "0x1f", "1e400",
           "'a'", '"b"', "rb'c'", "u'd'", "'''e'''", "x'a'"] +
          ["+", "-", "*", "/", "**", "//", "%", "@", "~", "<", ">", "==", "!=", "<=", "<<", ">>", "&", "|",
           "^", ".", ",", ":", "=", ":=", "(", ")", "(", ")", " ", " ", "\t", "\n", "\\\n", "# c", ";", "->",
           "+=", "!", "?", "$"] +
          ["lambda", "if", "else", "for", "in", "not", "and", "or", "is", "yield", "await"])

SEEDS = ["2*x**2 + 3*x - 1", "sin(x)**2 + cos(x)", "-x**2", "2**3**2", "2*-x", "f(x, y=1)", "f(*a)",
         "f(x for x in y if x)", "g.f(x)", "lambda x, y: x", "x if y else z", "not x and y or z",
         "a < b < c", "x is not y", "x not in y", "x | y ^ z & w << 1", "x // y % z @ w", "~x", "(x, y)",
         "x, y", "()", "*x", "(x := 1)", "'a' 'b'", "rb'a'", "1_000 + 1e5 + .5 + 5. + 2.j",
         "x # comment", "x\\\n+ 1", "(x +\n y)", "f(x)(y)", "(1)(2)", "x.y.z(1, *a, k=2, **b)"]




def number_token_extent(text):
    """Whether CPython's tokens have a number directly followed by a name,
    a number or a point (which our number token would swallow)."""
    import io
    import tokenize

    try:
        tokens = list(tokenize.generate_tokens(io.StringIO(text).readline))
    except (tokenize.TokenError, SyntaxError, IndentationError):
        return False
    for a, b in zip(tokens, tokens[1:]):
        if a.type == tokenize.NUMBER and a.end == b.start and (
                b.type in (tokenize.NAME, tokenize.NUMBER) or b.string.startswith(".")):
            return True
    return False


def plain_comprehension_targets(text):
    """Whether every comprehension's target is names that are not keywords."""
    for match in re.finditer(r"\bfor\b", text):
        target = re.match(r"\s*([A-Za-z_]\w*(\s*,\s*[A-Za-z_]\w*)*)\s+in\b", text[match.end():])
        if not target or any(keyword.iskeyword(name.strip()) for name in target.group(1).split(",")):
            return False
    return True


def logical(text):
    """The text as CPython's tokenizer sees it: its tokens, written apart by
    one space where anything (blanks, a line continuation, a comment, a line
    break inside brackets) stands between them. Where the text cannot be
    tokenized, its line continuations made spaces."""
    import io
    import tokenize

    layout = (tokenize.COMMENT, tokenize.NL, tokenize.NEWLINE, tokenize.INDENT, tokenize.DEDENT,
              tokenize.ENDMARKER)
    pieces, end = [], None
    try:
        for token in tokenize.generate_tokens(io.StringIO(text).readline):
            if token.type in layout:
                continue
            pieces.append(("" if token.start == end else " ") + token.string)
            end = token.end
    except (tokenize.TokenError, SyntaxError):
        if not pieces:
            return text.replace("\\\n", " ")
    return "".join(pieces).lstrip()


def departure(text, error):
    """The departure a text falls under, or None. `error` is CPython's
    SyntaxError message for a refused text, None for an accepted one."""
    if re.match(r"[ \t\f]*#[^\n]*\n", text) or text[:1] in (" ", "\t", "\f", "\n") or text.startswith("\\\n") or (
            error is not None and re.search(r"\n[ \t\f]", text)):
        return "leading-blank-or-line"
    if re.search(r"\\\n[ \t\f]*(#[^\n]*)?$", text):
        return "continuation-at-end"
    if number_token_extent(text) or re.search(r"\b0[xXoObB]", text):
        return "number-token-extent"
    if re.search(r"(?<![\w.])0[\d_]*[1-9][\d_]*[jJ]", text):
        return "leading-zeros-imaginary"
    tokens = logical(text)
    if error is None and re.search(r"\bfor\s+[^()]*?,[^()]*?\bin\b|\bfor\s*\*", tokens):
        return "comprehension-targets"
    if error is not None:
        for prefix in re.finditer(r"(?<![A-Za-z0-9_])([bBfFrRuU]{2})['\"]", tokens):
            if prefix.group(1).lower() not in ("rb", "br", "fr", "rf"):
                return "string-contents"
        if re.search(r"[(,]\s*(%s)\s*=(?!=)" % "|".join(keyword.kwlist), tokens):
            return "assignment-targets"
        if not plain_comprehension_targets(tokens):
            return "assignment-targets"
        if re.search(r"(^|[,(]|:=)\s*\*(?!\*)", tokens):
            return "starred-placement"
        if "starred" in error:
            return "starred-placement"
        if "assign" in error or "named expression" in error:
            return "assignment-targets"
        if "Generator expression must be parenthesized" in error:
            return "generator-argument-not-alone"
        if "argument unpacking" in error or "keyword argument repeated" in error:
            return "argument-order"
        if "bare *" in error or "lambda" in error:
            return "lambda-parameter-forms"
        if "bytes" in error or "unicode" in error or "escape" in error or "f-string" in error:
            return "string-contents"
    if ":=" in text:
        return "walrus-placement"
    if "*" in text and text.lstrip().startswith("*"):
        return "starred-placement"
    if "lambda" in text:
        return "lambda-parameter-forms"
    if "await" in text or (error is None and "yield" in text):
        return "await-and-yield"
    if "_e" in text or "_E" in text:
        return "underscore-beside-exponent"
    if "é" in text:
        return "identifier-characters"
    return None


def shape(node):
    if isinstance(node, ast.Expression):
        return shape(node.body)
    if isinstance(node, ast.BinOp):
        op = {ast.Add: "+", ast.Sub: "-", ast.Mult: "*", ast.Div: "/", ast.Pow: "**"}.get(type(node.op))
        return "(%s %s %s)" % (op, shape(node.left), shape(node.right)) if op else "?"
    if isinstance(node, ast.UnaryOp):
        op = {ast.UAdd: "u+", ast.USub: "u-"}.get(type(node.op))
        return "(%s %s)" % (op, shape(node.operand)) if op else "?"
    if isinstance(node, ast.Call):
        if any(isinstance(a, ast.GeneratorExp) for a in node.args):
            return "*"
        if (not isinstance(node.func, ast.Name) or any(isinstance(a, ast.Starred) for a in node.args)
                or any(k.arg is None for k in node.keywords)):
            return "?"
        return "(call %s%s)" % (node.func.id, "".join(" " + shape(a) for a in node.args))
    if isinstance(node, ast.Name):
        return "name:" + node.id
    if isinstance(node, ast.JoinedStr):
        return "const"
    if isinstance(node, ast.Constant):
        if type(node.value) is int:
            return "int:%d" % node.value
        if type(node.value) is float:
            import struct
            return "float:" + struct.pack(">d", node.value).hex()
        return "const"
    return "?"


def verdict(text):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            tree = ast.parse(text, mode="eval")
        except SyntaxError as e:
            return None, str(e.msg)
        except ValueError as e:  # null bytes
            return None, str(e)
    if any(issubclass(w.category, SyntaxWarning) for w in caught):
        return "number-token-extent", None
    return tree, None


def random_text(rng):
    if rng.random() < 0.5:
        return "".join(rng.choice(PIECES) for _ in range(rng.randint(1, 12)))
    text = rng.choice(SEEDS)
    for _ in range(rng.randint(0, 3)):
        at = rng.randint(0, len(text))
        kind = rng.random()
        if kind < 0.5:
            text = text[:at] + rng.choice(PIECES) + text[at:]
        elif kind < 0.8:
            text = text[:at] + text[at + 1:]
        else:
            text = text[:at] + rng.choice(SEEDS) + text[at:]
    return text


# Texts that earlier samples found a departure's recogniser had to see,
# and spellings of them across comments, line continuations, other keywords
# and prefixes: every check sample starts with them, so a recogniser that
# stops seeing them fails the check.
FOUND_TEXTS = [
    "f(x,is \\\n=1)", "f(x, in\\\n=1)", "f(x for True in y if x)", "f(x, not # c\n=1)", "f(x for None in y)",
    "rb'a'fu'a' 'b''d'(x)(y)", "rb'c'ru'd'b'a'", "Uu'a' 'b'",
    "f(x for \\\n*x in y if \\\nx)", "f(x for # c\n*x in y)", "f(x for a, # c\n b in y)",
]


def text_row(text, skips):
    """The row of a text, or None when it falls under a departure (counted in
    skips)."""
    tree, error = verdict(text)
    name = tree if isinstance(tree, str) else departure(text, error)
    if name:
        skips(name)
        return None
    return "%s\t%s\t%s" % (text.encode("utf-8").hex(), "fail" if tree is None else "ok",
                           "-" if tree is None else shape(tree))


def check_rows(count, rng, skips):
    for text in FOUND_TEXTS:
        yield text_row(text, skips)
    made = 0
    while made < count:
        text = random_text(rng)
        if "\r" in text or "\0" in text:
            continue
        row = text_row(text, skips)
        if row is not None:
            made += 1
            yield row


def number_text(rng):
    """A decimal literal (digits with underscores, a fraction, an exponent,
    an imaginary suffix, leading zeros), then up to two small mutations."""
    def digits():
        run = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 18)))
        if rng.random() < 0.2:
            at = rng.randint(0, len(run))
            run = run[:at] + "_" + run[at:]
        return run

    text = rng.choice(("", "0", "00", "0" + digits())) + digits() if rng.random() < 0.3 else digits()
    if rng.random() < 0.5:
        text += "." + (digits() if rng.random() < 0.8 else "")
        if rng.random() < 0.1:
            text = text[text.index("."):]
    if rng.random() < 0.4:
        text += rng.choice("eE") + rng.choice(("", "+", "-")) + digits()[:3]
    if rng.random() < 0.2:
        text += rng.choice("jJ")
    for _ in range(rng.randint(0, 2)):
        at = rng.randint(0, len(text))
        if rng.random() < 0.5:
            text = text[:at] + rng.choice(("_", ".", "e", "0", "j", "__", "e-")) + text[at:]
        else:
            text = text[:at] + text[at + 1:]
    return text if text and text[0] in "0123456789." else "1" + text


def number_rows(count, rng, skips):
    made = 0
    while made < count:
        row = text_row(number_text(rng), skips)
        if row is not None:
            made += 1
            yield row


SAMPLE_SIZES = {"default": 50_000, "small": 5_000}


class Skips:
    def __init__(self):
        self.counts = {}

    def __call__(self, reason):
        self.counts[reason] = self.counts.get(reason, 0) + 1


def main(argv):
    if len(argv) == 2 and argv[1] == "--departures":
        for name, reason in DEPARTURES.items():
            print("%-30s %s" % (name, reason))
        return 0
    if len(argv) != 2 or argv[1] not in ("check", "numbers"):
        print(__doc__, file=sys.stderr)
        return 2
    mode = argv[1]
    seed = oracle_sample.seed()
    skips = Skips()
    size = SAMPLE_SIZES[oracle_sample.size_class()]
    rows = check_rows if mode == "check" else number_rows
    oracle_sample.write_sample(seed, mode, rows(size, oracle_sample.rng_for(seed, mode), skips))
    for reason, n in sorted(skips.counts.items()):
        print("expr_syntax.py: %s: left out %d texts: %s" % (mode, n, reason), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
