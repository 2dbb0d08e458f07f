#!/usr/bin/env python3
"""CPython's fractions.Fraction as the oracle for the runtime's fractions.

    fraction_ops.py DIR      writes the golden tables into DIR
                          (tests/oracles/golden/fractions)

Tables, one row a line, read by engine/tests/fraction_test.cpp:

    operators.txt   <op> <operand> [<operand>] = <result>
                    op: add sub mul div floordiv mod pow neg; one operand at
                    least is a Fraction
    ratio.txt       <double> = <fraction>      Fraction(x): the exact binary value
    text.txt        <double> = <fraction>|none Fraction(repr(x)): the value of the
                    shortest text (none for inf and nan)
    parse.txt       <text> = <fraction>|none   Fraction(text) for the number
                    texts the reader accepts and refuses

Values are written without spaces:

    b:0 b:1             False, True
    i:<decimal>         an integer of any size
    q:<num>/<den>       a Fraction in lowest terms
    f:<16 hex digits>   a double by its IEEE 754 bit pattern
    c:<16 hex>,<16 hex> a complex number
    s:<hex>             a text by its UTF-8 bytes (s: is the empty text)
    n                   None

An error result is E:ZeroDivision, E:Overflow or E:Type (variant only: the
runtime words its Type messages its own way).

Deliberate departures from CPython, filtered out below by name and counted on
stderr (each predicate is asked before CPython evaluates the row, since some
of these rows would not finish in CPython):

- exact_power_bound: an exact power of a fraction with an exponent beyond
  100000 in magnitude is refused (Unsupported "an exact power beyond
  100000"); CPython computes it.
- integral_exponent_beyond_64_bits: an integral Fraction exponent whose
  numerator does not fit 64 bits is refused; CPython computes the power.
- big_integer_exponent_takes_float_power: a Fraction raised to an integer
  beyond 64 bits goes through the float power; CPython computes it exactly.
- fraction_beyond_double_range_is_infinite: a Fraction beyond the double range
  that meets a float or complex operand is converted to an infinity and the
  float operation goes on; CPython raises OverflowError.
- ascii_digits_only, ascii_white_space, no_digit_separators: the number text
  reader takes ASCII digits, trims ASCII white space and knows no "_";
  CPython's Fraction(str) accepts Unicode digits and space and separators.
- decimal_power_bound: a decimal text whose power of ten passes 100000 in
  magnitude (or whose exponent does not fit 64 bits) is refused; CPython
  reads it.
"""

import math
import operator
import random
import struct
import sys
from fractions import Fraction

sys.set_int_max_str_digits(0)

INT64_MIN = -(1 << 63)
INT64_MAX = (1 << 63) - 1
EXACT_POWER_BOUND = 100000
LARGEST_RESULT_DIGITS = 2000  # larger exact results are left to the unit tests
MAX_FINITE = 1.7976931348623157e308

OPS = {
    "add": operator.add,
    "sub": operator.sub,
    "mul": operator.mul,
    "div": operator.truediv,
    "floordiv": operator.floordiv,
    "mod": operator.mod,
    "pow": operator.pow,
}


# ---------------------------------------------------------------- encoding

def bits(x):
    return struct.pack(">d", x).hex()


def encode(v):
    if v is None:
        return "n"
    if isinstance(v, bool):
        return "b:1" if v else "b:0"
    if isinstance(v, int):
        return f"i:{v}"
    if isinstance(v, Fraction):
        return f"q:{v.numerator}/{v.denominator}"
    if isinstance(v, float):
        return "f:" + bits(v)
    if isinstance(v, complex):
        return f"c:{bits(v.real)},{bits(v.imag)}"
    if isinstance(v, str):
        return "s:" + v.encode("utf-8").hex()
    raise TypeError(type(v))


def too_large(v):
    if isinstance(v, Fraction):
        return v.numerator.bit_length() + v.denominator.bit_length() > LARGEST_RESULT_DIGITS * 3
    if isinstance(v, int) and not isinstance(v, bool):
        return v.bit_length() > LARGEST_RESULT_DIGITS * 3
    return False


# ---------------------------------------------------------------- departures

def beyond_double_range(v):
    if not isinstance(v, Fraction):
        return False
    try:
        float(v)
        return False
    except OverflowError:
        return True


def integral_exponent(v):
    return isinstance(v, int) or (isinstance(v, Fraction) and v.denominator == 1)


def exact_power_bound(op, args):
    if op != "pow":
        return False
    base, e = args
    if not integral_exponent(e) or isinstance(base, (float, complex)):
        return False
    if not isinstance(base, Fraction) and not (isinstance(e, Fraction) and e < 0):
        return False
    return INT64_MIN <= int(e) <= INT64_MAX and abs(int(e)) > EXACT_POWER_BOUND


def integral_exponent_beyond_64_bits(op, args):
    return (op == "pow" and isinstance(args[1], Fraction) and args[1].denominator == 1
            and not INT64_MIN <= args[1].numerator <= INT64_MAX)


def big_integer_exponent_takes_float_power(op, args):
    return (op == "pow" and isinstance(args[0], Fraction) and isinstance(args[1], int)
            and not isinstance(args[1], bool) and not INT64_MIN <= args[1] <= INT64_MAX)


def fraction_beyond_double_range_is_infinite(op, args):
    if not any(beyond_double_range(a) for a in args):
        return False
    if any(isinstance(a, (float, complex)) for a in args):
        return True
    return op == "pow" and not integral_exponent(args[1])


DEPARTURES = {
    "exact_power_bound": exact_power_bound,
    "integral_exponent_beyond_64_bits": integral_exponent_beyond_64_bits,
    "big_integer_exponent_takes_float_power": big_integer_exponent_takes_float_power,
    "fraction_beyond_double_range_is_infinite": fraction_beyond_double_range_is_infinite,
}


def is_ascii_text(text):
    return all(ord(c) < 128 for c in text)


def text_departure(text):
    stripped = text.strip()
    if stripped != text.strip(" \t\n\r\f\v"):
        return "ascii_white_space"
    if any(c.isdigit() and not "0" <= c <= "9" for c in text):
        return "ascii_digits_only"
    if "_" in text:
        return "no_digit_separators"
    body = stripped.lstrip("+-")
    if "/" not in body and "e" in body.lower():
        mantissa, _, exponent = body.lower().partition("e")
        point = mantissa.find(".")
        after = 0 if point < 0 else len(mantissa) - point - 1
        try:
            k = int(exponent) - after
        except ValueError:
            return None
        if not INT64_MIN <= int(exponent) <= INT64_MAX or abs(k) > EXACT_POWER_BOUND:
            return "decimal_power_bound"
    return None


# ---------------------------------------------------------------- rows

departed = {}
skipped = 0


def depart(name):
    departed[name] = departed.get(name, 0) + 1


def result_text(fn):
    try:
        v = fn()
    except ZeroDivisionError:
        return "E:ZeroDivision"
    except OverflowError:
        return "E:Overflow"
    except TypeError:
        return "E:Type"
    if too_large(v):
        return None
    return encode(v)


def power_too_large(base, e):
    """An exact power whose size estimate passes the table's limit."""
    if not integral_exponent(e) or not isinstance(base, (int, Fraction)):
        return False
    q = Fraction(base)
    size = (q.numerator.bit_length() + q.denominator.bit_length()) * abs(int(e))
    return size > LARGEST_RESULT_DIGITS * 3


def operator_rows(operands_a, operands_b, ops):
    global skipped
    rows = []
    for op in ops:
        for a in operands_a:
            for b in operands_b:
                if not (isinstance(a, Fraction) or isinstance(b, Fraction)):
                    continue
                name = next((n for n, covers in DEPARTURES.items() if covers(op, (a, b))), None)
                if name:
                    depart(name)
                    continue
                if op == "pow" and power_too_large(a, b):
                    skipped += 1
                    continue
                r = result_text(lambda: OPS[op](a, b))
                if r is None:
                    skipped += 1
                    continue
                rows.append(f"{op} {encode(a)} {encode(b)} = {r}")
    return rows


FRACTIONS = [
    Fraction(1, 2), Fraction(-1, 2), Fraction(7, 2), Fraction(-7, 2), Fraction(2, 3), Fraction(-2, 3),
    Fraction(0), Fraction(1), Fraction(3), Fraction(-5, 7), Fraction(355, 113),
    Fraction(2**70 + 1, 3), Fraction(-1, 2**80),
]
# Fractions beyond the double range, paired with a few partners only: their
# rows are long, and the cross product would dominate the table.
FRACTIONS_BEYOND_DOUBLES = [Fraction(10**400, 3), Fraction(-1, 10**400)]
PARTNERS_BEYOND_DOUBLES = [Fraction(1, 2), Fraction(-7, 2), 1, 0, 0.5, 1e300, math.inf, complex(1, -1), None]
OTHERS = [
    0, 1, -2, 2, 7, 2**64, -(2**70), True, False,
    0.5, -0.0, 0.0, 1.5, -2.25, 1e300, math.inf, -math.inf, math.nan,
    complex(2, 0), complex(1, -1), complex(0, 0),
    "ab", None,
]
EXPONENTS = [
    0, 1, 2, 3, -1, -2, -3, True, False, 100000, 100001, -100001, 2**64,
    Fraction(3), Fraction(-1), Fraction(0), Fraction(1, 2), Fraction(-1, 3), Fraction(2**64),
    0.5, -0.5, 2.0, complex(0, 1), "x",
]
POWER_BASES = [0, 1, 2, -8, True, 2**64, 2.0, -8.0, 0.0, complex(1, 1), "x"]


def all_operator_rows():
    rows = []
    arith = ("add", "sub", "mul", "div", "floordiv", "mod")
    rows += operator_rows(FRACTIONS, FRACTIONS, arith)
    rows += operator_rows(FRACTIONS, OTHERS, arith)
    rows += operator_rows(OTHERS, FRACTIONS, arith)
    rows += operator_rows(FRACTIONS_BEYOND_DOUBLES, PARTNERS_BEYOND_DOUBLES, arith)
    rows += operator_rows(PARTNERS_BEYOND_DOUBLES, FRACTIONS_BEYOND_DOUBLES, arith)
    rows += operator_rows(FRACTIONS, EXPONENTS, ("pow",))
    rows += operator_rows(POWER_BASES, [e for e in EXPONENTS if isinstance(e, Fraction)], ("pow",))
    for a in FRACTIONS + FRACTIONS_BEYOND_DOUBLES:
        rows.append(f"neg {encode(a)} = {encode(-a)}")
    return rows


def sample_doubles(rng, n):
    out = []
    while len(out) < n:
        x = struct.unpack(">d", rng.getrandbits(64).to_bytes(8, "big"))[0]
        if math.isfinite(x):
            out.append(x)
    out += [rng.uniform(-1000, 1000) for _ in range(n)]
    out += [round(rng.uniform(-100, 100), rng.randrange(0, 6)) for _ in range(n)]
    return out


CHOSEN_DOUBLES = [
    0.1, 0.75, 0.5, -2.5, 123.0, 1e-07, 1e16, 1e+22, 2.0**60, -0.0, 0.0, 5e-324,
    2.2250738585072014e-308, MAX_FINITE, 1 / 3, 0.3, 1e-05, 0.0001, 1e15, 123456789012345.6,
]


def ratio_rows(doubles):
    return [f"{encode(x)} = {encode(Fraction(x))}" for x in doubles]


def text_rows(doubles):
    rows = []
    for x in doubles + [math.inf, -math.inf, math.nan]:
        try:
            r = encode(Fraction(repr(x)))
        except ValueError:
            r = "none"
        rows.append(f"{encode(x)} = {r}")
    return rows


PARSE_TEXTS = [
    "1/2", "-3/4", "+5/10", " 7/14 ", "\t-1/3\n", "0/5", "1/0", "1/-2", "/2", "2/", "1/2/3", "1 /2",
    "1/2e3", "1e5/2", "1.5/2", "-", "+", "",
    "1.5", "1.", ".5", ".", "-.5", "+.5e1", "1e5", "1E-5", "1e+05", "-0.0", "0", "00012.3400",
    "1e", "e5", "1.2.3", "--1", "+-1", "- 1", "1e+-5", "1e5.0", "0x10", "inf", "nan", "Infinity",
    "1.5e100000", "12345678901234567890e-99990", "1e100000", "1e-100000",
    "1e100001", "1e-100001", "1.5e-99999", "1e9223372036854775807", "1e9223372036854775808",
    "1e-9223372036854775808", "1e-9223372036854775809",
    "1_000", "1/2_0", "\u0661\u0662", "\u00a01.5", "1.5\u2003",
]


def parse_rows():
    rows = []
    for text in PARSE_TEXTS:
        name = text_departure(text)
        if name:
            depart(name)
            continue
        try:
            q = Fraction(text)
            r = encode(q) if not too_large(q) else None
        except (ValueError, ZeroDivisionError):
            r = "none"
        if r is None:
            global skipped
            skipped += 1
            continue
        rows.append(f"{encode(text)} = {r}")
    return rows


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    rng = random.Random(20261213)
    doubles = CHOSEN_DOUBLES + sample_doubles(rng, 100)
    tables = {
        "operators.txt": all_operator_rows(),
        "ratio.txt": ratio_rows(doubles),
        "text.txt": text_rows(doubles),
        "parse.txt": parse_rows(),
    }
    for name, rows in tables.items():
        with open(f"{out}/{name}", "w") as f:
            f.write("\n".join(rows) + "\n")
        print(f"{name}: {len(rows)} rows", file=sys.stderr)
    for name, count in sorted(departed.items()):
        print(f"departure {name}: {count} rows left out", file=sys.stderr)
    print(f"too large to tabulate: {skipped}", file=sys.stderr)


if __name__ == "__main__":
    main()
