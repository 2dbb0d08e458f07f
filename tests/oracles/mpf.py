#!/usr/bin/env python3
"""mpmath as the oracle for the runtime's arbitrary-precision floats.

    mpf.py DIR      writes the golden tables into DIR (tests/oracles/golden/mpf)

mpmath computes every row at the precisions the runtime uses: operands
converted at max(wp, 64) bits, the operation at max(wp, 53) + 64 bits, and the
result rounded to a double (wp below 54) or to wp bits.

Tables, one row a line, read by engine/tests/mpf_test.cpp:

    operators.txt   <wp> <op> <a> <b> = <result>      op: add sub mul div pow
    to_f64.txt      <decimal text> = f:<16 hex>       the nearest double of the
                                                      text read at 300 bits

Values are written without spaces:

    m:<16 hex>          an Mpf holding a double exactly (64-bit cell)
    b:0 b:1             False, True
    i:<decimal>         an integer of any size
    q:<num>/<den>       a Fraction
    f:<16 hex>          a double by its IEEE 754 bit pattern
    x:<man>p<exp>       an Mpf result, man * 2**exp (x:0, x:inf, x:-inf, x:nan)
    E:ZeroDivision      the error

Deliberate departures from mpmath, filtered out below by name and counted on
stderr:

- negative_base_refuses_complex: a negative base with a non-integral, infinite
  or huge exponent is refused (Unsupported "a complex power (mpc) of a negative
  mpf"); mpmath returns an mpc.
- huge_integral_exponent_is_general: an integral exponent of magnitude 1e9 or
  more takes the general power, so a negative base is refused as above;
  mpmath computes the integer power.
- zero_to_minus_infinity_fails: 0 ** -inf is ZeroDivision; mpmath gives +inf.
- zero_to_nan_is_zero: 0 ** nan is 0; mpmath gives nan.
- ieee_special_powers: inf ** 0, nan ** 0, 1 ** nan and 1 ** +-inf are 1
  (the IEEE rules of the platform's power); mpmath gives nan.
- bounded_exponent_range: binary exponents are bounded (about 2**30) where
  mpmath's are not; rows whose exact result leaves that range are left out.
"""

import math
import struct
import sys
from fractions import Fraction

import mpmath  # noqa: E402
from mpmath import mp, mpf  # noqa: E402
from mpmath.libmp import mpf_pos, to_float  # noqa: E402

sys.set_int_max_str_digits(0)

EXPONENT_RANGE = 1 << 30


def bits(x):
    return struct.pack(">d", x).hex()


class MpfOperand(float):
    """An Mpf operand: a double held exactly in a 64-bit cell."""


def encode(v):
    if isinstance(v, MpfOperand):
        return "m:" + bits(float(v))
    if isinstance(v, bool):
        return "b:1" if v else "b:0"
    if isinstance(v, int):
        return f"i:{v}"
    if isinstance(v, Fraction):
        return f"q:{v.numerator}/{v.denominator}"
    if isinstance(v, float):
        return "f:" + bits(v)
    raise TypeError(type(v))


def to_mpf(v, wp):
    mp.prec = max(wp, 64)
    if isinstance(v, Fraction):
        return mpf(v.numerator) / mpf(v.denominator)
    if isinstance(v, bool):
        return mpf(int(v))
    return mpf(v)


def encode_result(x, wp):
    if isinstance(x, mpmath.mpc):
        return None
    if wp < 54:
        return "f:" + bits(to_float(x._mpf_, rnd="n"))
    sign, man, exp, bc = mpf_pos(x._mpf_, wp, "n")
    if not man:
        return {mpmath.libmp.fzero: "x:0", mpmath.libmp.finf: "x:inf", mpmath.libmp.fninf: "x:-inf"}.get(
            (sign, man, exp, bc), "x:nan")
    if abs(exp + bc) >= EXPONENT_RANGE:
        return "beyond-range"
    return f"x:{-man if sign else man}p{exp}"


OPS = {"add": lambda a, b: a + b, "sub": lambda a, b: a - b, "mul": lambda a, b: a * b,
       "div": lambda a, b: a / b, "pow": lambda a, b: a ** b}

departed = {}


def depart(name):
    departed[name] = departed.get(name, 0) + 1


def power_departure(a, b):
    if (mpmath.isnan(b) or mpmath.isinf(b)) and a == 1:
        return "ieee_special_powers"
    if b == 0 and (mpmath.isinf(a) or mpmath.isnan(a)):
        return "ieee_special_powers"
    if a < 0 and mpmath.isfinite(b) and b == int(b) and abs(b) >= 1e9:
        return "huge_integral_exponent_is_general"
    if a == 0 and mpmath.isnan(b):
        return "zero_to_nan_is_zero"
    if a == 0 and mpmath.isinf(b) and b < 0:
        return "zero_to_minus_infinity_fails"
    return None


def row(wp, op, a, b):
    x = to_mpf(a, wp)
    y = to_mpf(b, wp)
    if op == "pow":
        name = power_departure(x, y)
        if name:
            depart(name)
            return None
    mp.prec = max(wp, 53) + 64
    try:
        r = OPS[op](x, y)
    except ZeroDivisionError:
        return f"{wp} {op} {encode(a)} {encode(b)} = E:ZeroDivision"
    text = encode_result(r, wp)
    if text is None:
        depart("negative_base_refuses_complex")
        return None
    if text == "beyond-range":
        depart("bounded_exponent_range")
        return None
    return f"{wp} {op} {encode(a)} {encode(b)} = {text}"


M = MpfOperand
MPFS = [M(2.0), M(3.0), M(-8.0), M(0.0), M(0.5), M(1.5), M(-2.5), M(1e300), M(1e-300), M(5e-324),
        M(math.inf), M(-math.inf), M(math.nan), M(1 / 3), M(7.0), M(1.0)]
OTHERS = [3, -1, 0, 2**70, -(3**50), True, 0.1, -0.0, 1e308, Fraction(1, 3), Fraction(-7, 2),
          Fraction(10**400, 3)]
EXPONENTS = [M(3.0), M(-2.0), M(0.5), M(-0.5), M(1e9), M(-1e9), M(999999999.0), M(math.inf), M(-math.inf),
             M(math.nan), 3, -3, 0, 1e9, Fraction(1, 3), 0.5, -1.5]

TO_F64_TEXTS = [
    "0", "-0", "1", "-2.5", "0.1", "1.00000000000000011102230246251565404236316680908203125",
    "1.000000000000000111022302462515654042363166809082031251", "1.000000000000000166533453693773481063544750213623046875",
    "0.99999999999999999999", "1.7976931348623157e308", "1.797693134862315807937289714053e308",
    "1.797693134862315708145274237317e308", "2.2250738585072011e-308", "2.4703282292062327e-324",
    "2.4703282292062328e-324", "7.4109846876186982e-324", "4.9406564584124654e-324", "1e-400", "-1e400",
    "3.14159265358979323846264338327950288419716939937510", "123456789012345678901234567890",
    "2.225073858507201136057409796709131975934819546351645648e-308",
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    rows = []
    for wp in (53, 80):
        for op in ("add", "sub", "mul", "div"):
            for a in MPFS:
                for b in MPFS + OTHERS:
                    rows.append(row(wp, op, a, b))
                    if not isinstance(b, MpfOperand):
                        rows.append(row(wp, op, b, a))
        for a in MPFS + [2, -8, Fraction(1, 4), 0.5]:
            for b in EXPONENTS:
                if isinstance(a, MpfOperand) or isinstance(b, MpfOperand):
                    rows.append(row(wp, "pow", a, b))
    rows = [r for r in rows if r]
    mp.prec = 300
    f64 = []
    for text in TO_F64_TEXTS:
        f64.append(f"{text} = f:{bits(to_float(mpf(text)._mpf_, rnd='n'))}")
    for name, table in (("operators.txt", rows), ("to_f64.txt", f64)):
        with open(f"{out}/{name}", "w") as f:
            f.write("\n".join(table) + "\n")
        print(f"{name}: {len(table)} rows", file=sys.stderr)
    for name, count in sorted(departed.items()):
        print(f"departure {name}: {count} rows left out", file=sys.stderr)


if __name__ == "__main__":
    main()
