#!/usr/bin/env python3
"""CPython's answers for the runtime's math module entries on runtime values.

    math_module.py --golden DIR     writes the committed tables of chosen rows

Tables (one file each under DIR), rows one a line:

    call.txt     <name> <arg> = <outcome>                 math.<name>(arg), the 32 names
    atan2.txt    atan2 <y> <x> = <outcome>                math.atan2(y, x)
    hypot.txt    hypot <x> <y> = <outcome>                math.hypot(x, y)
    fsum.txt     fsum <item> <item> ... = <outcome>       math.fsum([item, ...])
    inv_cdf.txt  inv_cdf <p> <mu> <sigma> = <outcome>     statistics.NormalDist(mu, sigma).inv_cdf(p)

An argument is one of
    f:<16 hex digits>   a float by its IEEE 754 bit pattern
    i:<decimal>         an int
    b:0, b:1            False, True
    q:<num>/<den>       a Fraction in lowest terms
    s:<text>            a str (no white space)
    c:<hex>:<hex>       a complex number, real and imaginary bit patterns
    none                None
An outcome is f:<hex>, i:<decimal> or b:0/b:1 as above, or the exception
raised: its class name ("ValueError", "OverflowError", "TypeError", or
"StatisticsError", which is a ValueError), a space and its message. The
runtime's Overflow errors carry no message and its Type errors have texts of
their own, so the C++ reader compares those by class only; ValueError
messages are compared exactly.

The elementary functions are the C library's in both CPython and the
runtime; gamma, lgamma, fsum, hypot and the normal quantile are the
runtime's own kernels, which agree with CPython's bit for bit (see
math_kernels.py); fsum follows CPython's math.fsum in full, its errors for
infinities of both signs and for intermediate overflow included. Symbolic
(Expr) and arbitrary-precision (mpf) arguments have no CPython counterpart;
engine/tests/math_module_test.cpp covers them, and the departures below.

Two algorithms are pinned by the runtime rather than left to the C library
or to CPython, and are checked here against CPython row by row:

  - log10 of a double is the fdlibm rule (x = m * 2^n, n * log10(2)hi +
    (ln(m) / ln(10) + n * log10(2)lo)). glibc's log10 is that same fdlibm
    code (the sum in a different but exactly equivalent order), so no row of
    the table differs; were one to, it would have to be named in
    PINNED_ALGORITHM_ROWS below or the generator stops.
  - log, log2 and log10 of an integer beyond the double range: x = t * 2^m,
    t = x / 2^m rounded to nearest even in [0.5, 1) with a carry into m when
    it rounds to 1.0, and f(t) + m * f(2). CPython's loghelper with
    _PyLong_Frexp does the same operations in the same order, so no row
    differs either.
"""

import math
import os
import random
import statistics
import struct
import sys
from fractions import Fraction

sys.set_int_max_str_digits(0)

INF = float("inf")
NAN = float("nan")
MIN_SUBNORMAL = 5e-324
MIN_NORMAL = 2.2250738585072014e-308
MAX_FINITE = 1.7976931348623157e308

NAMES = ["exp", "log", "sin", "cos", "tan", "erf", "sqrt", "log2", "asin", "acos", "atan", "sinh", "cosh",
         "tanh", "fabs", "ceil", "erfc", "floor", "trunc", "expm1", "log10", "log1p", "asinh", "acosh",
         "atanh", "isnan", "isinf", "gamma", "lgamma", "radians", "degrees", "isfinite"]
ROUNDING = ("floor", "ceil", "trunc")


def is_nan_float(v):
    return isinstance(v, float) and math.isnan(v)


def float_overflows(v):
    try:
        float(v)
        return False
    except OverflowError:
        return True


# Deliberate departures from CPython, by table; rows they cover are left out
# of the tables (and counted on stderr), never compared.
DEPARTURES = {
    "call": {
        # math.asin(nan) and math.acos(nan) return nan in CPython. The
        # runtime's domain of asin and acos is abs(x) <= 1, which a NaN does
        # not meet, so both fail with "math domain error".
        "asin-acos-nan": lambda name, x: name in ("asin", "acos") and is_nan_float(x),
        # float() of a Fraction beyond the double range raises OverflowError
        # "integer division result too large for a float" in CPython; the
        # runtime's shared conversion to a double gives the infinity of the
        # Fraction's sign, and the function is applied to it (math.sqrt gives
        # inf, math.isinf True). floor, ceil and trunc round the Fraction
        # exactly and are not affected.
        "fraction-beyond-double-range": lambda name, x: (isinstance(x, Fraction) and name not in ROUNDING
                                                         and float_overflows(x)),
    },
    "fsum": {
        # As for "call": an item that is a Fraction beyond the double range
        # converts to an infinity instead of raising OverflowError, so the
        # sum is that infinity (or, with both signs, "-inf + inf in fsum").
        "fraction-beyond-double-range": lambda *items: any(isinstance(x, Fraction) and float_overflows(x)
                                                           for x in items),
    },
    "inv_cdf": {
        # NormalDist(mu, 0.0).inv_cdf(p) raises StatisticsError "cdf() not
        # defined when sigma at or below zero"; the runtime refuses only a
        # negative sigma, and a zero sigma gives the mean.
        "sigma-zero": lambda p, mu, sigma: _as_float_or_none(sigma) == 0.0,
        # NormalDist compares sigma with 0.0 before it converts anything and
        # only then applies float() to mu and sigma, so a text sigma is a
        # TypeError and a negative sigma is reported before a bad mu. The
        # runtime converts mu, then sigma, with float() first and checks the
        # sign of the converted sigma: NormalDist(0, "2") is read as sigma 2.0,
        # and a mu that float() refuses fails before a negative sigma does.
        "float-before-sigma-check": lambda p, mu, sigma: isinstance(sigma, str) or (
            _as_float_or_none(mu) is None and _as_float_or_none(sigma) is not None and float(sigma) < 0.0),
    },
}


def _as_float_or_none(v):
    try:
        return float(v)
    except (TypeError, ValueError, OverflowError):
        return None


# ---------------------------------------------------------------- text forms

def bits(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def encode(v):
    if v is None:
        return "none"
    if isinstance(v, bool):
        return "b:%d" % v
    if isinstance(v, int):
        return "i:%d" % v
    if isinstance(v, float):
        return "f:" + bits(v)
    if isinstance(v, Fraction):
        return "q:%d/%d" % (v.numerator, v.denominator)
    if isinstance(v, complex):
        return "c:%s:%s" % (bits(v.real), bits(v.imag))
    if isinstance(v, str):
        assert v and not any(ch.isspace() for ch in v), v
        return "s:" + v
    raise TypeError(type(v))


def outcome(call):
    try:
        return encode(call())
    except (ValueError, OverflowError, TypeError, ZeroDivisionError) as error:
        return "%s %s" % (type(error).__name__, error)


def cpython_call(name, x):
    return getattr(math, name)(x)


CPYTHON = {
    "call": cpython_call,
    "atan2": math.atan2,
    "hypot": math.hypot,
    "fsum": lambda *items: math.fsum(list(items)),
    "inv_cdf": lambda p, mu, sigma: statistics.NormalDist(mu, sigma).inv_cdf(p),
}


# ---------------------------------------------------------------- pinned algorithms

LOG10_2HI = 0.30102999566361177
LOG10_2LO = 3.694239077158931e-13
IVLN10 = 0.4342944819032518


def log10_fdlibm(x):
    """The runtime's log10 of a positive finite double."""
    b = struct.unpack("<Q", struct.pack("<d", x))[0]
    k = 0
    if x < MIN_NORMAL:
        k -= 54
        x *= 18014398509481984.0
        b = struct.unpack("<Q", struct.pack("<d", x))[0]
    k += (b >> 52) - 1023
    below_one = 1 if k < 0 else 0
    m = struct.unpack("<d", struct.pack("<Q", (b & 0x000FFFFFFFFFFFFF) | ((0x3FF - below_one) << 52)))[0]
    n = float(k + below_one)
    return n * LOG10_2HI + (math.log(m) * IVLN10 + n * LOG10_2LO)


def huge_integer_log(name, x):
    """The runtime's log, log2 or log10 of a positive int beyond the double range."""
    m = x.bit_length()
    t = float(Fraction(x, 2 ** m))
    if t == 1.0:
        t, m = 0.5, m + 1
    if name == "log2":
        return math.log2(t) + m * 1.0
    if name == "log10":
        return log10_fdlibm(t) + m * 0.3010299956639812
    return math.log(t) + m * math.log(2.0)


def pinned_result(name, x):
    """The runtime's pinned answer where it differs in kind from the C library's, else None."""
    if name in ("log", "log2", "log10") and isinstance(x, int) and not isinstance(x, bool) and x > 0 \
            and float_overflows(x):
        return huge_integer_log(name, x)
    if name == "log10" and not isinstance(x, (str, complex)) and x is not None and not float_overflows(x):
        d = float(x)
        if 0.0 < d < INF:
            return log10_fdlibm(d)
    return None


# Rows (name, argument encoding) whose CPython answer differs from the pinned
# algorithm, with the reason. Empty: see the module's text.
PINNED_ALGORITHM_ROWS = {}


def check_pinned(name, x, cpython_outcome):
    expected = pinned_result(name, x)
    if expected is None:
        return
    key = (name, encode(x))
    if cpython_outcome != encode(expected) and key not in PINNED_ALGORITHM_ROWS:
        sys.exit("math.%s(%r): CPython gives %s, the pinned algorithm %s; name the row in PINNED_ALGORITHM_ROWS"
                 % (name, x, cpython_outcome, encode(expected)))


# ---------------------------------------------------------------- chosen rows

def nudged(x, direction):
    return math.nextafter(x, direction)


COMMON = [
    0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 0.1, 2.5, -2.5, 3.5, 10.0, 100.0, math.pi, math.e, 1e-300,
    -1e-300, MIN_SUBNORMAL, -MIN_SUBNORMAL, MIN_NORMAL, 1e16, 1e22, -1e22, 1e300, -1e300, MAX_FINITE, -MAX_FINITE,
    INF, -INF, NAN,
    0, 1, -1, 2, 3, -7, 10, 1000, 2 ** 53 + 1, 2 ** 63 - 1, -2 ** 63, 2 ** 63, -2 ** 63 - 1, 10 ** 20, 10 ** 308,
    2 ** 1024, -10 ** 400,
    True, False,
    Fraction(7, 2), Fraction(-7, 2), Fraction(1, 3), Fraction(-1, 3), Fraction(0), Fraction(5), Fraction(10 ** 30, 7),
    Fraction(-10 ** 30, 7),
    "a", complex(1, 2), None,
]

HUGE_INTEGERS = [
    2 ** 1023, int(MAX_FINITE), int(MAX_FINITE) + 2 ** 970 - 1, int(MAX_FINITE) + 2 ** 970, 2 ** 1024 - 1,
    2 ** 1024 + 1, 2 ** 1025, 2 ** 1100 - 1, 2 ** 1100 + 1, 3 * 2 ** 1100, 2 ** 1100 - 2 ** 1046,
    2 ** 1100 - 2 ** 1046 - 1, 10 ** 309, 10 ** 400, 10 ** 1000, 10 ** 4300, 7 ** 2000, 2 ** 3000 - 1,
    2 ** 10000 + 12345, -(2 ** 1100), -(10 ** 400), Fraction(10 ** 400, 3),
]

EXTRA = {
    "sqrt": [4.0, 16.0, 1e-320, -1e-320, 2 ** 1023, 10 ** 400, Fraction(1, 4), Fraction(10 ** 400, 3)],
    "log": HUGE_INTEGERS + [4.0, 1e-320, 2 ** 64, Fraction(1, 10 ** 400)],
    "log2": HUGE_INTEGERS + [2.0 ** k for k in (-1074, -1022, -1, 1, 52, 53, 1023)] + [2 ** 64, 2 ** 200, 3.0],
    "log10": HUGE_INTEGERS + [10 ** k for k in range(0, 23)] + [10.0 ** k for k in range(-10, 23)]
             + [1e-320, 1e-310, 1e100, 1e200, 1e305, 0.3, 0.999, 1.001],
    "log1p": [-1.0, nudged(-1.0, 0.0), -2.0, 1e-17, -1e-17, 1e-10, 1e300, -0.999],
    "exp": [709.78, 709.79, 709.782712893384, 709.7827128933841, -745.1332191019411, -745.1332191019412, -746.0,
            1000.0, -1000.0, 1e-10],
    "expm1": [709.78, 709.79, 709.782712893384, 709.7827128933841, 1000.0, -1000.0, 1e-10, -1e-10, -40.0],
    "sinh": [710.4758600739439, 710.475860073944, -710.475860073944, 711, 1e-300, 20.0],
    "cosh": [710.4758600739439, 710.475860073944, -710.475860073944, 711, 1e-300, 20.0],
    "asin": [nudged(1.0, 2.0), nudged(-1.0, -2.0), nudged(1.0, 0.0), 0.7, Fraction(1, 2)],
    "acos": [nudged(1.0, 2.0), nudged(-1.0, -2.0), nudged(1.0, 0.0), 0.7, Fraction(1, 2)],
    "acosh": [nudged(1.0, 0.0), nudged(1.0, 2.0), 1e300],
    "atanh": [nudged(1.0, 0.0), nudged(-1.0, 0.0), 0.999, Fraction(1, 2)],
    "sin": [math.pi / 2, math.pi / 4, 3 * math.pi / 2, 1e15],
    "cos": [math.pi / 2, math.pi / 4, 3 * math.pi / 2, 1e15],
    "tan": [math.pi / 2, math.pi / 4, 3 * math.pi / 2, 1e15],
    "tanh": [20.0, -20.0, 1e-10],
    "atan": [1e-10, 1e10],
    "asinh": [1e-10, 1e10, 1e300],
    "erf": [6.0, -6.0, 30.0, -30.0, 1e-10],
    "erfc": [6.0, -6.0, 27.0, 30.0, -30.0, 1e-10],
    "gamma": [5, 23, 24, -2, 171.5, 172.5, -200.5, -201.5, 1e-20, Fraction(1, 2), 2 ** 64, -(2 ** 64), 10 ** 400],
    "lgamma": [5, 23, -2, 171.5, -200.5, 1e-20, Fraction(1, 2), 2 ** 64, -(2 ** 64), 10 ** 400, 1e308],
    "radians": [180, 360, 90.0, 1e308, -1e308],
    "degrees": [math.pi / 2, 1e306, -1e306],
    "isnan": [10 ** 400, Fraction(10 ** 400, 3)],
    "isinf": [10 ** 400, Fraction(10 ** 400, 3)],
    "isfinite": [10 ** 400],
}

ROUNDING_EXTRA = [
    1.5, -1.5, 4503599627370495.5, -4503599627370495.5, 9.2e18, nudged(9.2e18, 0.0), nudged(9.2e18, INF),
    -9.2e18, nudged(-9.2e18, 0.0), nudged(-9.2e18, -INF), 9223372036854775808.0, -9223372036854775808.0,
    18446744073709551616.0, 0.9999999999999999, -0.9999999999999999, 1e20, -1e20,
    Fraction(-7, 3), Fraction(7, 3), Fraction(10 ** 40 + 1, 3), Fraction(-10 ** 40 - 1, 3),
    Fraction(2 ** 64 - 1, 2), Fraction(-2 ** 64 + 1, 2), Fraction(2 ** 64 + 1, 2), Fraction(-2 ** 64 - 1, 2),
    Fraction(1, 10 ** 400), Fraction(-1, 10 ** 400), Fraction(10 ** 400, 3), Fraction(-10 ** 400, 3),
    2 ** 64, -(2 ** 64), 10 ** 400, 2 ** 63 - 1,
]
for _name in ROUNDING:
    EXTRA[_name] = ROUNDING_EXTRA


def random_arguments(name, rng):
    """A dozen random doubles over the function's interesting range."""
    out = []
    for _ in range(12):
        if name in ("asin", "acos", "atanh"):
            x = rng.uniform(-1.0, 1.0)
        elif name in ("exp", "expm1"):
            x = rng.uniform(-750.0, 710.0)
        elif name in ("sinh", "cosh"):
            x = rng.uniform(-711.0, 711.0)
        elif name in ("gamma",):
            x = rng.uniform(-180.0, 180.0)
        elif name in ROUNDING:
            x = rng.choice((1.0, -1.0)) * 10.0 ** rng.uniform(-5.0, 25.0)
        else:
            x = rng.choice((1.0, -1.0)) * 10.0 ** rng.uniform(-20.0, 20.0)
        out.append(x)
    return out


def call_rows():
    for name in NAMES:
        rng = random.Random("golden-math-" + name)
        for x in COMMON + EXTRA.get(name, []) + random_arguments(name, rng):
            yield (name, x)


def atan2_rows():
    special = [0.0, -0.0, 1.0, -1.0, INF, -INF, NAN, MIN_SUBNORMAL, MAX_FINITE]
    rows = [(y, x) for y in special for x in special]
    rows += [(1, 1), (True, -1), (-1, 0), (Fraction(1, 3), 2), (2 ** 64, 1), (10 ** 400, 1), (1, 10 ** 400),
             ("a", 1), (1, "a"), ("a", 10 ** 400), (10 ** 400, "a"), (complex(1, 0), 1), (None, 1)]
    rng = random.Random("golden-math-atan2")
    rows += [(rng.uniform(-10.0, 10.0), rng.uniform(-10.0, 10.0)) for _ in range(30)]
    return rows


def hypot_rows():
    rows = [(3, 4), (3.0, 4.0), (-3, -4), (0, 0), (-0.0, 0.0), (INF, NAN), (NAN, INF), (-INF, NAN), (NAN, 1),
            (1, NAN), (NAN, NAN), (1e-320, 1e-320), (MIN_SUBNORMAL, MIN_SUBNORMAL), (MAX_FINITE, MAX_FINITE),
            (1e300, 1e300), (True, False), (Fraction(3, 5), Fraction(4, 5)), (2 ** 64, 2 ** 64),
            (10 ** 400, 1), (1, 10 ** 400), ("a", 1), (1, "a"), ("a", 10 ** 400), (10 ** 400, "a"),
            (complex(3, 4), 0), (None, None), (5, 12), (1.0, 1e-8)]
    rng = random.Random("golden-math-hypot")
    rows += [(rng.uniform(-1e3, 1e3), rng.uniform(-1e3, 1e3)) for _ in range(30)]
    return rows


def fsum_rows():
    rows = [
        [], [0.1] * 10, [1e100, 1.0, -1e100], [1e308, 1e308], [1e308, 1e308, "a"], ["a", 1e308, 1e308],
        [1e308, 10 ** 400], [10 ** 400, "a"], [INF, -INF], [INF, -INF, "a"], [INF, -INF, 10 ** 400], [INF, INF],
        [NAN, INF, -INF], [NAN, 1e308, 1e308], [1, 2, 3], [True, True, 0.5], [2 ** 64, 1, -(2 ** 64)],
        [2 ** 53, 1, 1], [Fraction(1, 3), Fraction(1, 3), Fraction(1, 3)], [Fraction(10 ** 400, 3)],
        [Fraction(10 ** 400, 3), Fraction(-10 ** 400, 3)], [complex(1, 0)], [None], [1, None],
        [-0.0, -0.0], [-0.0, 0], [MAX_FINITE, 1, -MAX_FINITE], [10 ** 308, 10 ** 308, -(10 ** 308)],
    ]
    rng = random.Random("golden-math-fsum")
    for _ in range(20):
        items = []
        for _ in range(rng.randint(1, 8)):
            kind = rng.random()
            if kind < 0.4:
                items.append(rng.uniform(-1e3, 1e3) * 10.0 ** rng.randint(-20, 20))
            elif kind < 0.7:
                items.append(rng.randint(-10 ** 20, 10 ** 20))
            else:
                items.append(Fraction(rng.randint(-1000, 1000), rng.randint(1, 1000)))
        rows.append(items)
    return [tuple(r) for r in rows]


def inv_cdf_rows():
    rows = [(0.5, 0.0, 1.0), (0.975, 0.0, 1.0), (0.025, 0.0, 1.0), (0.0, 0.0, 1.0), (1.0, 0.0, 1.0),
            (NAN, 0.0, 1.0), (Fraction(1, 3), 0.0, 1.0), (0.975, 3, 2), (0.975, True, True),
            (0.975, Fraction(1, 2), Fraction(3, 2)), (0.975, "1.5", "2"), (0.975, "x", 1.0),
            (0.975, 1.0, "x"), (0.975, None, 1.0), (0.975, 0.0, None), (0.975, complex(1, 0), 1.0),
            ("0.5", 0.0, 1.0), (None, 0.0, 1.0), (0.975, 0.0, -1.0), (0.0, 0.0, -1.0), (0.975, 0.0, "-1"), ("x", "x", -1.0),
            (0.975, 10 ** 400, 1.0), (0.975, 0.0, 10 ** 400), (0.5, 0.0, 0.0), (1, 0.0, 1.0), (0, 0.0, 1.0),
            (True, 0.0, 1.0), (0.975, "inf", 1.0), (0.975, 0.0, "nan"), (1e-300, 0.0, 1.0), (1 - 2 ** -53, 0, 1)]
    return rows


TABLES = {
    "call": call_rows,
    "atan2": atan2_rows,
    "hypot": hypot_rows,
    "fsum": fsum_rows,
    "inv_cdf": inv_cdf_rows,
}


def departure(table, args):
    for label, covers in DEPARTURES.get(table, {}).items():
        if covers(*args):
            return label
    return None


def write_golden(directory):
    os.makedirs(directory, exist_ok=True)
    for table, make in TABLES.items():
        seen = set()
        left_out = {}
        lines = []
        for args in make():
            result = outcome(lambda: CPYTHON[table](*args))
            if table == "call":
                check_pinned(args[0], args[1], result)
                fields = [args[0], encode(args[1])]
            else:
                fields = [table] + [encode(a) for a in args]
            label = departure(table, args)
            if label:
                left_out[label] = left_out.get(label, 0) + 1
                continue
            line = " ".join(fields + ["=", result])
            if line not in seen:
                seen.add(line)
                lines.append(line)
        with open(os.path.join(directory, table + ".txt"), "w", encoding="ascii", newline="\n") as out:
            out.write("# %s: chosen arguments; written by tests/oracles/math_module.py\n" % table)
            out.write("".join(line + "\n" for line in lines))
        for label, count in sorted(left_out.items()):
            print("%s: %d rows left out (departure %s)" % (table, count, label), file=sys.stderr)
        print("%s: %d rows" % (table, len(lines)), file=sys.stderr)


def main(argv):
    if len(argv) == 3 and argv[1] == "--golden":
        write_golden(argv[2])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
