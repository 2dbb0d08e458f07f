#!/usr/bin/env python3
"""SymPy and mpmath as the oracles for the symbolic core.

    symbolic.py --golden DIR      writes the golden tables into DIR
                                  (tests/oracles/golden/symbolic); needs SymPy
    symbolic.py --departures      lists the departures from SymPy by name
    symbolic.py eval              a random sample on stdout; needs mpmath only

Expressions are written in the prefix notation of engine/tests/expr_prefix.hpp:
atoms 3 -2 1/2 pi E zoo nan x, and (add ...) (mul ...) (pow a b) (div a b)
(neg a) (sqrt a) (sin a) ... (Abs a). SymPy builds the same expression with
its own automatic simplification (Add, Mul, Pow, sqrt and the functions on
symbols without assumptions); mpmath evaluates the notation directly.

Tables, read by engine/tests/symbolic_oracle_test.cpp:

    sympy.txt        <prefix> = <text>       SymPy's str, which the printer
                                             must give exactly
    departures.txt   <name> <prefix> = <text> | <SymPy's text>
                                             the text of our own rules where
                                             they deliberately differ from
                                             SymPy (SymPy's beside it, for the
                                             reader)
    eval.txt         <prefix> = <value>      mpmath's value at 40 digits; the
                                             double evaluation must agree to
                                             a relative 1e-14

The rows are chosen: the edge cases of the canonical form, the printer's
layouts, and the six trigonometric functions at k*pi/n (n = 1, 2, 3, 4, 6
agree with SymPy; n = 5, 8, 12 depart). SymPy's texts change between
versions, so these tables are generated once (here with SymPy 1.14 and
mpmath 1.3) and reviewed; the test suite never runs SymPy. The generator
stops when a departure row agrees with the SymPy at hand or a departure has
no row; a row meant to agree that does not fails in engine_tests, to be
reviewed and either mended or named as a departure.

The random sample (mode eval) draws expression trees over x, y and z with
values, and writes rows

    <prefix> ; <the same with the arguments of each list permuted> ;
        x:<16 hex> y:<16 hex> z:<16 hex> = <value> <tolerance>

which oracle_symbolic_check reads: both notations must build the identical
canonical expression, and its double value must lie within the tolerance of
mpmath's value. Rows with a value or intermediate that is not real, not
finite, beyond 1e30 or nonzero within 1e-30 of 0, and ill-conditioned rows
(the value moves by more than 1e-8 relative when the values of the symbols,
pi and E move by 1e-12), are left out and counted on stderr. The tolerance
is 1e-9 of max(|value|, 1), widened where the rounding of a double
evaluation of that expression at that point can reach further (a
trigonometric function of a huge argument, asin or acos near +-1: see
rounding_bound); a row that doubles cannot answer to 4 digits, or whose
rounding may cross the edge of a function's domain or meets a pole, is left
out and counted too. The rows of FOUND_ROWS start every sample. These checks
hold for any mpmath version.
"""

import functools
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle_sample  # noqa: E402

FUNCTIONS = ("sin", "cos", "tan", "sec", "csc", "cot", "asin", "acos", "atan",
             "sinh", "cosh", "tanh", "exp", "log", "Abs")

# The departures: where the rules of the symbolic core deliberately give
# another canonical form or text than SymPy. Each row of DEPARTURE_ROWS names
# one of these.
DEPARTURES = {
    "sum-display-order": "a sum shows its terms by total degree, constant last: -x + 1 where SymPy "
                         "writes 1 - x, and terms of one degree in stored (key) order",
    "product-of-root-factors-unmerged": "a power of a product contributes its factors unmerged with "
                                        "equal bases already present: x*x*y for x*sqrt(x*y)**2",
    "rational-root-factors": "a rational's root keeps numerator and denominator roots apart: "
                             "sqrt(3)/sqrt(2) where SymPy rationalises to sqrt(6)/2",
    "root-of-even-power-is-abs": "sqrt(x**2) is Abs(x) and Abs(x)**2 is x**2 for any symbol; SymPy's "
                                 "symbols are complex and keep sqrt(x**2) and Abs(x)**2",
    "no-imaginary-unit": "a negative base with a fractional exponent stays a power: (-8)**(1/3) where "
                         "SymPy writes 2*(-1)**(1/3)",
    "exact-values-at-sixths-and-quarters": "sin, cos and tan have exact values only at multiples of "
                                           "pi/6 and pi/4; SymPy also knows pi/5, pi/8, pi/12 ...",
    "roots-of-different-bases-apart": "roots of different bases stay apart: sqrt(2)*sqrt(3) where SymPy "
                                      "writes sqrt(6)",
    "root-of-constant-power-stays": "sqrt(pi**2) stays a power of a power (the root of an even power "
                                    "becomes Abs only for a base with a symbol); SymPy gives pi",
    "exponent-in-parentheses": "an exponent that is not a number, pi, E or a symbol is written in "
                               "parentheses: x**(sin(y)), x**(zoo)",
    "symmetry-of-odd-functions": "an odd function of an argument that looks negative is negated, "
                                 "with the key order choosing between e and -e",
    "nan-factor": "x**zoo * x**zoo keeps nan as a factor",
    "zoo-absorbs": "zoo in a sum or product (without 0) is the whole result: x + zoo and x/0 are zoo",
    "zoo-to-symbolic-power": "zoo to a power that is not a number is nan",
    "abs-of-zoo": "Abs(zoo) is zoo; SymPy gives oo, which this core does not have",
    "equal-bases-merge-any-exponent": "equal bases merge whatever their exponents: x**y*x is x**(y + 1) "
                                      "and exp(x)*exp(y) is exp(x + y)",
    "product-factor-order": "the factors of a product are shown in stored (key) order: y*x**2",
    "abs-of-constant": "Abs of a positive constant such as pi stays Abs(pi); SymPy evaluates it",
    "exp-and-log": "exp(log(x)) and log(exp(x)) are x for any symbol; SymPy keeps log(exp(x))",
    "inverse-at-other-points": "asin, acos and atan have exact values only at 0, 1 and -1",
}

# Rows that must agree with SymPy's str.
AGREE_ROWS = [
    "0", "-12", "1/2", "-3/4", "pi", "E", "zoo", "nan", "x", "x_1", "(pow 10 40)", "(div 1 (pow 10 40))",
    "(mul -7/3 (pow 2 70))", "(add x 1)", "(add x -1)", "(add x (mul 2 y))", "(add (pow x 2) (mul 2 x) 1)",
    "(add (sin x) 1)", "(add (pow x 3) (pow x 2) x 1)", "(add (mul 2 x) (mul 3 x))", "(add x (neg x))",
    "(add 1 x -1)", "(add (add x 1) -1)", "(add zoo zoo)", "(add nan zoo)", "(mul)", "(add)", "(mul 0 zoo)",
    "(mul zoo zoo)", "(mul 0 x)", "(mul 2 (add x 1))", "(mul -1 (add x 1))", "(mul 2 x (add y 1))",
    "(mul x x)", "(mul (pow x 2) (pow x 3))", "(mul x (div 1 x))", "(mul 2 3)", "(mul (add x 1) (add x 1))",
    "(mul (sqrt 2) (sqrt 2))", "(mul E E)", "(div 0 0)", "(neg (add x y))", "(mul 2 x)", "(neg x)",
    "(mul x y)", "(div x 2)", "(div (neg x) 2)", "(mul 2/3 x)", "(div 1 x)", "(div -1 x)",
    "(div 2 (pow x 2))", "(div x (mul y z))", "(mul y (add x 1))", "(div 2 (add x 1))", "(div 3 (mul 2 x))",
    "(div 2 (sqrt x))", "(div 1 (mul 2 x))", "(sqrt (add x 1))", "(sqrt 2)", "(div 1 (add x 1))",
    "(pow (add x 1) 3)", "(pow x -2)", "(pow x 1/3)", "(pow x -3/2)", "(pow x -1/2)", "(pow 2 x)",
    "(pow x y)", "(pow x (add y 1))", "(pow x (mul 2 y))", "(pow x pi)", "(pow 2/3 x)", "(pow (mul x y) 1/2)",
    "(pow 0 0)", "(pow zoo 0)", "(pow 1 x)", "(pow x 1)", "(pow E x)", "(pow E 1)", "(pow zoo 2)",
    "(pow zoo -1)", "(pow 0 2)", "(pow 0 -1)", "(pow 0 1/2)", "(pow 0 -1/2)", "(pow 0 x)", "(pow 2 -2)",
    "(pow 2/3 -2)", "(pow 8 1/3)", "(pow 2 1/2)", "(pow 18 1/2)", "(pow -2 3)", "(pow (pow x 1/2) 2)",
    "(pow (mul 2 x) 3)", "(pow (pow x 2) 3)", "(pow (mul x y) -1)", "(pow (exp x) 2)", "(pow (pow x 3) 1/2)",
    "(pow 8 1/2)", "(pow 4 -1/2)", "(pow 2 -1/2)", "(pow 8/27 2/3)", "(pow 12 3/2)", "(pow 2 7/3)",
    "(pow 72 5/2)", "(pow 1000 1/3)", "(pow 1/8 -2/3)", "(pow (pow 10 40) 1/2)", "(pow 2 (add x 1))",
    "(sin 0)", "(tan 0)", "(asin 0)", "(atan 0)", "(sinh 0)", "(tanh 0)", "(cos 0)", "(sec 0)", "(cosh 0)",
    "(exp 0)", "(csc 0)", "(cot 0)", "(acos 0)", "(acos -1)", "(acos 1)", "(asin 1)", "(asin -1)", "(atan 1)",
    "(atan -1)", "(log 1)", "(log 0)", "(log E)", "(exp 1)", "(exp (log x))", "(sin zoo)", "(log zoo)",
    "(exp zoo)", "(sin (neg x))", "(cos (neg x))", "(tan (neg x))", "(Abs (neg x))", "(Abs -3)",
    "(Abs (Abs x))", "(sinh (neg x))", "(cosh (neg x))", "(atan (neg x))", "(asin (neg x))", "(acos (neg x))",
    "(sin (add x 1))", "(Abs x)", "(exp (mul 2 x))", "(mul E x)", "(mul 2 (sin x) (cos x))",
    "(mul (sin x) (pow (cos x) -1))", "(add (sin x) (cos x) (tan y))", "(log (mul 2 x))",
    "(mul 1/2 (sqrt 2))", "(mul (pow x 2) (pow y -3))", "(div (add x 1) (add x -1))",
    "(div (mul 3 x) (mul 4 y))", "(add (div 1 2) (div x 3))", "(mul -1 (pow x -1) y)", "(pow (add x y) -2)",
    "(pow (sin x) 2)", "(pow (add x 1) 1/2)", "(pow 3 -1/2)", "(mul 2 (pow 3 -1/2))", "(add (pow x 1/2) 1)",
    "(add (mul x y) (mul x z))", "(add (div 1 x) (sqrt x) 3)", "(add pi x)", "(add (mul -2 x) (mul 3 y))",
    "(mul 2 (sqrt 2))", "(pow (pow x 2) 1/3)", "(sin (add 1 (neg x)))",
]

# (departure name, prefix, the text of our rules).
DEPARTURE_ROWS = [
    ("sum-display-order", "(add (mul 3 x) (mul 2 y))", "2*y + 3*x"),
    ("zoo-absorbs", "(add zoo x)", "zoo"),
    ("zoo-absorbs", "(mul zoo x)", "zoo"),
    ("zoo-absorbs", "(div x 0)", "zoo"),
    ("equal-bases-merge-any-exponent", "(mul (pow x y) x)", "x**(y + 1)"),
    ("equal-bases-merge-any-exponent", "(mul (exp x) (exp y))", "exp(x + y)"),
    ("equal-bases-merge-any-exponent", "(mul E (exp x))", "exp(x + 1)"),
    ("product-factor-order", "(mul y (pow x 2))", "y*x**2"),
    ("zoo-to-symbolic-power", "(pow zoo x)", "nan"),
    ("rational-root-factors", "(pow 1/2 1/2)", "1/sqrt(2)"),
    ("no-imaginary-unit", "(log -2)", "log(-2)"),
    ("abs-of-zoo", "(Abs zoo)", "zoo"),
    ("sum-display-order", "(add (pow x 2) (mul -2 x y) (pow y 2))", "-2*x*y + x**2 + y**2"),
    ("sum-display-order", "(add (sin x) (neg (cos x)))", "-cos(x) + sin(x)"),
    ("sum-display-order", "(add 1 (neg x))", "-x + 1"),
    ("sum-display-order", "(add (mul x y) (pow x 2) x)", "x*y + x**2 + x"),
    ("sum-display-order", "(add (sin x) x (pow x 2) pi)", "x**2 + x + pi + sin(x)"),
    ("product-of-root-factors-unmerged", "(mul x (sqrt (mul x y)) (sqrt (mul x y)))", "x*x*y"),
    ("rational-root-factors", "(pow 3/2 1/2)", "sqrt(3)/sqrt(2)"),
    ("rational-root-factors", "(pow 2/3 1/2)", "sqrt(2)/sqrt(3)"),
    ("root-of-even-power-is-abs", "(pow (pow x 2) 1/2)", "Abs(x)"),
    ("root-of-even-power-is-abs", "(pow (Abs x) 2)", "x**2"),
    ("root-of-even-power-is-abs", "(Abs (pow x 2))", "x**2"),
    ("no-imaginary-unit", "(pow -8 1/3)", "(-8)**(1/3)"),
    ("no-imaginary-unit", "(sqrt -2)", "sqrt(-2)"),
    ("roots-of-different-bases-apart", "(mul (sqrt 2) (sqrt 3))", "sqrt(2)*sqrt(3)"),
    ("root-of-constant-power-stays", "(pow (pow pi 2) 1/2)", "sqrt(pi**2)"),
    ("exponent-in-parentheses", "(pow x (sin y))", "x**(sin(y))"),
    ("exponent-in-parentheses", "(pow x zoo)", "x**(zoo)"),
    ("symmetry-of-odd-functions", "(sin (add (mul -2 x) (mul 3 y)))", "-sin(-3*y + 2*x)"),
    ("nan-factor", "(mul y (pow x zoo) (pow x zoo))", "y*nan"),
    ("abs-of-constant", "(Abs pi)", "Abs(pi)"),
    ("abs-of-constant", "(Abs (neg pi))", "Abs(pi)"),
    ("exp-and-log", "(log (exp x))", "x"),
    ("inverse-at-other-points", "(acos 1/2)", "acos(1/2)"),
    ("inverse-at-other-points", "(atan (sqrt 3))", "atan(sqrt(3))"),
]

# Multiples of pi for the exact values of the six trigonometric functions:
# every k*pi/n for these n agrees with SymPy, except where a departure
# below says otherwise.
PI_DENOMINATORS_EXACT = (1, 2, 3, 4, 6)
PI_DENOMINATORS_OTHER = (5, 8, 12)  # in lowest terms, from -1 to 1

# Rows for eval.txt: constants only.
EVAL_ROWS = [
    "1/3", "(add pi 1)", "E", "(sqrt 2)", "(pow pi 1/3)", "(Abs (neg pi))", "(mul 2 (cot (div pi 5)))",
    "(sin 1)", "(cos 1/2)", "(tan 3/2)", "(sec 2)", "(csc 1/3)", "(cot 5/4)", "(asin 1/3)",
    "(acos -2/3)", "(atan 7)", "(sinh 3/2)", "(cosh -2)", "(tanh 1/5)", "(exp 10)", "(log 7)",
    "(log (add E -2))", "(pow (add pi -3) (neg pi))", "(pow 2 (sqrt 2))", "(pow 3 100)",
    "(pow (neg pi) 3)", "(add (sqrt 2) (sqrt 3) (pow 5 1/3))", "(div (add pi E) (mul E pi))",
    "(pow (sin 1) (cos 1))", "(mul (pow 10 -300) 7)", "(pow 10 300)", "(exp (neg 700))",
    "(atan (div pi 2))", "(pow 7/5 -9/4)", "(Abs (sin 3))", "(mul pi pi pi)",
]


# ----------------------------------------------------------- prefix notation

def tokenize(text):
    return text.replace("(", " ( ").replace(")", " ) ").split()


def parse(text):
    tokens = tokenize(text)
    pos = 0

    def node():
        nonlocal pos
        token = tokens[pos]
        pos += 1
        if token != "(":
            return token
        head = tokens[pos]
        pos += 1
        args = []
        while tokens[pos] != ")":
            args.append(node())
        pos += 1
        return [head] + args

    tree = node()
    assert pos == len(tokens), text
    return tree


def write(tree):
    if isinstance(tree, str):
        return tree
    return "(" + " ".join([tree[0]] + [write(a) for a in tree[1:]]) + ")"


def is_number(atom):
    return atom[0].isdigit() or atom[0] == "-"


# ----------------------------------------------------------------- SymPy

def to_sympy(tree):
    import sympy

    if isinstance(tree, str):
        named = {"pi": sympy.pi, "E": sympy.E, "zoo": sympy.zoo, "nan": sympy.nan}
        if tree in named:
            return named[tree]
        if is_number(tree):
            return sympy.Rational(tree)
        return sympy.Symbol(tree)
    head, args = tree[0], [to_sympy(a) for a in tree[1:]]
    if head == "add":
        return sympy.Add(*args)
    if head == "mul":
        return sympy.Mul(*args)
    if head == "pow":
        return sympy.Pow(*args)
    if head == "div":
        return args[0] / args[1]
    if head == "neg":
        return -args[0]
    if head == "sqrt":
        return sympy.sqrt(args[0])
    return getattr(sympy, head)(args[0])


def sympy_text(prefix):
    return str(to_sympy(parse(prefix)))


def pi_rows():
    """(prefix, exact) for the six trigonometric functions at k*pi/n."""
    for name in ("sin", "cos", "tan", "sec", "csc", "cot"):
        for n in PI_DENOMINATORS_EXACT:
            for k in range(-2 * n - 1, 2 * n + 2):
                yield "(%s (mul %d/%d pi))" % (name, k, n), True
        for n in PI_DENOMINATORS_OTHER:
            for k in range(-n + 1, n):
                if math.gcd(k, n) == 1:
                    yield "(%s (mul %d/%d pi))" % (name, k, n), False


def our_text_without_exact_value(prefix):
    """The text of a trigonometric function left as a node at k*pi/n: the
    node itself, negated when the multiple is negative and the function odd."""
    import sympy

    tree = parse(prefix)
    name, m = tree[0], sympy.Rational(tree[1][1])
    odd = name in ("sin", "tan", "csc", "cot")
    inner = str(abs(m) * sympy.pi)
    if m < 0 and odd:
        return "-%s(%s)" % (name, inner)
    return "%s(%s)" % (name, inner)


def write_golden(directory):
    import mpmath
    import sympy

    os.makedirs(directory, exist_ok=True)
    agree, depart = [], []
    for prefix in AGREE_ROWS:
        agree.append("%s = %s" % (prefix, sympy_text(prefix)))
    for prefix, exact in pi_rows():
        text = sympy_text(prefix)
        if exact:
            agree.append("%s = %s" % (prefix, text))
        else:
            ours = our_text_without_exact_value(prefix)
            if ours != text:
                depart.append("%s %s = %s | %s" % ("exact-values-at-sixths-and-quarters", prefix, ours, text))
    not_departing = []
    for name, prefix, ours in DEPARTURE_ROWS:
        assert name in DEPARTURES, name
        text = sympy_text(prefix)
        if text == ours:
            not_departing.append("departure %s does not depart under SymPy %s: %s" % (
                name, sympy.__version__, prefix))
        depart.append("%s %s = %s | %s" % (name, prefix, ours, text))
    unused = set(DEPARTURES) - {row.split()[0] for row in depart}
    if not_departing or unused:
        raise SystemExit("\n".join(not_departing + ["departure %s has no row" % name for name in sorted(unused)]))
    header = "# generated by tests/oracles/symbolic.py with SymPy %s and mpmath %s\n" % (
        sympy.__version__, mpmath.__version__)
    with open(os.path.join(directory, "sympy.txt"), "w") as out:
        out.write(header + "\n".join(agree) + "\n")
    with open(os.path.join(directory, "departures.txt"), "w") as out:
        out.write(header + "\n".join(depart) + "\n")
    mpmath.mp.dps = 40
    with open(os.path.join(directory, "eval.txt"), "w") as out:
        out.write(header)
        for prefix in EVAL_ROWS:
            value = evaluate(parse(prefix), {}, check=lambda v: v)
            out.write("%s = %s\n" % (prefix, mpmath.nstr(value, 30, min_fixed=1, max_fixed=0)))


# ----------------------------------------------------------------- mpmath

class NotReal(ArithmeticError):
    pass


def checked_value(v):
    """v when it is real, finite, below 1e30 in size and 0 or above 1e-30;
    the double evaluation cannot follow an intermediate through the complex
    plane, through an infinity, or near a zero or pole that the canonical
    form resolves exactly (sin(pi) is 0 there and cot(pi) zoo, about 1e-50
    and 1e50 in mpmath)."""
    import mpmath

    if isinstance(v, mpmath.mpc):
        raise NotReal()
    if not mpmath.isfinite(v) or abs(v) > mpmath.mpf("1e30") or (v != 0 and abs(v) < mpmath.mpf("1e-30")):
        raise OverflowError()
    return v


def evaluate(tree, values, wobble=None, check=checked_value):
    """mpmath's value of a tree; `wobble` moves the value of every symbol, pi
    and E by a relative factor it returns (for the conditioning test).
    Rationals stay exact, as they are in the canonical form."""
    import mpmath

    if isinstance(tree, str):
        if is_number(tree):
            num, _, den = tree.partition("/")
            return mpmath.mpf(int(num)) / int(den or 1)
        v = +mpmath.pi if tree == "pi" else +mpmath.e if tree == "E" else mpmath.mpf(values[tree])
        return v * wobble() if wobble else v
    head, args = tree[0], [evaluate(a, values, wobble, check) for a in tree[1:]]
    return check(apply(head, args))


def apply(head, args):
    import mpmath

    if head == "add":
        return mpmath.fsum(args)
    if head == "mul":
        return mpmath.fprod(args)
    if head == "pow":
        return mpmath.power(args[0], args[1])
    if head == "div":
        return args[0] / args[1]
    if head == "neg":
        return -args[0]
    if head == "sqrt":
        return mpmath.sqrt(args[0])
    f = {"sin": mpmath.sin, "cos": mpmath.cos, "tan": mpmath.tan, "sec": mpmath.sec, "csc": mpmath.csc,
         "cot": mpmath.cot, "asin": mpmath.asin, "acos": mpmath.acos, "atan": mpmath.atan,
         "sinh": mpmath.sinh, "cosh": mpmath.cosh, "tanh": mpmath.tanh, "exp": mpmath.exp,
         "log": mpmath.log, "Abs": abs}[head]
    return f(args[0])


class BeyondDoubles(ArithmeticError):
    """The rounding of a double evaluation may carry an argument across the
    edge of its function's domain, or leaves the value no digits to check."""


# The first-order bound of the rounding errors below is multiplied by
# ROUNDING_SAFETY before it widens a row's tolerance; a row whose widened
# tolerance passes BEYOND_DOUBLES of its scale (the checks' max(|value|, 1)),
# or where an argument lies within its widened bound of a domain's edge, is
# left out: doubles cannot answer it.
ROUNDING_SAFETY = 4
BEYOND_DOUBLES = "1e-4"
BEYOND_DOUBLES_REASON = "rounding in doubles near a domain's edge or past %s" % BEYOND_DOUBLES


# The functions' values at rationals that the canonical form folds to a
# rational.
EXACT_FUNCTION_VALUES = {(name, 0): 0 for name in ("sin", "tan", "asin", "atan", "sinh", "tanh")}
EXACT_FUNCTION_VALUES.update({(name, 0): 1 for name in ("cos", "cosh", "exp", "sec")})
EXACT_FUNCTION_VALUES.update({("log", 1): 0, ("acos", 1): 0})


def exact_power(q, x):
    """q**x for rationals when it is rational (a whole power of exact roots of
    a positive q, or any whole power) and of a size doubles can hold, else
    None."""
    import fractions

    if q == 0 and x <= 0 or abs(x.numerator) * max(q.numerator.bit_length(), q.denominator.bit_length()) > 4096:
        return None
    root = []
    for n in (q.numerator, q.denominator):
        r = round(abs(n) ** (1 / x.denominator)) if n else 0
        candidates = [c for c in (r - 1, r, r + 1) if c >= 0 and c ** x.denominator == abs(n)]
        if not candidates or (n < 0 and x.denominator > 1):
            return None
        root.append(candidates[0] * (1 if n > 0 else -1))
    return fractions.Fraction(root[0], root[1]) ** x.numerator


def gathered_key(tree):
    """A text equal for trees the canonical form makes equal by sorting the
    terms of a sum or the factors of a product (and for no others)."""
    if isinstance(tree, str):
        return tree
    keys = [gathered_key(a) for a in tree[1:]]
    if tree[0] in ("add", "mul"):
        keys.sort()
    return "(" + " ".join([tree[0]] + keys) + ")"


@functools.lru_cache(maxsize=None)
def rational(atom):
    """The rational of a number atom, None for any other atom."""
    import fractions

    return fractions.Fraction(atom) if is_number(atom) else None


def number(tree):
    """The rational of a tree that is a number atom, else None."""
    return rational(tree) if isinstance(tree, str) else None


def cancelled(head, args):
    """The rational that a sum, product or quotient of folded arguments comes
    to where the canonical form gathers like terms and equal bases and every
    term or base cancels (x - x, -z/z, x*x**-1, 2*x/x), else None."""
    import fractions

    def factors(tree, sign, out):
        """Adds the factors of a product to out, {base key: exponent}, and
        answers its rational coefficient (None for a division by 0)."""
        q = number(tree)
        if q is not None:
            return None if q == 0 and sign < 0 else q ** sign
        head = tree[0] if isinstance(tree, list) else None
        if head not in ("mul", "neg", "div"):
            base, exponent = tree, fractions.Fraction(1)
            if isinstance(tree, list) and tree[0] == "pow" and number(tree[2]) is not None:
                base, exponent = tree[1], number(tree[2])
            key = gathered_key(base)
            out[key] = out.get(key, 0) + sign * exponent
            return fractions.Fraction(1)
        parts = [(tree[1], sign), (tree[2], -sign)] if head == "div" else [(f, sign) for f in tree[1:]]
        coefficient = fractions.Fraction(-1 if head == "neg" else 1)
        for part, part_sign in parts:
            c = factors(part, part_sign, out)
            if c is None:
                return None
            coefficient *= c
        return coefficient

    def negative(tree):
        """Whether a product's factors hold a negative number or a negation
        (a term of a sum can only cancel another with one of them)."""
        if isinstance(tree, str):
            return tree.startswith("-")
        return tree[0] == "neg" or tree[0] in ("mul", "div") and any(negative(a) for a in tree[1:])

    def inverse(tree):
        """Whether a product's factors hold a quotient or a negative power
        (a base can only cancel with one of them)."""
        return isinstance(tree, list) and (tree[0] == "div" or tree[0] == "pow" and negative(tree[2])
                                           or tree[0] in ("mul", "neg") and any(inverse(a) for a in tree[1:]))

    if head in ("mul", "div") and inverse([head] + args):
        bases = {}
        coefficient = factors([head] + args, 1, bases)
        return coefficient if coefficient is not None and bases and not any(bases.values()) else None
    if head == "add" and any(negative(term) for term in args):
        constant, terms = fractions.Fraction(0), {}
        for term in args:
            bases = {}
            coefficient = factors(term, 1, bases)
            if coefficient is None:
                return None
            key = tuple(sorted((base, x) for base, x in bases.items() if x))
            if not key:
                constant += coefficient
                continue
            terms[key] = terms.get(key, 0) + coefficient
        if terms and not any(terms.values()):
            return constant
    return None


def folded(tree):
    """The tree with what the canonical form folds exactly made a rational:
    sums and products of rationals, a product with a factor 0, 0/u, u**0,
    1**u, u**1, rational powers with a rational value, the functions' exact
    values at rationals, and sums and products whose terms or bases cancel
    (see cancelled)."""
    import fractions

    if isinstance(tree, str):
        return tree
    head, args = tree[0], [folded(a) for a in tree[1:]]
    q = [number(a) for a in args]
    if head == "mul" and 0 in q or head == "div" and q[0] == 0:
        return "0"
    value = cancelled(head, args) if None in q else None
    if value is not None:
        return str(value)
    if None not in q:
        if head == "add":
            return str(sum(q))
        if head == "mul":
            return str(math.prod(q))
        if head == "neg":
            return str(-q[0])
        if head == "div" and q[1] != 0:
            return str(q[0] / q[1])
    if head in ("pow", "sqrt"):
        x = q[1] if head == "pow" else fractions.Fraction(1, 2)
        if x == 0 or q[0] == 1:
            return "1"
        if x == 1:
            return args[0]
        power = exact_power(q[0], x) if q[0] is not None and x is not None else None
        if power is not None:
            return str(power)
    if q[0] is not None and (head, q[0]) in EXACT_FUNCTION_VALUES:
        return str(EXACT_FUNCTION_VALUES[head, q[0]])
    if head == "Abs" and q[0] is not None:
        return str(abs(q[0]))
    return [head] + args


def rounding_bound(tree, values, expanded=False):
    """The first-order bound of the rounding errors of evaluating the tree in
    doubles at the point, as the checker does: the symbols' values are
    doubles, a rational (after folding, see folded) and pi and E are rounded
    once, every operation and function adds a rounding of its result, and the
    errors of the arguments propagate through the derivatives. With
    `expanded`, sums, products and whole powers of sums are taken as
    multiplied out (expand): their terms are rounded apart, and the
    magnitudes of the terms add up to the majorant (the value with every sum
    replaced by the sum of the magnitudes of its terms), so a polynomial that
    cancels in its expanded form gets the bound of its terms. Raises
    BeyondDoubles where an argument lies beyond the edge of its function's
    domain (log, sqrt, a fractional or negative power, asin, acos) or within
    the safety factor times its bound of it, at a pole (an exact 0 to a power
    of 0 or below, log(0), cot(0)), or where a negative base has an exponent
    that rounding may leave fractional: a sign that only the canonical form's
    folding resolves (see folded) is resolved here the same way."""
    import mpmath

    unit = mpmath.mpf(2) ** -53

    def near_edge(distance, error):
        """Raises where the argument lies beyond the edge of the domain, or
        within the safety factor times its rounding of it."""
        if distance < 0 or error and distance <= ROUNDING_SAFETY * error:
            raise BeyondDoubles()

    def real(v):
        if isinstance(v, mpmath.mpc) or not mpmath.isfinite(v):
            raise BeyondDoubles()
        return v

    def walk(tree):
        """(value, error bound, majorant, the rational of a number atom)."""
        if isinstance(tree, str):
            q = rational(tree)
            if q is not None:
                v = mpmath.mpf(q.numerator) / q.denominator
                exact = q.denominator == 1 and abs(q.numerator) < 2 ** 53
                return v, (0 if exact else unit * abs(v)), abs(v), q
            if tree in ("pi", "E"):
                v = +mpmath.pi if tree == "pi" else +mpmath.e
                return v, unit * v, v, None
            v = mpmath.mpf(values[tree])
            return v, 0, abs(v), None
        head, parts = tree[0], [walk(a) for a in tree[1:]]
        if head == "div":
            head, parts = "mul", [parts[0], power(parts[1], walk("-1"))]
        elif head == "neg":
            head, parts = "mul", [walk("-1"), parts[0]]
        elif head == "sqrt":
            head, parts = "pow", [parts[0], walk("1/2")]
        if head == "add":
            v = mpmath.fsum(p[0] for p in parts)
            majorant = mpmath.fsum(p[2] for p in parts)
            error = mpmath.fsum(p[1] for p in parts) + len(parts) * unit * majorant
            return v, error, (majorant if expanded else abs(v)), None
        if head == "mul":
            v = mpmath.fprod(p[0] for p in parts)
            majorant = mpmath.fprod(p[2] for p in parts)
            error = mpmath.fsum(p[1] * mpmath.fprod(q[2] for q in parts[:i] + parts[i + 1:])
                                for i, p in enumerate(parts))
            return v, error + len(parts) * unit * majorant, majorant, None
        if head == "pow":
            return power(*parts)
        (a, error, _, _), = parts
        if head == "log":
            near_edge(a, error)
        if head in ("asin", "acos"):
            near_edge(1 - abs(a), error)
        try:
            v = real(apply(head, [a]))  # log(0) is -inf
        except ZeroDivisionError:
            raise BeyondDoubles()  # cot(0), csc(0)
        derivative = 0
        if error:
            derivative = {
                "sin": lambda: mpmath.cos(a), "cos": lambda: mpmath.sin(a), "tan": lambda: 1 + v ** 2,
                "sec": lambda: v * mpmath.tan(a), "csc": lambda: v * mpmath.cot(a), "cot": lambda: 1 + v ** 2,
                "asin": lambda: 1 / mpmath.sqrt(1 - a ** 2), "acos": lambda: 1 / mpmath.sqrt(1 - a ** 2),
                "atan": lambda: 1 / (1 + a ** 2), "sinh": lambda: mpmath.cosh(a), "cosh": lambda: mpmath.sinh(a),
                "tanh": lambda: 1 - v ** 2, "exp": lambda: v, "log": lambda: 1 / a, "Abs": lambda: 1}[head]()
        return v, abs(derivative) * error + 2 * unit * abs(v), abs(v), None

    def power(base, exponent):
        b, error, majorant, _ = base
        x, x_error, _, x_q = exponent
        whole = x_q is not None and x_q.denominator == 1
        if b == 0 and not error:
            if x > 0:
                return b, 0, 0, None  # an exact 0 to a positive power is 0 whatever its exponent
            raise BeyondDoubles()  # the pole of an exact 0 to a power of 0 or below
        if not whole or x < 0:
            near_edge(abs(b), error)
        if b < 0 and not whole:
            raise BeyondDoubles()  # not real, or a rounded exponent need not stay whole
        v = real(mpmath.power(b, x))
        if whole and 0 < x <= 64 and expanded:
            # A whole power of a sum multiplied out: n factors in each term.
            return v, x * error * majorant ** (x - 1) + 2 * x * unit * majorant ** x, majorant ** x, None
        propagated = abs(x * mpmath.power(b, x - 1)) * error if error else 0
        if x_error:
            propagated += abs(v * mpmath.log(abs(b))) * x_error
        return v, propagated + 2 * unit * abs(v), abs(v), None

    return walk(folded(tree))[1]


def rounding_tolerance(tree, values, exact, relative, expanded=False):
    """The tolerance of a row: `relative` (a text) of its scale, widened to the
    safety factor times the rounding bound of its expression at its point
    (rounding_bound); raises BeyondDoubles where that passes BEYOND_DOUBLES of
    the scale."""
    import mpmath

    scale = max(abs(exact), 1)
    widened = ROUNDING_SAFETY * rounding_bound(tree, values, expanded)
    if widened > mpmath.mpf(BEYOND_DOUBLES) * scale:
        raise BeyondDoubles()
    return max(mpmath.mpf(relative) * scale, widened)


def random_tree(rng, depth):
    if depth == 0 or rng.random() < 0.3:
        kind = rng.random()
        if kind < 0.45:
            return rng.choice("xyz")
        if kind < 0.55:
            return rng.choice(("pi", "E"))
        if kind < 0.8:
            return str(rng.randint(-4, 6))
        return "%d/%d" % (rng.randint(-5, 5), rng.randint(2, 6))
    kind = rng.random()
    if kind < 0.3:
        return ["add"] + [random_tree(rng, depth - 1) for _ in range(rng.randint(2, 4))]
    if kind < 0.55:
        return ["mul"] + [random_tree(rng, depth - 1) for _ in range(rng.randint(2, 3))]
    if kind < 0.7:
        exponent = rng.choice(("2", "3", "-1", "-2", "1/2", "1/3", "-1/2", "3/2", "0", "1"))
        if rng.random() < 0.2:
            exponent = random_tree(rng, 1)
        return ["pow", random_tree(rng, depth - 1), exponent]
    if kind < 0.78:
        return ["div", random_tree(rng, depth - 1), random_tree(rng, depth - 1)]
    if kind < 0.84:
        return ["neg", random_tree(rng, depth - 1)]
    if kind < 0.88:
        return ["sqrt", random_tree(rng, depth - 1)]
    return [rng.choice(FUNCTIONS), random_tree(rng, depth - 1)]


def permuted(tree, rng):
    if isinstance(tree, str):
        return tree
    args = [permuted(a, rng) for a in tree[1:]]
    if tree[0] in ("add", "mul"):
        rng.shuffle(args)
    return [tree[0]] + args


def bits(x):
    import struct

    return struct.pack(">d", x).hex()


class Skips:
    def __init__(self):
        self.counts = {}

    def __call__(self, reason):
        self.counts[reason] = self.counts.get(reason, 0) + 1


# Rows that earlier samples found beyond the reach of doubles (a
# trigonometric function of a huge argument, asin or acos at +-1 within
# rounding): every sample starts with them, so a rule that stops seeing them
# fails the check. (prefix, the symbols' values.)
FOUND_ROWS = [
    ("(cos (sinh (mul 6 4)))", "x:bff5cefdc987e7cf y:3fe7c98b91fe9680 z:400632146c4f4576"),
    ("(asin (tanh (mul (mul pi 6 -3/2) (add 5/5 3 -3/2 -3) z)))",
     "x:3ffc170c65a44b14 y:bffa7071364acf73 z:bff5be7abca87b71"),
    ("(sin (sinh (cosh -4)))", "x:c0007789c573b556 y:c0027c44dedcba9f z:3fffd9b5fc177488"),
    ("(cos (cosh (mul 2 -4 -4)))", "x:c007e0206beebb82 y:bffd535f278c3068 z:3fef1e1cc208361c"),
    ("(log (acos (tanh (div 4 y))))", "x:3fe493ce7a752c11 y:3fd47e2b4942abdf z:c005d919fe4410c9"),
    ("(tan (add E (neg x) (mul 2 pi (mul 4/6 y)) (exp (cosh 4))))",
     "x:4002459e119bd87d y:3ff5d8b5ffa277a2 z:c00596f2b906aa4c"),
]


def point(symbols):
    """The values of "x:<16 hex> y:<16 hex> ..."."""
    import struct

    return {name: struct.unpack(">d", bytes.fromhex(value))[0]
            for name, value in (item.split(":") for item in symbols.split())}


def conditioned_value(values, limit, skips):
    """The exact value of a row, from values() with the values at two moved
    points, or None when the row is left out (counted in skips): not real,
    undefined, or ill-conditioned (a moved value more than `limit`, a text, of
    max(|value|, 1) away)."""
    import mpmath

    try:
        exact, moved = values()
    except NotReal:
        skips("not real")
        return None
    except (ZeroDivisionError, ValueError, OverflowError):
        skips("undefined, infinite, beyond 1e30 or within 1e-30 of 0")
        return None
    if any(abs(v - exact) > mpmath.mpf(limit) * max(abs(exact), 1) for v in moved):
        skips("ill-conditioned")
        return None
    return exact


def eval_row(tree, values, rng, skips):
    """The row of a tree at a point, or None when it is left out (counted in
    skips)."""
    import mpmath

    exact = conditioned_value(lambda: (evaluate(tree, values), [
        evaluate(tree, values, lambda: 1 + rng.choice((1, -1)) * mpmath.mpf("1e-12")) for _ in range(2)]),
        "1e-8", skips)
    if exact is None:
        return None
    shuffled = write(permuted(tree, rng))
    try:
        tolerance = rounding_tolerance(tree, values, exact, "1e-9")
    except BeyondDoubles:
        skips(BEYOND_DOUBLES_REASON)
        return None
    symbols = " ".join("%s:%s" % (name, bits(values[name])) for name in "xyz")
    return "%s ; %s ; %s = %s %s" % (write(tree), shuffled, symbols, mpmath.nstr(exact, 25, min_fixed=1, max_fixed=0),
                                     mpmath.nstr(tolerance, 3))


def eval_rows(count, rng, skips):
    import mpmath
    import random

    mpmath.mp.dps = 50
    found = random.Random("found")
    for prefix, symbols in FOUND_ROWS:
        yield eval_row(parse(prefix), point(symbols), found, skips)
    made = 0
    while made < count:
        tree = random_tree(rng, rng.randint(1, 4))
        values = {name: rng.choice((1, -1, 1)) * rng.uniform(0.05, 3.0) for name in "xyz"}
        row = eval_row(tree, values, rng, skips)
        if row is not None:
            made += 1
            yield row


SAMPLE_SIZES = {"default": 20_000, "small": 1_000}


def main(argv):
    if len(argv) == 3 and argv[1] == "--golden":
        write_golden(argv[2])
        return 0
    if len(argv) == 2 and argv[1] == "--departures":
        for name, reason in DEPARTURES.items():
            print("%-36s %s" % (name, reason))
        return 0
    if len(argv) != 2 or argv[1] != "eval":
        print(__doc__, file=sys.stderr)
        return 2
    seed = oracle_sample.seed()
    size = SAMPLE_SIZES[oracle_sample.size_class()]
    skips = Skips()
    oracle_sample.write_sample(seed, "eval", eval_rows(size, oracle_sample.rng_for(seed, "eval"), skips))
    for reason, n in sorted(skips.counts.items()):
        print("symbolic.py: eval: skipped %d rows: %s" % (n, reason), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
