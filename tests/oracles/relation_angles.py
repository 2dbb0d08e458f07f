#!/usr/bin/env python3
"""Exact angles, with mpmath at 50 digits, of a crank at the ends of the arc
cosine and arc sine, for the relations x = d + r cos(theta) (solved through
acos((x - d)/r)) and y = d + r sin(theta) (through asin((y - d)/r)) of the
angle relations in engine/tests/relation_test.cpp.

    relation_angles.py > tests/oracles/golden/relation_angles/ends.txt

The crank radius r runs from about 1e-6 m to 1e6 m and the offset d is
+-10^k r, k = 0..12, each input typed in m, cm or mm. Two kinds of rows:
  - at the ends: x = d - r, x = d + r, y = d + r and y = d - r, whose angles
    are pi, 0, pi/2 and -pi/2 exactly;
  - next to them: x or y from an angle 1e-3 or 1e-5 short of pi or pi/2 (or
    past 0), written with 17 significant digits, and the exact angle of the
    decimals as typed (rows whose decimals have no real angle are left out).
The angle is that of the decimals as typed (units to SI exactly), not of the
doubles the engine reads: the engine's bound covers the rounding of each
input, and the tests require its answers to agree with the typed angle.

Row: key, the request's inputs (JSON: symbol -> "number unit"), the exact
angle to 20 significant digits.
"""

import json
from decimal import Decimal, getcontext
from fractions import Fraction

import mpmath

mpmath.mp.dps = 50
getcontext().prec = 80

UNITS = {"m": Decimal(1), "cm": Decimal("0.01"), "mm": Decimal("0.001")}
# The units of (x or y, d, r), taken in turn.
UNIT_SETS = [("cm", "mm", "m"), ("m", "m", "m"), ("mm", "cm", "m"), ("m", "mm", "cm"), ("cm", "m", "mm")]
MANTISSAS = [Decimal("0.061025"), Decimal("3.192175"), Decimal("1.23456789"), Decimal("0.2179")]
EXPONENTS = [-6, -3, 0, 3, 6]
OFFSETS = [0, 1, 3, 5, 7, 9, 12]


def text(si_value, unit):
    """The decimal of an SI value in the unit, written out in full."""
    digits = format((si_value / UNITS[unit]).normalize(), "f")
    return digits + " " + unit


def exact_angle(key, lengths):
    """acos((x - d)/r) or asin((y - d)/r) on the decimals, the ratio taken
    exactly, or None when it lies beyond +-1."""
    along, d, r = (Fraction(v) for v in lengths)
    ratio = (along - d) / r
    if abs(ratio) > 1:
        return None
    ratio = mpmath.mpf(ratio.numerator) / ratio.denominator
    return mpmath.acos(ratio) if key == "crank_angle" else mpmath.asin(ratio)


def row(key, lengths, units):
    name = "x" if key == "crank_angle" else "y"
    inputs = {name: text(lengths[0], units[0]), "d": text(lengths[1], units[1]), "r": text(lengths[2], units[2])}
    angle = exact_angle(key, lengths)
    if angle is None:
        return None
    return "\t".join([key, json.dumps(inputs), mpmath.nstr(angle, 20, min_fixed=-1, max_fixed=1)])


def significant(value, digits):
    """The decimal of an mpf with this many significant digits."""
    return Decimal(mpmath.nstr(value, digits, min_fixed=0, max_fixed=0))


def rows():
    turn = 0
    for e in EXPONENTS:
        for k in OFFSETS:
            for sign in (1, -1):
                r = MANTISSAS[turn % len(MANTISSAS)] * Decimal(10) ** e
                d = sign * r * Decimal(10) ** k
                units = UNIT_SETS[turn % len(UNIT_SETS)]
                turn += 1
                yield row("crank_angle", (d - r, d, r), units)
                yield row("crank_angle", (d + r, d, r), units)
                yield row("crank_rise", (d + r, d, r), units)
                yield row("crank_rise", (d - r, d, r), units)
            r = MANTISSAS[turn % len(MANTISSAS)] * Decimal(10) ** e
            d = r * Decimal(10) ** k
            units = UNIT_SETS[turn % len(UNIT_SETS)]
            R, D = mpmath.mpf(str(r)), mpmath.mpf(str(d))
            for short in (mpmath.mpf("1e-3"), mpmath.mpf("1e-5")):
                x_near_pi = significant(D + R * mpmath.cos(mpmath.pi - short), 17)
                x_near_0 = significant(D + R * mpmath.cos(short), 17)
                y_near_half_pi = significant(D + R * mpmath.sin(mpmath.pi / 2 - short), 17)
                yield row("crank_angle", (x_near_pi, d, r), units)
                yield row("crank_angle", (x_near_0, d, r), units)
                yield row("crank_rise", (y_near_half_pi, d, r), units)


if __name__ == "__main__":
    print("# Exact angles of a crank at the ends of the arc cosine and arc sine (tests/oracles/relation_angles.py):")
    print("# key, inputs as typed, the angle of the typed decimals (mpmath, 50 digits) to 20 significant digits.")
    seen = set()
    for line in rows():
        if line is not None and line not in seen:
            seen.add(line)
            print(line)
