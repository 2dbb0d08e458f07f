#!/usr/bin/env python3
"""Golden table: the nearest double of exact integers and fractions.

Each row is "<numerator> <denominator> <result>", the integers written as
"<hex>" or "<hex><<<shift>" (an odd-ish hex mantissa shifted left), where result is
CPython's repr(float(Fraction(n, d))) (for d == 1, float(n)), or "Overflow"
when CPython refuses the conversion of an integer.

Departures from CPython, filtered here by name:
- fraction_beyond_range_is_infinite: a fraction beyond the double range
  converts to +inf or -inf; CPython raises OverflowError. Rows with d > 1 that
  overflow are written with the infinite result.

Usage: exact_float.py > golden/exact_float.txt
"""
import random
import sys
from fractions import Fraction

sys.set_int_max_str_digits(0)


def row(n, d):
    if d == 1:
        try:
            result = repr(float(n))
        except OverflowError:
            result = "Overflow"
    else:
        try:
            result = repr(float(Fraction(n, d)))
        except OverflowError:  # fraction_beyond_range_is_infinite
            result = "inf" if n > 0 else "-inf"
    return f"{compact(n)} {compact(d)} {result}"


def compact(n):
    """n as hex, or as "<hex><<<shift>" with an optional "+<small>"."""
    sign = "-" if n < 0 else ""
    n = abs(n)
    for low in (0, 1, 2, 3):
        m = n - low
        shift = (m & -m).bit_length() - 1 if m else 0
        if shift >= 16:
            tail = f"+{low}" if low else ""
            return f"{sign}{m >> shift:x}<<{shift}{tail}"
    return f"{sign}{n:x}"


def main():
    rng = random.Random(20261213)
    rows = []
    # Integers around the 53-bit boundary, ties and the top of the range.
    for e in (53, 54, 60, 64, 100, 1023):
        for delta in (-3, -2, -1, 0, 1, 2, 3):
            rows.append((2**e + delta, 1))
    top = 2**1024
    for n in (top - 2**970 - 1, top - 2**970, top - 2**971, top, top + 1, -(top - 2**970)):
        rows.append((n, 1))
    for _ in range(600):
        # A random head near the rounding position, shifted, with or without
        # a low bit far below it (the sticky case).
        head = rng.getrandbits(rng.randint(54, 70)) | (1 << 53)
        n = (head << rng.choice([0, 10, 100, 900, 960])) + rng.choice([0, 0, 1])
        rows.append((n if rng.random() < 0.5 else -n, 1))
    # Fractions of every scale: normal, subnormal, underflow, overflow.
    for _ in range(1400):
        scale = rng.choice([5, 53, 64, 200, 1000, 1070, 1074, 1080, 1100, 1200])
        n = rng.getrandbits(rng.randint(1, 120)) | 1
        d = rng.getrandbits(rng.randint(1, 120)) | 1
        if rng.random() < 0.5:
            d <<= scale
        else:
            n <<= scale
        f = Fraction(n, d)
        if f.denominator == 1:
            continue
        rows.append((f.numerator if rng.random() < 0.5 else -f.numerator, f.denominator))
    # Exact halfway cases between subnormals and at the bottom.
    for k in range(1, 8):
        rows.append((2 * k + 1, 2**1075))
        rows.append((1, 2**1075 + k - 4 if k != 4 else 2**1075))
    for n, d in rows:
        print(row(n, d))


if __name__ == "__main__":
    main()
