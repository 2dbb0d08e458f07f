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
and counted by name on stderr. The recognisers decide from CPython's own
reading: the tree of an accepted text, and the tokens (as the tokenize
module splits them) and the SyntaxError of a refused one; the layout
recognisers read the lines around the first and last token and the line
CPython's indentation error names. A refused text whose brackets do not
pair up, or with a string that runs to its end, is judged whatever it
spells, as both readings refuse it. The texts of FOUND_TEXTS (departures)
and PLAIN_TEXTS (under none) start every check sample. There is no golden
table, as CPython's grammar for these forms is stable across 3.x releases.
"""

import ast
import collections
import functools
import io
import keyword
import os
import re
import sys
import tokenize
import unicodedata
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
                           "wants a line after them. After the expression's line only blank and comment "
                           "lines are accepted; CPython joins a continued line to the next",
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




class Reading:
    """A text as CPython reads it: its tree (None for a refused text) and
    SyntaxError, and its tokens as the tokenize module splits them (layout
    left out, up to where the tokenizer stops), with the brackets matched,
    the calls' parentheses and the lambdas' parameters marked."""

    LAYOUT = (tokenize.COMMENT, tokenize.NL, tokenize.NEWLINE, tokenize.INDENT, tokenize.DEDENT,
              tokenize.ENDMARKER)

    def __init__(self, text, tree=None, error=None, error_line=None):
        self.text, self.tree, self.error, self.error_line = text, tree, error, error_line
        # open_string: whether a string runs to the end of the text.
        self.tokens, self.open_string = [], False
        try:
            for token in tokenize.generate_tokens(io.StringIO(text).readline):
                if token.type not in self.LAYOUT and not (token.type == tokenize.ERRORTOKEN and token.string.isspace()):
                    self.tokens.append(token)
                    self.open_string |= token.type == tokenize.ERRORTOKEN and token.string in ("'", '"')
        except tokenize.TokenError as e:
            self.open_string |= e.args[0] == "EOF in multi-line string"
        except SyntaxError:
            pass
        # ops and names: each token's text where it is an operator (or a
        # character the tokenize module does not know) or a name, else None;
        # present: the texts of all of them, for a recogniser to look up
        # first whether its tokens occur at all.
        self.ops = [t.string if t.type in (tokenize.OP, tokenize.ERRORTOKEN) else None for t in self.tokens]
        self.names = [t.string if t.type == tokenize.NAME else None for t in self.tokens]
        self.present = set(self.ops) | set(self.names)
        # match: the index of the other bracket of a pair; group: the index
        # of the innermost open bracket around a token (None at the top).
        # balanced: whether every bracket has its pair.
        self.match, self.group, open_brackets = {}, [], []
        self.balanced = True
        for i, op in enumerate(self.ops):
            if op in (")", "]", "}"):
                if not open_brackets:
                    self.balanced = False
                else:
                    self.match[i] = open_brackets[-1]
                    self.match[open_brackets.pop()] = i
            self.group.append(open_brackets[-1] if open_brackets else None)
            if op in ("(", "[", "{"):
                open_brackets.append(i)
        self.balanced = self.balanced and not open_brackets
        self.lambda_parameters = set()
        if "lambda" in self.present:
            for i, name in enumerate(self.names):
                if name == "lambda":
                    colon = next((j for j in range(i + 1, len(self.tokens))
                                  if self.ops[j] == ":" and self.group[j] == self.group[i]), len(self.tokens))
                    self.lambda_parameters.update(range(i + 1, colon))

    def op(self, i):
        """The operator that token i is (None where i, or None: the top,
        names no operator)."""
        return self.ops[i] if i is not None and 0 <= i < len(self.ops) else None

    def is_name(self, i, *names):
        name = self.names[i] if i is not None and 0 <= i < len(self.names) else None
        return name is not None and (not names or name in names)

    def is_call(self, i):
        """Whether token i opens the parentheses of a call: a "(" after
        anything a primary ends with."""
        if self.op(i) != "(" or i == 0:
            return False
        before = self.tokens[i - 1]
        if before.type == tokenize.NAME:
            return not keyword.iskeyword(before.string) or before.string in ("True", "False", "None")
        return before.type in (tokenize.NUMBER, tokenize.STRING) or before.string in (")", "]", "}", "...")

    @functools.cached_property
    def calls(self):
        """The indices of the "(" of every call."""
        return [i for i, op in enumerate(self.ops) if op == "(" and self.is_call(i)]

    def element_start(self, i):
        """Whether token i starts an element at the top or of a
        parenthesised group that is no call (where our parser takes a
        starred element): the start of the text, after such a "(" or a ","
        in one."""
        if i in self.lambda_parameters:
            return False
        group = self.group[i]
        if group is not None and (self.op(group) != "(" or self.is_call(group)):
            return False
        return i == 0 or self.op(i - 1) == "," or i - 1 == group

    @functools.cached_property
    def lines(self):
        return self.text.split("\n")

    @functools.cached_property
    def line_offsets(self):
        """The index in the text where each line starts."""
        offsets = [0]
        for line in self.lines:
            offsets.append(offsets[-1] + len(line) + 1)
        return offsets

    def source(self, start, end):
        """The text between two token positions (line, column)."""
        return self.text[self.line_offsets[start[0] - 1] + start[1]:self.line_offsets[end[0] - 1] + end[1]]

    @functools.cached_property
    def members(self):
        """The indices of the tokens directly in each group (None: the
        top)."""
        members = collections.defaultdict(list)
        for i, group in enumerate(self.group):
            members[group].append(i)
        return members

    # ---------------------------------------------------------- the tree

    def char_position(self, line, byte_col):
        return line, len(self.lines[line - 1].encode("utf-8")[:byte_col].decode("utf-8", "replace"))

    def span(self, node):
        """The indices of the first and the last token of a node."""
        first = self.starts.get(self.char_position(node.lineno, node.col_offset))
        last = self.ends.get(self.char_position(node.end_lineno, node.end_col_offset))
        return first, last

    def wrapped(self, node):
        """Whether the node stands in parentheses of its own: inside its
        span (a tuple, a generator) or right around it, not a call's."""
        first, last = self.span(node)
        if first is None or last is None:
            return False
        if self.op(first) == "(" and self.match.get(first) == last:
            return True
        return self.op(first - 1) == "(" and not self.is_call(first - 1) and self.match.get(first - 1) == last + 1

    @functools.cached_property
    def starts(self):
        return {t.start: i for i, t in enumerate(self.tokens)}

    @functools.cached_property
    def ends(self):
        return {t.end: i for i, t in enumerate(self.tokens)}

    @functools.cached_property
    def node_kinds(self):
        kinds = collections.defaultdict(list)
        for node in ast.walk(self.tree) if self.tree else ():
            kinds[type(node)].append(node)
        return kinds

    def nodes(self, *kinds):
        """The tree's nodes of the kinds (none for a refused text)."""
        return [node for kind in kinds for node in self.node_kinds[kind]]


def leading_blank_or_line(reading):
    """A line break before the first token (we end the expression there,
    CPython skips blank and comment lines), or an indent that CPython refuses
    where we skip white space: on the line of the first token, or on a line
    after the last token when every line after it is blank or a comment."""
    tokens = reading.tokens
    if not tokens:
        return False
    head = reading.source((1, 0), tokens[0].start)
    if "\n" in re.sub(r"#[^\n]*", "", head).replace("\\\n", ""):
        return True
    if reading.error != "unexpected indent":
        return False
    last = tokens[-1].end[0]
    rest = reading.lines[last:]
    return reading.error_line <= tokens[0].start[0] or (
        reading.error_line > last and all(line.strip(" \t\f")[:1] in ("", "#") for line in rest))


def continuation_at_end(reading):
    """A backslash and line break that end the text (we take them, CPython
    wants a line after them), or a line continuation on a line after the
    expression's (CPython joins it to the next line, which may be blank or a
    comment; we want only blank and comment lines there)."""
    if reading.error == "unexpected EOF while parsing" and reading.text.endswith("\\\n"):
        return True
    if reading.tree is None:
        return False
    line, column = reading.tokens[-1].end
    lines = reading.lines[line - 1:]
    lines = [re.sub("#.*", "", text) for text in [lines[0][column:]] + lines[1:]]
    while lines and lines[0].endswith("\\"):
        lines.pop(0)
    return any(text.endswith("\\") for text in lines[1:])


def string_prefix(reading):
    """A name of two prefix letters that CPython does not take as a prefix,
    right before a string (uu'a', bU"b")."""
    tokens = reading.tokens
    return any(a.type == tokenize.NAME and len(a.string) == 2 and set(a.string) <= set("bBfFrRuU")
               and b.type == tokenize.STRING and a.end == b.start for a, b in zip(tokens, tokens[1:]))


def number_followed(reading):
    """The pairs of a number and the name, number or point right after it,
    which our number token takes in."""
    tokens = reading.tokens
    return [(a.string, b.string) for a, b in zip(tokens, tokens[1:]) if a.type == tokenize.NUMBER and a.end == b.start
            and (b.type in (tokenize.NAME, tokenize.NUMBER) or b.string.startswith("."))]


def identifier_characters(reading):
    """A name with a character outside the letters and digits that both
    readings take alike: not a letter, one that NFKC changes, or one CPython
    does not take in a name."""
    if reading.text.isascii():
        return False
    for token in reading.tokens:
        if token.type in (tokenize.NAME, tokenize.ERRORTOKEN):
            for c in token.string:
                if ord(c) >= 0x80 and (unicodedata.category(c) not in ("Lu", "Ll", "Lt", "Lm", "Lo")
                                       or unicodedata.normalize("NFKC", c) != c or not c.isidentifier()):
                    return True
    return False


def starred_placement(reading):
    """A starred element where our parser takes one and CPython does not:
    at the top, or in parentheses that are no call and make no tuple (no
    comma among their elements, or a generator)."""
    if "*" not in reading.present:
        return False
    for i, op in enumerate(reading.ops):
        if op == "*" and reading.element_start(i):
            group = reading.group[i]
            if group is None:
                return True
            inside = reading.members[group]
            if all(reading.ops[j] != "," for j in inside) or any(reading.names[j] == "for" for j in inside):
                return True
    return False


def walrus_placement(reading):
    """A := that CPython refuses and we take: at the top, or with a target
    other than a name alone after "(" or ","; or one CPython takes and we do
    not: a call's argument, or the element of a call's bare generator."""
    if ":=" not in reading.present:
        return False
    for i, op in enumerate(reading.ops):
        if op == ":=" and (reading.group[i] is None or not (
                reading.is_name(i - 1) and not keyword.iskeyword(reading.names[i - 1])
                and reading.op(i - 2) in ("(", ","))):
            return True
    for call in reading.nodes(ast.Call):
        elements = list(call.args)
        elements += [a.elt for a in call.args if isinstance(a, ast.GeneratorExp)
                     and (a.end_lineno, a.end_col_offset) == (call.end_lineno, call.end_col_offset)]
        if any(isinstance(e, ast.NamedExpr) and not reading.wrapped(e) for e in elements):
            return True
    return False


def comprehension_targets(reading):
    """A comprehension whose target is starred, or a tuple without its own
    parentheses: CPython takes it, our target is one or-expression."""
    return "for" in reading.present and any(
        isinstance(c.target, ast.Starred) or isinstance(c.target, ast.Tuple) and not reading.wrapped(c.target)
        for c in reading.nodes(ast.comprehension))


def keyword_argument(reading):
    """A keyword (True, in, ...) as the name of a call's keyword argument."""
    if "=" not in reading.present:
        return False
    for i, op in enumerate(reading.ops):
        if (op == "=" and reading.is_name(i - 1) and keyword.iskeyword(reading.names[i - 1])
                and reading.op(i - 2) in ("(", ",") and reading.is_call(reading.group[i])):
            return True
    return False


def or_expression(text, parenthesised):
    """Whether CPython reads the text as one or-expression (what our parser
    takes as a comprehension's target): no comparison, not, and, or, if,
    lambda, :=, await, yield or tuple outside parentheses. `parenthesised`:
    whether the text is one pair of parentheses and what they hold."""
    try:
        body = ast.parse("(%s\n)" % text, mode="eval").body
    except SyntaxError:
        return False
    if any(isinstance(n, (ast.Await, ast.Yield, ast.YieldFrom)) for n in ast.walk(body)):
        return False
    if parenthesised:
        return True
    return not isinstance(body, (ast.Compare, ast.BoolOp, ast.IfExp, ast.Lambda, ast.NamedExpr, ast.Tuple)) and not (
        isinstance(body, ast.UnaryOp) and isinstance(body.op, ast.Not))


def unassignable_target(reading):
    """A comprehension's target (in parentheses, where our parser reads one)
    that is an or-expression and that CPython cannot assign to: for 1 in y,
    for True in y, for f(x) in y."""
    if "for" not in reading.present:
        return False
    for i, name in enumerate(reading.names):
        if name == "for" and reading.op(reading.group[i]) == "(":
            end = next((j for j in range(i + 1, len(reading.tokens))
                        if reading.names[j] == "in" and reading.group[j] == reading.group[i]), None)
            if end is None or end == i + 1:
                continue
            target = reading.source(reading.tokens[i].end, reading.tokens[end].start)
            if not or_expression(target, reading.op(i + 1) == "(" and reading.match.get(i + 1) == end - 1):
                continue
            try:
                ast.parse("(0 for %s\n in ())" % target, mode="eval")
            except SyntaxError:
                return True
    return False


def lambda_parameters(reading):
    """Lambda parameters that CPython refuses and we take (names and * ** , /
    = in any order: lambda *: x, lambda x y: x), or that CPython takes and we
    do not (a default other than a name alone: lambda x=1: x)."""
    if "lambda" not in reading.present:
        return False
    for i, name in enumerate(reading.names):
        if name == "lambda":
            parameters = []
            for j in range(i + 1, len(reading.tokens)):
                if reading.ops[j] == ":":
                    break
                if not (reading.names[j] and not keyword.iskeyword(reading.names[j])
                        or reading.ops[j] in ("*", "**", ",", "/", "=")):
                    parameters = None
                    break
                parameters.append(reading.tokens[j].string)
            else:
                parameters = None
            if parameters is not None:
                try:
                    ast.parse("lambda %s: 0" % " ".join(parameters), mode="eval")
                except SyntaxError:
                    return True
    for node in reading.nodes(ast.Lambda):
        for default in node.args.defaults + [d for d in node.args.kw_defaults if d is not None]:
            first, last = reading.span(default)
            if not (isinstance(default, ast.Name) and first is not None and reading.op(first - 1) == "="
                    and reading.op(last + 1) in (",", ":")):
                return True
    return False


def generator_argument(reading):
    """A call's bare generator (one CPython reads as a generator in
    parentheses) beside another argument or a comma, where CPython reports
    another error first."""
    if "for" not in reading.present or "," not in reading.present:
        return False
    for call in reading.calls:
        inside = [j for j in reading.members[call] if j not in reading.lambda_parameters]
        commas = [j for j in inside if reading.ops[j] == ","]
        ends = [call] + commas + [reading.match[call]] if commas else []
        for start, end in zip(ends, ends[1:]):
            if any(reading.names[j] == "for" for j in inside if start < j < end):
                argument = reading.source(reading.tokens[start].end, reading.tokens[end].start)
                try:
                    if isinstance(ast.parse("(%s\n)" % argument, mode="eval").body, ast.GeneratorExp):
                        return True
                except SyntaxError:
                    pass
    return False


def argument_order(reading):
    """A call's *iterable after its **mapping."""
    if "**" not in reading.present or "*" not in reading.present:
        return False
    for call in reading.calls:
        stars = [reading.ops[j] for j in reading.members[call]
                 if reading.ops[j] in ("*", "**") and reading.ops[j - 1] in ("(", ",")]
        if "**" in stars and "*" in stars[stars.index("**"):]:
            return True
    return False


def departure(reading):
    """The departure a text falls under, or None: an accepted text is judged
    from CPython's tree and tokens, a refused one from its tokens and
    message. A refused text whose brackets do not pair up, or with a string
    that runs to its end, is judged whatever it spells: we refuse it too, as
    we pair brackets and end strings the same way."""
    error, tokens = reading.error, reading.tokens
    if error is not None and (not reading.balanced or reading.open_string):
        return None
    if leading_blank_or_line(reading):
        return "leading-blank-or-line"
    if continuation_at_end(reading):
        return "continuation-at-end"
    numbers = [t.string for t in tokens if t.type == tokenize.NUMBER]
    following = number_followed(reading) if numbers else []
    if any(re.search(r"_[eE]|[eE]_", a + b) for a, b in following):
        return "underscore-beside-exponent"
    if following or any(re.match(r"0[xXoObB]", number) for number in numbers):
        return "number-token-extent"
    if any(re.fullmatch(r"0[\d_]*[1-9][\d_]*[jJ]", number) for number in numbers):
        return "leading-zeros-imaginary"
    if reading.present & {"[", "]", "{", "}"}:
        return "brackets"
    if identifier_characters(reading):
        return "identifier-characters"
    if error is not None and (string_prefix(reading) or re.search(r"bytes|unicode|escape|f-string", error)):
        return "string-contents"
    if comprehension_targets(reading):
        return "comprehension-targets"
    if error is not None and (keyword_argument(reading) or unassignable_target(reading)):
        return "assignment-targets"
    if walrus_placement(reading):
        return "walrus-placement"
    if error is not None and starred_placement(reading):
        return "starred-placement"
    if error is not None and ("Generator expression must be parenthesized" in error or generator_argument(reading)):
        return "generator-argument-not-alone"
    if error is not None and argument_order(reading):
        return "argument-order"
    if lambda_parameters(reading):
        return "lambda-parameter-forms"
    if reading.present & {"await", "yield"} and reading.nodes(ast.Await, ast.Yield, ast.YieldFrom):
        return "await-and-yield"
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
    """CPython's reading of the text, or the name of the departure it reads
    with a warning (1if: a number with a keyword right after it)."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            tree = ast.parse(text, mode="eval")
        except SyntaxError as e:
            return Reading(text, None, str(e.msg), e.lineno)
        except ValueError as e:  # null bytes
            return Reading(text, None, str(e))
    if any(issubclass(w.category, SyntaxWarning) for w in caught):
        return "number-token-extent"
    return Reading(text, tree)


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
# and spellings of every departure across brackets, nesting, comments, line
# continuations, other keywords and prefixes: each is a text where our
# reading differs from CPython's, and every check sample starts with them,
# so a recogniser that stops seeing one fails the check.
FOUND_TEXTS = [
    "f(x,is \\\n=1)", "f(x, in\\\n=1)", "f(x for True in y if x)", "f(x, not # c\n=1)", "f(x for None in y)",
    "rb'a'fu'a' 'b''d'(x)(y)", "rb'c'ru'd'b'a'", "Uu'a' 'b'",
    "f(x for \\\n*x in y if \\\nx)", "f(x for # c\n*x in y)", "f(x for a, # c\n b in y)",
    "f(x for x ,()in y if x1e5)", "f(x for (a), b in y)", "f(g(x for a, (b, c) in y))", "f(x for a in b for c, in d)",
    "f(x := 1)", "f(x := 1 for y in z)", "(x.y := 1)", "(True := 1)", "(*x)", "(# c\n*x for x in y)",
    "lambda x=(y): x", "lambda *: x", "lambda x y: x", "(yield)", "f(await \\\nx)", "f(x for (x + 1) in y)",
    "f(x for a.b() in y)", 'bU"a"', "1.5.j", "0O7", "# c\\\nx", "\\\n x", "x\n  # c\n  ", "x\\\n \\\n",
    "f(x for x in y, # c\n)", "f(**a, \\\n*b)", "x\u00b2", "f([x])", "1.5_E3", "-0_7J",
    "\"b\"\n\\\n# c1e+", "x # c\\\n  \\\n# d",
]

# Texts under no departure that a recogniser once left out (a := or a * in
# its place, a keyword in a comment or a string, a tuple target in its own
# parentheses, a continuation before a comment): every check sample judges
# them, and the generator stops if a recogniser leaves one out.
PLAIN_TEXTS = [
    "(x := 1)", "f((x := 1))", "(x, y := 1)", "(*x, y)", "f(*x)", "lambda x=y: x", "x # await", "'await' + x",
    "f(x for (a, b) in y)", "f(x for ((a, b)) in y)", "\u00e9", "\\\nx", "x\\\n# c", "x\\\n  ", "x\n  \n",
    "'007j'", "x # 0x1f", "'1_e5'", "1e007j", "00.5j", "f(lambda a, b: a for a in c)", "x # lambda :=",
    "x\\\n\\\n# c",
]


def text_row(text, skips):
    """The row of a text, or None when it falls under a departure (counted in
    skips)."""
    reading = verdict(text)
    name = reading if isinstance(reading, str) else departure(reading)
    if name:
        skips(name)
        return None
    return "%s\t%s\t%s" % (text.encode("utf-8").hex(), "fail" if reading.tree is None else "ok",
                           "-" if reading.tree is None else shape(reading.tree))


def check_rows(count, rng, skips):
    for text in FOUND_TEXTS:
        yield text_row(text, skips)
    for text in PLAIN_TEXTS:
        row = text_row(text, skips)
        if row is None:
            sys.exit("expr_syntax.py: a recogniser left out %r, which falls under no departure" % text)
        yield row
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
