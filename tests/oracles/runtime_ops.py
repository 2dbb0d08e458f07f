#!/usr/bin/env python3
"""CPython's answers for the runtime's operators and built-ins.

    runtime_ops.py GROUP            a random sample of rows on stdout
    runtime_ops.py --golden DIR     the committed tables of chosen rows

GROUP is one of arith (+ - * / // % unary -), pow (**), compare (< <= ==),
minmax (min max) and builtins (abs int float sum).

Rows, one a line (oracle_runtime_ops_check and the engine's unit tests read
them):

    <op> <operand> [<operand> ...] = <result>

<op> is add sub mul div floordiv mod pow neg lt le eq min max abs int float
or sum. min and max take their arguments as given (one iterable, or several
candidates); sum takes an iterable and an optional start. Values are written
without spaces:

    n                   None
    b:0 b:1             False, True
    i:<decimal>         an integer of any size
    f:<16 hex digits>   a double by its IEEE 754 bit pattern
    c:<16 hex>,<16 hex> a complex number, real part then imaginary part
    s:<hex>             a text by its UTF-8 bytes in hex (s: is the empty text)
    l[...] t[...]       a list, a tuple: items separated by commas
    S[...]              a set, its items in the order they are added
    d[...]              a dict: key, value, key, value ...

A result is a value, or an error: E:ZeroDivision, E:Overflow, E:Type (the
variant only, since the runtime words its Type messages its own way) or
E:Value:<message> (the message is compared: the runtime's Value messages are
CPython's). A set result is compared without regard to order.

A sample starts with "seed <n> <group>" and ends with "end <count>", so a
generator that dies early fails the check instead of passing a short run.
The seed is fixed (oracle_sample.py) unless OV_ORACLE_SEED gives one;
OV_ORACLE_SAMPLE=small shrinks the samples.

Rows on which the runtime deliberately differs from CPython are left out by
the DEPARTURES below and counted by name on stderr; rows whose result is too
large to tabulate are counted under SKIPS.
"""

import math
import operator
import os
import struct
import sys

import oracle_sample  # noqa: E402
import unicodedata

sys.set_int_max_str_digits(0)

INT_TEXT_DIGIT_LIMIT = 4300
INT64_MIN = -(1 << 63)
INT64_MAX = (1 << 63) - 1
EXACT_BITS_LIMIT = 1 << 22  # the runtime's bound on exact products and powers
LARGEST_RESULT_BITS = 20000  # larger exact results are left to the unit tests
LARGEST_REPETITION = 64
INF = float("inf")
NAN = float("nan")
MAX_FINITE = 1.7976931348623157e308

GROUPS = {
    "arith": ("add", "sub", "mul", "div", "floordiv", "mod", "neg"),
    "pow": ("pow",),
    "compare": ("lt", "le", "eq"),
    "minmax": ("min", "max"),
    "builtins": ("abs", "int", "float", "sum"),
}

SAMPLE_SIZES = {"default": 20_000, "small": 1_000}  # rows per operation


# ---------------------------------------------------------------- values

class SetOf(tuple):
    """A set operand: its items in the order in which the runtime adds them
    (CPython's set forgets that order)."""


class DictOf(tuple):
    """A dict operand: a tuple of (key, value) pairs."""


def bits(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def encode(v):
    if v is None:
        return "n"
    if isinstance(v, bool):
        return "b:1" if v else "b:0"
    if isinstance(v, int):
        return "i:%d" % v
    if isinstance(v, float):
        return "f:" + bits(v)
    if isinstance(v, complex):
        return "c:%s,%s" % (bits(v.real), bits(v.imag))
    if isinstance(v, str):
        return "s:" + v.encode("utf-8").hex()
    if isinstance(v, DictOf):
        return "d[" + ",".join(encode(k) + "," + encode(x) for k, x in v) + "]"
    if isinstance(v, dict):
        return "d[" + ",".join(encode(k) + "," + encode(x) for k, x in v.items()) + "]"
    if isinstance(v, SetOf):
        return "S[" + ",".join(encode(x) for x in v) + "]"
    if isinstance(v, (set, frozenset)):
        return "S[" + ",".join(encode(x) for x in v) + "]"
    if isinstance(v, list):
        return "l[" + ",".join(encode(x) for x in v) + "]"
    if isinstance(v, tuple):
        return "t[" + ",".join(encode(x) for x in v) + "]"
    raise TypeError("cannot encode %r" % (v,))


def to_python(v):
    """The CPython object of an operand, built afresh (no two operands share
    an object, so CPython's identity shortcuts never meet a NaN twice)."""
    if isinstance(v, float):
        return from_bits(int(bits(v), 16))
    if isinstance(v, complex):
        return complex(to_python(v.real), to_python(v.imag))
    if isinstance(v, DictOf):
        return {to_python(k): to_python(x) for k, x in v}
    if isinstance(v, SetOf):
        return {to_python(x) for x in v}
    if isinstance(v, list):
        return [to_python(x) for x in v]
    if isinstance(v, tuple):
        return tuple(to_python(x) for x in v)
    return v


def walk(v):
    """v and every value nested in it."""
    yield v
    if isinstance(v, DictOf):
        for k, x in v:
            yield from walk(k)
            yield from walk(x)
    elif isinstance(v, (list, tuple)):
        for x in v:
            yield from walk(x)


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def is_number(v):
    return isinstance(v, (int, float))


def is_nan(v):
    return isinstance(v, float) and math.isnan(v)


def double_of_int(n):
    try:
        return float(n)
    except OverflowError:
        return None


def inexact_as_double(n):
    d = double_of_int(n)
    return d is not None and int(d) != n


# ---------------------------------------------------------------- CPython

ERRORS = ((ZeroDivisionError, "ZeroDivision"), (OverflowError, "Overflow"), (TypeError, "Type"),
          (ValueError, "Value"))


def int_of_text(text):
    previous = sys.get_int_max_str_digits()
    sys.set_int_max_str_digits(INT_TEXT_DIGIT_LIMIT)
    try:
        return int(text)
    finally:
        sys.set_int_max_str_digits(previous)


OPERATIONS = {
    "add": operator.add, "sub": operator.sub, "mul": operator.mul, "div": operator.truediv,
    "floordiv": operator.floordiv, "mod": operator.mod, "pow": operator.pow, "neg": operator.neg,
    "lt": operator.lt, "le": operator.le, "eq": operator.eq, "min": min, "max": max,
    "abs": abs, "int": lambda x: int_of_text(x) if isinstance(x, str) else int(x), "float": float,
    "sum": sum,
}
UNARY = ("neg", "abs", "int", "float")


def outcome(op, args):
    """("ok", value) or ("err", variant, message)."""
    try:
        return ("ok", OPERATIONS[op](*[to_python(a) for a in args]))
    except BaseException as error:  # noqa: B902 - mapped below or re-raised
        for kind, variant in ERRORS:
            if isinstance(error, kind):
                return ("err", variant, str(error))
        raise


def encode_outcome(result):
    if result[0] == "ok":
        return encode(result[1])
    variant, message = result[1], result[2]
    return "E:Value:" + message if variant == "Value" else "E:" + variant


# ---------------------------------------------------------------- departures

ORDER_OPS = ("lt", "le", "min", "max")


def flat(args):
    return [x for a in args for x in walk(a)]


def int_meets_float(op, args):
    if op not in ("eq",) + ORDER_OPS:
        return False
    values = flat(args)
    floats = any(isinstance(x, (float, complex)) for x in values)
    small = any(is_int(x) and INT64_MIN <= x <= INT64_MAX and inexact_as_double(x) for x in values)
    big = any(is_int(x) and inexact_as_double(x) for x in values)
    complexes = any(isinstance(x, complex) for x in values)
    return (small and floats) or (big and complexes)


def small_int_true_division(op, args):
    return op == "div" and all(isinstance(a, int) and INT64_MIN <= a <= INT64_MAX for a in args) and \
        any(inexact_as_double(a) for a in args)


def sequence_holds_nan(op, args):
    if op not in ORDER_OPS:
        return False
    candidates = args
    if op in ("min", "max") and len(args) == 1 and isinstance(args[0], (list, tuple)):
        candidates = args[0]
    return any(isinstance(c, (list, tuple)) and any(is_nan(x) for x in walk(c)) for c in candidates)


def nan_against_big_int(op, args):
    if op not in ORDER_OPS:
        return False
    values = flat(args)
    return any(is_nan(x) for x in values) and any(is_int(x) and not INT64_MIN <= x <= INT64_MAX for x in values)


def sequence_kind(v):
    return isinstance(v, (str, list)) or (isinstance(v, tuple) and not isinstance(v, (SetOf, DictOf)))


def repeat_pair(op, args):
    """(sequence, count) of a repetition, or None."""
    if op != "mul" or len(args) != 2:
        return None
    a, b = args
    if sequence_kind(a) and isinstance(b, int):
        return a, b
    if sequence_kind(b) and isinstance(a, int):
        return b, a
    return None


def tuple_repeat(op, args):
    pair = repeat_pair(op, args)
    return pair is not None and isinstance(pair[0], tuple)


def bool_repeat(op, args):
    pair = repeat_pair(op, args)
    return pair is not None and isinstance(pair[1], bool)


def big_repeat(op, args):
    pair = repeat_pair(op, args)
    return pair is not None and not INT64_MIN <= pair[1] <= INT64_MAX


def list_set_difference(op, args):
    return op == "sub" and all(isinstance(a, (list, SetOf)) for a in args) and \
        not all(isinstance(a, SetOf) for a in args)


def text_percent(op, args):
    return op == "mod" and isinstance(args[0], str)


def big_product(op, args):
    if op != "mul" or not all(is_int(a) or isinstance(a, bool) for a in args):
        return False
    if all(INT64_MIN <= a <= INT64_MAX for a in args):
        return False
    return abs(args[0]).bit_length() + abs(args[1]).bit_length() - 1 > EXACT_BITS_LIMIT and \
        (args[0] * args[1]).bit_length() > EXACT_BITS_LIMIT


def power_estimate(base, exponent):
    return (abs(base).bit_length() - 1) * exponent


def big_power(op, args):
    if op != "pow" or not all(isinstance(a, int) for a in args):
        return False
    base, exponent = args
    if exponent < 0 or base in (0, 1, -1):
        return False
    small = all(INT64_MIN <= a <= INT64_MAX for a in args)
    if small and exponent >= 1 << 32:
        return True
    if not small and exponent >= 1 << 63:
        return True
    return power_estimate(base, exponent) > EXACT_BITS_LIMIT


def complex_with_huge_int(op, args, result):
    if op == "sum":
        # the additions of sum() meet such pairs also when a running integer
        # sum grows past the double range
        values = list(args[0]) + list(args[1:]) if isinstance(args[0], list) else []
        return any(isinstance(a, complex) for a in values) and result[0] == "err" and result[1] == "Overflow"
    return op in ("add", "sub", "mul", "div", "pow") and any(isinstance(a, complex) for a in args) and \
        any(is_int(a) and double_of_int(a) is None for a in args)


def complex_power_path(args):
    a, b = args
    if isinstance(a, complex) or isinstance(b, complex):
        return True
    # a negative base with a finite fractional exponent goes through the
    # complex power as well
    return is_number(a) and is_number(b) and a < 0 and isinstance(b, float) and math.isfinite(b) and \
        b != math.trunc(b)


def parts(v):
    if isinstance(v, complex):
        return [v.real, v.imag]
    d = double_of_int(v) if isinstance(v, int) else v
    return [d, 0.0]


def complex_power_overflow(op, args, result):
    if op != "pow" or not complex_power_path(args):
        return False
    try:
        finite_inputs = all(math.isfinite(x) for a in args for x in parts(a))
    except TypeError:
        return False
    if result[0] == "err":
        return result[1] == "Overflow" and not finite_inputs
    value = result[1]
    return finite_inputs and isinstance(value, complex) and (math.isnan(value.real) or math.isnan(value.imag))


def neumaier(values):
    f, c = values[0], 0.0
    for x in values[1:]:
        t = f + x
        c += (f - t) + x if abs(f) >= abs(x) else (x - t) + f
        f = t
    return f + c if c and math.isfinite(c) else f


def compensated_sum(op, args, result):
    """Python before 3.12 adds the floats of sum() without compensation."""
    if op != "sum" or sys.version_info >= (3, 12) or result[0] != "ok":
        return False
    if not isinstance(args[0], list):
        return False
    items = list(args[0])
    acc = args[1] if len(args) > 1 else 0
    while items and is_int(acc) and isinstance(items[0], int):
        acc += items.pop(0)
    if not items or not all(is_number(x) for x in [acc] + items):
        return False
    try:
        ours = neumaier([float(acc)] + [float(x) for x in items])
    except OverflowError:
        return False
    return bits(ours) != bits(result[1]) and not (math.isnan(ours) and math.isnan(result[1]))


def divisor_first(op, args):
    """/ converts and tests the divisor before the dividend."""
    if op != "div" or not all(is_number(a) for a in args):
        return False
    a, b = args
    return is_int(a) and double_of_int(a) is None and isinstance(b, float) and b == 0.0


def zero_quotient_sign(op, args):
    a, b = args if len(args) == 2 else (None, None)
    return op == "div" and isinstance(a, int) and isinstance(b, int) and a == 0 and b < 0 and \
        not INT64_MIN <= b <= INT64_MAX


def negative_infinity_fractional_power(op, args):
    if op != "pow" or not all(is_number(a) for a in args):
        return False
    x, y = args
    return x == -INF and isinstance(y, float) and math.isfinite(y) and y != math.trunc(y)


def complex_power_errno(op, args, result):
    if op != "pow" or not complex_power_path(args) or result[0] != "err" or result[1] != "ZeroDivision":
        return False
    try:
        base, exponent = parts(args[0]), parts(args[1])
    except TypeError:
        return False
    if base == [0.0, 0.0]:
        return False
    # A negative integral power of up to 100 divides 1 by the power, which
    # may underflow to a zero: ZeroDivision on both sides.
    c, d = exponent
    return not (d == 0.0 and math.isfinite(c) and c.is_integer() and -100.0 <= c < 0.0)


def complex_abs_stale_errno(op, args, result):
    if op != "abs" or not isinstance(args[0], complex) or result[0] != "err" or result[1] != "Overflow":
        return False
    z = args[0]
    return (math.isnan(z.real) or math.isnan(z.imag)) and not (math.isinf(z.real) or math.isinf(z.imag))


def complex_abs_libm(op, args, result):
    if op != "abs" or not isinstance(args[0], complex) or result[0] != "ok":
        return False
    return bits(result[1]) != bits(math.hypot(args[0].real, args[0].imag))


def bool_start_sum(op, args):
    return op == "sum" and len(args) == 2 and isinstance(args[1], bool) and isinstance(args[0], list) and \
        all(is_number(x) for x in args[0])


def text_start(op, args):
    return op == "sum" and len(args) == 2 and isinstance(args[1], str)


def max_empty(op, args, result):
    return op == "max" and result[0] == "err" and result[2] == "max() arg is an empty sequence"


def separators_around_int(op, args):
    return op == "int" and isinstance(args[0], str) and any("\x1c" <= ch <= "\x1f" for ch in args[0])


def unicode_digits(op, args):
    return op in ("int", "float") and isinstance(args[0], str) and \
        any(ord(ch) > 127 and unicodedata.decimal(ch, None) is not None for ch in args[0])


def repr_escapes(op, args, result):
    return op in ("int", "float") and result[0] == "err" and result[1] == "Value" and \
        isinstance(args[0], str) and any(ord(ch) > 127 and not ch.isprintable() for ch in args[0])


# name: (reason, whether it needs CPython's result, predicate)
DEPARTURES = {
    "int-meets-float-as-double": (
        "==, <, <=, min and max compare an Int with a Float (and any integer with a complex) as doubles, "
        "so an integer beyond 2**53 is rounded first", False, int_meets_float),
    "int-true-division-as-doubles": (
        "/ of two 64-bit integers divides their nearest doubles; CPython rounds the exact quotient",
        False, small_int_true_division),
    "nan-in-sequence-order": (
        "ordering lists or tuples that hold a NaN is Unsupported 'nan'; CPython answers False",
        False, sequence_holds_nan),
    "nan-against-big-int": (
        "ordering a NaN against a BigInt goes through the exact comparison: Unsupported 'nan'",
        False, nan_against_big_int),
    "list-set-difference": (
        "list - list, list - set and set - list are a set difference; CPython refuses them",
        False, list_set_difference),
    "tuple-repeat": ("a tuple times an integer is unsupported", False, tuple_repeat),
    "bool-repeat-count": ("only an Int count repeats a text or list, a Bool count is unsupported", False,
                          bool_repeat),
    "big-int-repeat-count": ("a BigInt count is unsupported (Type); CPython raises OverflowError", False,
                             big_repeat),
    "text-percent-format": ("% on a text does no formatting: unsupported", False, text_percent),
    "big-product-limit": ("a product of integers over 4,194,304 bits is Unsupported", False, big_product),
    "big-power-limit": (
        "an integer power past the 4,194,304-bit estimate, or with an exponent of 2**32 or more (2**63 "
        "for a BigInt operand), is Unsupported", False, big_power),
    "complex-with-huge-int": (
        "an integer beyond the double range has no complex parts: the pair is unsupported (Type); CPython "
        "raises OverflowError", True, complex_with_huge_int),
    "complex-power-overflow": (
        "a complex power is Overflow when its parts are finite and a result part is not (NaN included); "
        "CPython flags only infinite parts, whatever the operands", True, complex_power_overflow),
    "complex-power-errno": (
        "CPython reports a C library domain error inside a complex power (cos or sin of an infinity) as "
        "ZeroDivisionError; here a complex zero base is the only ZeroDivision", True, complex_power_errno),
    "complex-abs-stale-errno": (
        "abs() of a complex with a NaN part is NaN; CPython 3.11 may raise OverflowError from an errno left "
        "by an earlier operation", True, complex_abs_stale_errno),
    "complex-abs-hypot": (
        "abs() of a complex is the scaled, compensated norm of math.hypot; CPython 3.11's abs() calls the C "
        "library's hypot, which can differ in the last bit", True, complex_abs_libm),
    "negative-infinity-fractional-power": (
        "-inf to a finite fractional power goes through the complex power (the negative-base rule comes "
        "before the infinities); CPython gives inf or 0.0", False, negative_infinity_fractional_power),
    "division-checks-divisor-first": (
        "/ converts and tests the divisor first: an integer beyond the double range over 0.0 is ZeroDivision, "
        "CPython's Overflow comes from the dividend", False, divisor_first),
    "big-int-zero-quotient-sign": (
        "0 / a negative BigInt rounds the exact quotient 0 to 0.0; CPython gives -0.0", False,
        zero_quotient_sign),
    "bool-start-sum": (
        "sum() with a Bool start adds numbers in doubles (the float phase takes a Bool accumulator); CPython "
        "keeps integers", False, bool_start_sum),
    "compensated-sum": ("sum() adds floats with Neumaier's compensation (CPython 3.12's rule)", True,
                        compensated_sum),
    "sum-text-start": ("sum() accepts a text start and concatenates", False, text_start),
    "max-empty-message": ("max() of an empty iterable says 'min() arg is an empty sequence'", True,
                          max_empty),
    "int-text-separators": (
        "int() strips Unicode White_Space only; CPython strips the separators U+001C..U+001F too", False,
        separators_around_int),
    "unicode-digits": ("int() and float() read ASCII digits only", False, unicode_digits),
    "text-repr-escapes": (
        "a text in a message is quoted without CPython's escapes for non-printable non-ASCII characters",
        True, repr_escapes),
}


def oversized(op, args):
    """True for a row whose result would be too large to tabulate."""
    if op == "pow" and all(isinstance(a, int) for a in args):
        base, exponent = args
        return exponent > 0 and base not in (0, 1, -1) and \
            (abs(base).bit_length()) * exponent > LARGEST_RESULT_BITS
    pair = repeat_pair(op, args)
    if pair is not None and INT64_MIN <= pair[1] <= INT64_MAX:
        return len(pair[0]) > 0 and pair[1] > LARGEST_REPETITION
    return False


# Rows left out for a reason other than a departure, counted like them.
SKIPS = {
    "oversized-result": ("an exact power or repetition too large for a table (the unit tests cover the size "
                         "limits)", oversized),
}


class Tally:
    def __init__(self):
        self.counts = {}

    def add(self, name):
        self.counts[name] = self.counts.get(name, 0) + 1

    def lines(self, prefix):
        out = []
        for name, count in sorted(self.counts.items()):
            kind = "skip" if name in SKIPS else "departure"
            out.append("%s%d row%s left out for the %s %s" % (prefix, count, "" if count == 1 else "s", kind, name))
        return out


def make_row(op, args, tally):
    """The row of op on args, or None when a departure or skip covers it."""
    for name, (_, needs_result, covers) in DEPARTURES.items():
        if not needs_result and covers(op, args):
            tally.add(name)
            return None
    for name, (_, covers) in SKIPS.items():
        if covers(op, args):
            tally.add(name)
            return None
    result = outcome(op, args)
    for name, (_, needs_result, covers) in DEPARTURES.items():
        if needs_result and covers(op, args, result):
            tally.add(name)
            return None
    return "%s %s = %s" % (op, " ".join(encode(a) for a in args), encode_outcome(result))


# ---------------------------------------------------------------- pools

BOUNDARY_INTS = [
    0, 1, -1, 2, -2, 3, -3, 7, -7, 10, 255, 256, -256, 1 << 31, 1 << 32, (1 << 53) - 1, 1 << 53, (1 << 53) + 1,
    -(1 << 53) - 1, 1 << 62, INT64_MAX, INT64_MAX - 1, INT64_MIN, INT64_MIN + 1, 1 << 63, INT64_MIN - 1,
    1 << 64, (1 << 64) + 1, 1 << 70, -(1 << 70) + 1, 10 ** 20, 3 ** 200, -(7 ** 150), 1 << 1023,
    (1 << 1024) - (1 << 970), (1 << 1024) - (1 << 969), 1 << 1024, -(1 << 1024), 10 ** 400,
]
BOUNDARY_FLOATS = [
    0.0, -0.0, 1.0, -1.0, 0.5, 1.5, -2.5, 3.0, 0.1, 1 / 3, 7.0, -7.0, 2.0 ** 53, 2.0 ** 53 + 2, 2.0 ** 63,
    -2.0 ** 63, 2.0 ** 64, 2.0 ** 70, 1e16, 1e308, MAX_FINITE, -MAX_FINITE, 5e-324, -5e-324,
    2.2250738585072014e-308, 1e-300, 123.456, 1e22, 9.2e18, -9.2e18, math.nextafter(2.0 ** 63, 0.0), 1e19,
    INF, -INF, NAN, -NAN,
]
BOUNDARY_COMPLEX = [
    0j, complex(-0.0, 0.0), complex(0.0, -0.0), 1 + 2j, complex(-1.5, 0.5), complex(INF, 0.0), complex(0.0, INF),
    complex(NAN, 0.0), complex(0.0, NAN), complex(NAN, NAN), complex(1e308, 1e308), complex(INF, NAN),
    complex(2.0, 0.0), 1j, -1j, complex(1e-320, 0.0), complex(3.0, -4.0), complex(1.5e308, 1.5e308),
]
TEXTS = ["", "a", "ab", "B", "abc", "h\u00e9llo", "\u00e9", "\U0001f600", "1", " 1 "]
CONTAINERS = [
    [], [1], [1, 2], [1, 2.5], [NAN], [1, [2]], ["a"], [1, 2, 2, 3], [2], [1.0], [1, 2, 0], [1, 3],
    (), (1,), (1, 2), (1, "a"), (2.5,), (1, 3), (1, 2, 0),
    SetOf(()), SetOf((1, 2)), SetOf((1,)), SetOf((1, 2, 3)), SetOf((2, "a")), SetOf((1.0, 2)),
    DictOf(()), DictOf(((1, 2),)), DictOf(((1, 2), (3, 4))), DictOf(((3, 4), (1, 2))),
]
SCALARS = BOUNDARY_INTS + [True, False] + BOUNDARY_FLOATS + BOUNDARY_COMPLEX + TEXTS + [None]
EVERYTHING = SCALARS + CONTAINERS


def random_int(rng):
    r = rng.random()
    if r < 0.3:
        return rng.randint(-10, 10)
    if r < 0.45:
        return rng.choice(BOUNDARY_INTS) + rng.choice((0, 0, 1, -1))
    if r < 0.6:
        return rng.randint(INT64_MIN, INT64_MAX)
    if r < 0.7:
        return rng.randint(-(1 << 54), 1 << 54)
    if r < 0.8:
        return rng.randint(-10 ** 6, 10 ** 6)
    if r < 0.97:
        return rng.getrandbits(rng.randint(1, 300)) * rng.choice((1, -1))
    return rng.getrandbits(rng.randint(300, 1100)) * rng.choice((1, -1))


def random_float(rng):
    r = rng.random()
    if r < 0.2:
        return rng.choice(BOUNDARY_FLOATS)
    if r < 0.45:
        return from_bits(rng.getrandbits(64))
    if r < 0.65:
        return float("%s%de%d" % (rng.choice("+-"), rng.randrange(1, 10 ** rng.randint(1, 6)), rng.randint(-8, 8)))
    if r < 0.8:
        return float(rng.randint(-1000, 1000)) * rng.choice((1.0, 0.5, 0.25))
    width = rng.randint(1, 53)
    return math.ldexp(rng.randrange(1, 1 << width), rng.randint(-1100, 1024 - width)) * rng.choice((1, -1))


def random_part(rng):
    r = rng.random()
    if r < 0.3:
        return rng.choice((0.0, -0.0, 1.0, -1.0, 2.0, 0.5, INF, -INF, NAN, 1e308, 1e-320))
    if r < 0.7:
        return float(rng.randint(-20, 20)) * rng.choice((1.0, 0.5))
    return random_float(rng)


def random_complex(rng):
    if rng.random() < 0.15:
        return rng.choice(BOUNDARY_COMPLEX)
    return complex(random_part(rng), random_part(rng))


def random_text(rng):
    if rng.random() < 0.3:
        return rng.choice(TEXTS)
    return "".join(rng.choice("ab1 \u00e9B") for _ in range(rng.randint(0, 4)))


def random_number(rng):
    r = rng.random()
    if r < 0.45:
        return random_int(rng)
    if r < 0.5:
        return rng.choice((True, False))
    return random_float(rng)


def random_sequence_item(rng, depth):
    r = rng.random()
    if r < 0.5:
        return rng.randint(-3, 3)
    if r < 0.65:
        return rng.choice((0.0, 1.0, 2.5, -1.5, NAN, INF, 1e300))
    if r < 0.75:
        return random_int(rng)
    if r < 0.85:
        return rng.choice(("a", "b", "ab", ""))
    if r < 0.92 and depth < 2:
        return random_container(rng, depth + 1, sequences_only=True)
    return rng.choice((None, True, False, 1j))


def random_container(rng, depth=0, sequences_only=False):
    r = rng.random()
    count = rng.randint(0, 4)
    items = [random_sequence_item(rng, depth) for _ in range(count)]
    if r < 0.5 or (sequences_only and r < 0.75):
        return items
    if r < 0.75 or sequences_only:
        return tuple(items)
    if r < 0.93:
        members = []
        for _ in range(count):
            x = rng.choice((0, 1, 2, 3, 5, "a", "b", (1, 2)))
            if x not in members:
                members.append(x)
        return SetOf(members)
    pairs = {}
    for _ in range(count):
        pairs[rng.choice((1, 2, "a"))] = rng.randint(0, 3)
    return DictOf(pairs.items())


def random_value(rng):
    r = rng.random()
    if r < 0.55:
        return random_number(rng)
    if r < 0.7:
        return random_complex(rng)
    if r < 0.8:
        return random_text(rng)
    if r < 0.95:
        return random_container(rng)
    return rng.choice(EVERYTHING)


def random_pair(rng, op):
    r = rng.random()
    if r < 0.55:
        return [random_number(rng), random_number(rng)]
    if r < 0.65:
        pair = [random_complex(rng), random_number(rng) if rng.random() < 0.5 else random_complex(rng)]
        rng.shuffle(pair)
        return pair
    if r < 0.75 and op in ("add", "mul", "sub", "mod"):
        a = rng.choice((random_text(rng), random_container(rng)))
        b = rng.choice((random_text(rng), random_container(rng), rng.randint(-3, 5), True))
        pair = [a, b]
        if op == "mul":
            rng.shuffle(pair)
        return pair
    if r < 0.75 and op in ("lt", "le", "eq"):
        if rng.random() < 0.5:
            return [random_container(rng), random_container(rng)]
        return [random_text(rng), random_text(rng)]
    return [random_value(rng), random_value(rng)]


def random_power_pair(rng):
    r = rng.random()
    if r < 0.35:
        base = random_int(rng) if rng.random() < 0.7 else rng.randint(-20, 20)
        exponent = rng.randint(-5, 70) if rng.random() < 0.8 else random_int(rng)
        return [base, exponent]
    if r < 0.65:
        return [random_number(rng), random_number(rng)]
    if r < 0.75:
        return [random_float(rng), rng.choice((0.5, 1 / 3, -0.5, 2.5, 1e300, -1e300, INF, -INF, NAN))]
    if r < 0.92:
        pair = [random_complex(rng), rng.choice((random_complex(rng), rng.randint(-110, 110), random_number(rng)))]
        if rng.random() < 0.3:
            pair.reverse()
        return pair
    return [random_value(rng), random_value(rng)]


def random_minmax_args(rng):
    if rng.random() < 0.5:
        r = rng.random()
        if r < 0.6:
            return [[random_minmax_item(rng) for _ in range(rng.randint(0, 5))]]
        if r < 0.7:
            return [random_text(rng)]
        return [random_container(rng)]
    return [random_minmax_item(rng) for _ in range(rng.randint(2, 4))]


def random_minmax_item(rng):
    r = rng.random()
    if r < 0.6:
        return random_number(rng)
    if r < 0.75:
        return random_container(rng, sequences_only=True)
    if r < 0.85:
        return random_text(rng)
    if r < 0.9:
        return SetOf(rng.sample((1, 2, 3), rng.randint(0, 3)))
    return random_value(rng)


ASCII_SPACE = " \t\n\v\f\r"
OTHER_SPACE = "\u00a0\u3000\u2028\x85\x1c\u200b"


def random_number_text(rng):
    r = rng.random()
    if r < 0.3:
        body = str(random_int(rng))
    elif r < 0.5:
        body = repr(random_float(rng))
    elif r < 0.6:
        body = rng.choice(("inf", "-Infinity", "nan", "NaN", "+inf", "infinity", "in", "nanx"))
    elif r < 0.75:
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 8)))
        body = "_".join(digits[i:i + rng.randint(1, 3)] for i in range(0, len(digits), 3)) \
            if rng.random() < 0.5 else digits
        body = rng.choice(("", "+", "-")) + body
    elif r < 0.8:
        body = "1" * rng.choice((4299, 4300, 4301))
    else:
        body = "".join(rng.choice("0123456789_+-.eE x\u0663") for _ in range(rng.randint(0, 6)))
    pad = ""
    if rng.random() < 0.3:
        pad = "".join(rng.choice(ASCII_SPACE + OTHER_SPACE) for _ in range(rng.randint(1, 2)))
    return pad + body + (pad if rng.random() < 0.5 else "")


def random_builtin_args(rng, op):
    if op == "sum":
        r = rng.random()
        if r < 0.35:
            items = [random_number(rng) for _ in range(rng.randint(0, 6))]
        elif r < 0.55:
            items = [random_float(rng) for _ in range(rng.randint(2, 8))]
        elif r < 0.65:
            items = [rng.choice((0.1, 0.2, 0.3, 1e16, 1.0, -1e16, 1e308)) for _ in range(rng.randint(2, 10))]
        elif r < 0.85:
            items = [random_value(rng) for _ in range(rng.randint(0, 3))]
        else:
            items = [random_container(rng, sequences_only=True) for _ in range(rng.randint(0, 3))]
        if rng.random() < 0.7:
            return [items]
        start = rng.choice((random_number(rng), [], (), "", random_complex(rng), [1]))
        return [items, start]
    if op in ("int", "float") and rng.random() < 0.4:
        return [random_number_text(rng)]
    return [random_value(rng)]


def random_args(rng, op):
    if op == "pow":
        return random_power_pair(rng)
    if op in ("min", "max"):
        return random_minmax_args(rng)
    if op in ("abs", "int", "float", "sum"):
        return random_builtin_args(rng, op)
    if op == "neg":
        return [random_value(rng)]
    return random_pair(rng, op)


def sample(group, size, rng, tally):
    for op in GROUPS[group]:
        if op in UNARY:  # every chosen value first
            for v in EVERYTHING:
                row = make_row(op, [v], tally)
                if row:
                    yield row
        for _ in range(size):
            row = make_row(op, random_args(rng, op), tally)
            if row:
                yield row


# ---------------------------------------------------------------- golden tables

# The cross product of these values is tabulated for every binary operator.
GOLDEN_NUMBERS = [0, 1, -1, 7, (1 << 53) + 1, INT64_MAX, INT64_MIN, -(3 ** 100), 1 << 1024, True, 0.0, -0.0, 2.5,
                  -1.5, MAX_FINITE, INF, NAN, complex(1.0, -2.0)]

GOLDEN_EXTRA = {
    "add": [(INT64_MAX, 1), (INT64_MIN, -1), (True, True), ([1, 2], [3]), ([1, 2], (3,)), ((1,), (2, 3)),
            ("ab", "c"), ("ab", 1), (None, 1), (DictOf(((1, 2),)), DictOf(())), (1 << 70, -(1 << 70) + 5),
            (complex(1, 2), "a"), (SetOf((1,)), SetOf((2,))), (1e308, 1e308), (INF, -INF), (2.0 ** 53, 1),
            (1 << 1024, 0.5), (1 << 1023, 1 << 1023), ([], []), ("", ""), ("\u00e9", "\U0001f600")],
    "sub": [(INT64_MIN, 1), (1 << 70, 1 << 70), (-(1 << 70), -(1 << 70) + 5), (SetOf((1, 2, 3)), SetOf((2,))),
            (SetOf((1, 2)), SetOf((1.0,))), ((1, 2), (1,)), ("ab", "a"), (INF, INF), (0.0, 0.0), (-0.0, 0.0),
            (complex(1, 2), complex(1, 2)), (None, None), ([1, 2, 2, 3], [2]), (SetOf((1, 2)), [1.0]),
            ([1], SetOf((1,)))],
    "mul": [("", 1 << 20), ([], 1 << 20), (1 << 40, ""), ([], INT64_MAX), (INT64_MAX, 2), (INT64_MIN, -1),
            (1 << 32, 1 << 31), ("ab", 3), (3, "ab"), ("ab", -2), ("ab", 0),
            ([1, 2], 0), ([1, 2], 2), (2, [0]), ("ab", 2.0), ("ab", "c"), (complex(1, 2), complex(3, 4)),
            (complex(INF, 0), complex(0, 1)), (INF, 0.0), (1 << 1000, 1 << 1000), (1 << 64, -1), ([1], [2]),
            (None, 2), ("", 10), (True, "ab"), ("ab", True), ([1], False), ((1,), 2), (2, (1, 2)), ("ab", 1 << 70)],
    "div": [(3, -(3 ** 700)), (-4, -(3 ** 700)), (-(3 ** 300), 1 << 2000), (7, 2), (1, 0), (1.0, -0.0),
            (1 << 2000, 1), (10 ** 400, 10 ** 399), (1, 3), (-7, 2),
            (complex(1, 1), 0), (complex(1, 0), complex(NAN, 0)), (complex(1, 2), complex(3, 4)),
            (complex(1, 2), complex(1e-320, 1e-320)), (1 << 1024, 2.0), (2.0, 1 << 1024), (3, 1 << 70),
            ((1 << 70) + 1, 3), (INF, INF), (0.0, INF), ("a", 1), (True, 2), (1, complex(0, -0.0))],
    "floordiv": [(7, -2), (-7, 2), (INT64_MIN, -1), (5, 0), (5.0, 0.0), (-1.0, 2.0), (1.0, INF), (-1.0, INF),
                 (complex(1, 1), 1), ((1 << 70) + 3, -7), (-(1 << 70), 1 << 35), (1 << 1024, 1.0),
                 (INF, 2.0), (NAN, 1.0), (1e308, 1e-308), ("a", 1), (0, -3), (5e-324, -1.0)],
    "mod": [("%d", 5), (7, -2), (-7, 2), (INT64_MIN, -1), (5, 0), (5.0, 0.0), (-5.0, 3.0), (5.0, -3.0), (0.0, -2.0),
            (-0.0, 2.0), (1.0, INF), (-1.0, INF), (INF, 1.0), ("a%s", 1), ([1], 2), (complex(1, 1), 1),
            ((1 << 70) + 3, -7), (-(1 << 70), 1 << 35), (1e308, -1e-308), (-5e-324, 1.0)],
    "pow": [(2, 10), (2, 64), (2, -2), (0, 0), (0, -1), (-1, 1 << 70), (-2, 63), (-2, 64), (1 << 70, -1),
            (1 << 70, 0), (2.0, 10000), (-8.0, 1 / 3), (-8.0, 3.0), (0.0, -1.0), (NAN, 0), (1.0, NAN),
            (0.0, -INF), (-1.0, INF), (complex(0, 0), -1), (complex(0, 0), complex(0, 1)), (complex(0, 1), 2),
            (complex(1, 1), 101), (complex(1, 1), 100), (complex(1, 1), -100), (complex(2, 0), 0.5),
            (True, -1), (-2, -1), (3, 40), (3, 41), (10, 19), (-10, 19), (7, 22), (7, 23), (0, 1 << 70),
            (1, -(1 << 70)), (2, 1 << 70), (1 << 40, 1 << 40), (0.5, 1074), (0.5, 1075), (2.0, -1074),
            (-0.0, -1.0), (-0.0, 3.0), (-0.0, 2.0), (INF, -1), (-INF, 3), (-INF, 0.5), (-1.0, 0.5),
            (1e308, 2), (1 << 1024, 0.5), (2, 0.5), (-2, 0.5), (complex(1e200, 1e200), 2), ("a", 2), (None, 0)],
    "lt": [((1 << 53) + 1, 9007199254740992.0), (2.0 ** 70, (1 << 70) + 1), ((1 << 70) + 1, 2.0 ** 70),
           (NAN, 1.0), ([1, 2], [1, 2, 0]), ((1, 2), [1, 3]), ("ab", "abc"), ("B", "a"),
           (SetOf((1, 2)), SetOf((1, 2, 3))), (SetOf((1, 2)), SetOf((1.0, 2))), (SetOf((1,)), [1]),
           ([1], SetOf((1,))), (None, None), (complex(1, 0), complex(2, 0)), (DictOf(()), DictOf(())),
           ([1, "a"], [1, 2]), ([2, "a"], [1, 2]), ((), ()), ("\u00e9", "z"), ("\U0001f600", "\uffff"),
           (1 << 1024, INF), (-INF, -(1 << 1024)), (1 << 1024, MAX_FINITE), (True, 2), (False, -0.0)],
    "le": [(NAN, NAN), (SetOf((1, 2)), SetOf((1.0, 2))), (SetOf((1, 2)), SetOf((2, 1))), ([1, 2], [1, 2]),
           ((1, 2), (1, 2, 0)), ("ab", "ab"), (SetOf(()), [1]), (0.0, -0.0), (1 << 64, 2.0 ** 64),
           (2.0 ** 64, (1 << 64) + 1), (INF, 1 << 2000), (None, 1)],
    "eq": [(1, 1.0), (1, True), (1.0, True), (2, 2.5), (NAN, NAN), ([NAN], [NAN]), (complex(1, NAN), complex(1, NAN)),
           (0.0, -0.0), (complex(2, 0), 2), (complex(2, 1), 2), (2, complex(2, 0)), (1 << 70, 2.0 ** 70),
           ((1 << 70) + 1, 2.0 ** 70), (DictOf(((1, 2), (3, 4))), DictOf(((3, 4), (1, 2)))),
           (DictOf(((1, 2),)), DictOf(((1.0, 2.0),))), (DictOf(((1, 2),)), DictOf(((1, 3),))),
           (SetOf((1, 2)), SetOf((2, 1))), ([1, 2], [2, 1]), ([1, 2], (1, 2)), ((1, [2]), (1.0, [2.0])),
           ("ab", "ab"), ("1", 1), (None, None), (None, 0), (0, None), (complex(1, 0), "a"),
           (1 << 2000, INF), (complex(1, 0), 1 << 2000), (SetOf((1,)), [1])],
}

GOLDEN_MINMAX = [
    [3, 1, 2], [[1, 3, 3.0]], [[]], [()], [""], [[NAN, 1.0]], [[1.0, NAN]], [NAN, 1.0], [1.0, NAN], [[1, 1.0]],
    [1.0, 1, True], [["a", "bbb", "cc"]], ["hello"], ["b", "a"], [[2, None, 1]], [None, None], [[1], [0, 5]],
    [(1, 2), (1, 2, 0)], [[1], (1,)], [SetOf((1, 2)), SetOf((1,))], [SetOf((1,)), SetOf((2,))],
    [DictOf(((3, 0), (1, 0), (2, 0)))], [SetOf((1, 2, 3))], [5], [None], [complex(1, 2), complex(1, 2)],
    [[complex(1, 0)]], [1 << 70, 2.0 ** 70], [2.0 ** 70, 1 << 70], [-INF, INF, -(1 << 1024)],
    [[-0.0, 0.0]], [[0.0, -0.0]], [[INT64_MIN, INT64_MAX, 1 << 64, -(1 << 64)]], [[True, False]],
    [[5e-324, -5e-324, 0]], [["\u00e9", "e", "\U0001f600", "z"]], [1, "a"], [[[NAN], [1]]],
]

GOLDEN_UNARY_TEXTS = [
    "0", "-0", "+0", "007", " 1_000 ", "1__0", "_1", "1_", "+", "-", "-_1", "", " ", "x", " x ", "1.5", "1e3",
    "0x10", "\u00a012\u3000", "\u20281\u2029", "\x851", "\t\n 42 \r", "9223372036854775807", "9223372036854775808",
    "-9223372036854775809", "1" * 4300, "1" * 4301, "-" + "9" * 4300, "12a", "\u0663", "1\u00e9", "inf", "-Infinity",
    "nan", "+NaN", "infinity", "infinit", "1_0.5", ".5", "5.", "1e500", "-1e-500", "abc", "'", "\"", "a'b\"c",
    "\\", "\x00", "\x7f", "\u200b1", "1\ufeff", "\x1c1",
]

GOLDEN_SUMS = [
    [[]], [[], 2.5], [[True, True]], [[INT64_MAX, 1]], [[1 << 63, 1]], [[[1], [2]], []], [[1, 2]], [[1, 2.5]],
    [[0.1] * 10], [[1e308, 1e308]], [[1e308, 1e308, -1e308]], [[1, 1 << 2000]], [[1 << 2000, 0.5]],
    [[0.5, 1 << 2000]], [[INF, -INF]], [[NAN, 1]], [[1, 2], 0.5], [[1, 2], True], [[complex(1, 2), 1]],
    [[1, complex(1, 2)]], [["a", "b"]], [["a", "b"], ""], [[(1,), (2,)], ()], [[[1], (2,)], []],
    [[1, None]], [[None]], [[]], [[], []], [[], "a"], [[1e16, 1.0, -1e16]], [[1.0, 1e100, 1.0, -1e100]],
    [[2 ** 53, 1, 1]], [[2.0 ** 53, 1, 1]], [[INT64_MAX, INT64_MAX, 0.5]], [[-0.0, -0.0]], [[-0.0], -0.0],
    [[-0.0]], [[0.0, -0.0]], [[5e-324, 5e-324]], [[1, 2], [3]], [[SetOf((1,))]], [[DictOf(((1, 2),))]],
    [[0.5, 0.5], (1 << 70) + 1], [[(1 << 70) + 1, 0.5]], [[1e308, 1e308, 1 << 1100]],
]


def golden_rows(op, tally):
    yield "# %s: chosen rows (see runtime_ops.py for the form)" % op
    if op in ("min", "max"):
        for args in GOLDEN_MINMAX:
            row = make_row(op, args, tally)
            if row:
                yield row
        return
    if op == "sum":
        for args in GOLDEN_SUMS:
            row = make_row(op, args, tally)
            if row:
                yield row
        return
    if op in ("neg", "abs", "int", "float"):
        values = SCALARS + CONTAINERS[:4] + CONTAINERS[12:14] + CONTAINERS[19:21] + CONTAINERS[25:27]
        if op in ("int", "float"):
            values = values + GOLDEN_UNARY_TEXTS
        for v in values:
            row = make_row(op, [v], tally)
            if row:
                yield row
        return
    for a in GOLDEN_NUMBERS:
        for b in GOLDEN_NUMBERS:
            row = make_row(op, [a, b], tally)
            if row:
                yield row
    yield "# %s: hand-picked pairs" % op
    for a, b in GOLDEN_EXTRA.get(op, []):
        row = make_row(op, [a, b], tally)
        if row:
            yield row


def write_golden(directory):
    os.makedirs(directory, exist_ok=True)
    for group in GROUPS.values():
        for op in group:
            tally = Tally()
            rows = list(golden_rows(op, tally))
            notes = tally.lines("# ")
            with open(os.path.join(directory, op + ".txt"), "w", encoding="utf-8", newline="\n") as out:
                out.write(rows[0] + "\n")
                for line in notes:
                    out.write(line + "\n")
                for row in rows[1:]:
                    out.write(row + "\n")
            for line in tally.lines("runtime_ops.py: %s: " % op):
                print(line, file=sys.stderr)


def main(argv):
    if len(argv) == 3 and argv[1] == "--golden":
        write_golden(argv[2])
        return 0
    if len(argv) == 2 and argv[1] == "--departures":
        for name, (reason, _, _) in DEPARTURES.items():
            print("%-28s %s" % (name, reason))
        return 0
    if len(argv) != 2 or argv[1] not in GROUPS:
        print(__doc__, file=sys.stderr)
        return 2
    group = argv[1]
    seed = oracle_sample.seed()
    size = SAMPLE_SIZES[oracle_sample.size_class()]
    tally = Tally()
    oracle_sample.write_sample(seed, group, sample(group, size, oracle_sample.rng_for(seed, group), tally))
    for line in tally.lines("runtime_ops.py: %s: " % group):
        print(line, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
