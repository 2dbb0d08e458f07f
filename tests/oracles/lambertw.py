#!/usr/bin/env python3
"""mpmath's answers for the functions of the engine's numeric expression trees.

    lambertw.py --golden DIR    writes DIR/lambertw.txt and DIR/functions.txt

Rows, one a line (the engine's unit tests read the tables):

    lambertw <branch> <x> = <w> <tol>     mpmath.lambertw(x, branch), branch 0 or -1
    lambertw <branch> <x> = none          no real value on that branch
    <name> <re> <im> = <re> <im>          the complex function at re + im*j
    pow <re> <im> <wre> <wim> = <re> <im> the principal power (re + im*j) ** (wre + wim*j)

Every number is a double's IEEE 754 bit pattern in 16 hex digits; results are
mpmath's value (computed with 60 significant digits) rounded to the nearest
double. <tol> is the absolute error allowed: a few units in the last place of
W, widened by the conditioning of W near the branch point -1/e, where
W(x) = -1 + sqrt(2(1 + e*x)) + ... and an error of one unit in 1 + e*x moves
W by far more than one unit. Function rows are compared by the modulus of the
difference relative to the modulus of mpmath's value.

The engine evaluates with its own formulas in doubles, so it agrees with
mpmath to rounding, not bit for bit. The arguments are chosen away from the
places where those formulas lose digits to cancellation (arguments near zero
for expm1 and asin, near poles of tan).

Deliberate departures, left out of the tables by name (counted on stderr):
"""

import math
import os
import random
import struct
import sys

import mpmath

mpmath.mp.dps = 60

EPS = 2.0 ** -52
E_LOW = 1.4456468917292502e-16
E_HIGH = 2.718281828459045
BRANCH_SNAP = -(2.0 ** -49)


def one_plus_ex(x):
    """1 + e*x evaluated in doubles exactly as the engine does."""
    return E_LOW * x + (E_HIGH * x + 1.0)


def halley_overflows(x):
    """Whether the engine's first Halley denominator overflows for a large x."""
    if not (3.0 <= x < math.inf):
        return False
    l1 = math.log(x)
    l2 = math.log(l1)
    w = l2 / l1 + (l1 - l2)
    return math.isinf(math.exp(w) * (w + 1.0))


# Deliberate departures from mpmath. Each takes the row's arguments and says
# whether the row is one the engine answers differently on purpose.
DEPARTURES = {
    "lambertw": {
        # Just below -1/e, within the rounding of 1 + e*x (at or above
        # -2**-49), the engine answers the branch point -1 on either branch
        # instead of "no real value": -1/e itself is not a double, and its
        # nearest double must give -1.
        "branch-point-snap": lambda branch, x: x < 0 and one_plus_ex(x) < 0 and one_plus_ex(x) >= BRANCH_SNAP,
        # Within 0.15% of the largest double, the first Halley denominator
        # exp(w)*(w + 1) overflows at the start value, the iteration stops and
        # the engine fails with "LambertW did not converge".
        "halley-overflow": lambda branch, x: branch == 0 and halley_overflows(x),
    },
    "functions": {
        # sinh, cosh and tanh use the real part of their argument only.
        "hyperbolic-real-part": lambda name, z: name in ("sinh", "cosh", "tanh") and z.imag != 0,
        # atan of a complex argument is refused ("complex atan").
        "atan-complex": lambda name, z: name == "atan" and z.imag != 0,
    },
}

__doc__ += "".join(
    "    %s: %s\n" % (topic, name) for topic, rules in DEPARTURES.items() for name in rules
)

skipped = {}


def departs(topic, *args):
    for name, rule in DEPARTURES[topic].items():
        if rule(*args):
            skipped[topic + ":" + name] = skipped.get(topic + ":" + name, 0) + 1
            return True
    return False


def bits(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def to_double(v):
    return float(v)


# ---------------------------------------------------------------------------
# Lambert W


def lambertw_row(branch, x):
    if departs("lambertw", branch, x):
        return None
    head = "lambertw %d %s = " % (branch, bits(x))
    if math.isnan(x):
        return None
    if branch == -1 and x >= 0:
        return head + "none"
    if x < 0 and mpmath.mpf(x) < -1 / mpmath.e:
        return head + "none"
    if math.isinf(x):
        return head + (bits(math.inf) + " " + bits(0.0))
    w = mpmath.lambertw(mpmath.mpf(x), branch)
    if mpmath.im(w) != 0:
        return head + "none"
    w = mpmath.re(w)
    wd = to_double(w)
    # Condition of W at x relative to x: |x W'(x)| = |W / (1 + W)|.
    cond = abs(w / (1 + w)) if w != -1 else mpmath.inf
    tol = 8 * EPS * (abs(wd) + float(cond)) + 1e-300
    # The series start near the branch point is exact to about p**5 / 20.
    b = one_plus_ex(x)
    if 0 <= b < 1:
        tol += (2 * b) ** 2.5 / 20
    return head + bits(wd) + " " + bits(tol)


def lambertw_arguments():
    inv_e = float(1 / mpmath.e)
    xs = [
        0.0, 5e-324, 1e-300, 1e-100, 1e-10, 1e-3, 0.1, 0.5, 1.0, 2.0, math.e,
        2.9999999999999996, 3.0, 3.0000000000000004, 10.0, 100.0, 1e10, 1e100,
        1e300, 1.7976931348623157e308, math.inf,
        -5e-324, -1e-320, -1e-315, -1e-310, -2.2250738585072014e-308, -1e-300,
        -1e-100, -1e-10, -1e-3, -0.1, -0.2, -0.3, -0.35, -0.36,
        -0.367, -0.3678, -0.36787, -0.367879, -0.3678794, -0.36787944,
        -0.367879441, -0.3678794411, -0.36787944117, -0.367879441171,
        -0.3678794411714, -0.36787944117144, -0.367879441171442,
        -0.4, -1.0, -1e300, -math.inf,
    ]
    # Around the two thresholds of the start value: p = sqrt(2(1 + e*x))
    # equal to 0.5 and to 0.001.
    for p in (0.5, 0.001):
        x = -(1 - p * p / 2) * inv_e
        y = x
        for _ in range(3):
            y = math.nextafter(y, -math.inf)
        for _ in range(7):
            xs.append(y)
            y = math.nextafter(y, math.inf)
    # The doubles nearest -1/e, on both sides.
    y = -inv_e
    for _ in range(6):
        y = math.nextafter(y, math.inf)
        xs.append(y)
    y = -inv_e
    for _ in range(4):
        xs.append(y)
        y = math.nextafter(y, -math.inf)
    rng = random.Random(20261213)
    for _ in range(120):
        xs.append(10.0 ** rng.uniform(-300, 300))
        xs.append(-inv_e * rng.random())
        xs.append(-10.0 ** rng.uniform(-300, -1))
    return xs


def lambertw_rows():
    rows = []
    for x in lambertw_arguments():
        for branch in (0, -1):
            row = lambertw_row(branch, x)
            if row is not None:
                rows.append(row)
    return rows


# ---------------------------------------------------------------------------
# Complex functions

FUNCTIONS = {
    "sin": mpmath.sin,
    "cos": mpmath.cos,
    "tan": mpmath.tan,
    "asin": mpmath.asin,
    "acos": mpmath.acos,
    "atan": mpmath.atan,
    "exp": mpmath.exp,
    "expm1": mpmath.expm1,
    "log": mpmath.log,
    "log1p": mpmath.log1p,
    "Abs": abs,
    "sinh": mpmath.sinh,
    "cosh": mpmath.cosh,
    "tanh": mpmath.tanh,
}

REAL_PARTS = [-3.0, -1.5, -0.7, 0.3, 0.9, 2.5]
IMAG_PARTS = [0.0, -1.3, -0.4, 0.25, 1.1, 2.0]


def as_complex_row(value):
    c = mpmath.mpc(value)
    return bits(to_double(c.real)) + " " + bits(to_double(c.imag))


def function_rows():
    rows = []
    for name, f in FUNCTIONS.items():
        for re in REAL_PARTS:
            for im in IMAG_PARTS:
                z = complex(re, im)
                if departs("functions", name, z):
                    continue
                arg = mpmath.mpc(re, im) if im != 0 else mpmath.mpf(re)
                value = f(arg)
                rows.append("%s %s %s = %s" % (name, bits(re), bits(im), as_complex_row(value)))
    # Real arguments where the result stays real: |x| <= 1 for asin and acos.
    for name in ("asin", "acos"):
        for re in (-1.0, -0.5, 0.25, 1.0):
            rows.append("%s %s %s = %s" % (name, bits(re), bits(0.0), as_complex_row(FUNCTIONS[name](mpmath.mpf(re)))))
    return rows


POWER_BASES = [(2.5, 0.0), (-8.0, 0.0), (-2.0, 0.0), (0.5, 0.0), (1.5, -0.75), (-0.6, 1.2)]
POWER_EXPONENTS = [(3.0, 0.0), (-2.0, 0.0), (0.5, 0.0), (1 / 3, 0.0), (-1.25, 0.0), (0.5, 1.5), (2.0, -0.5)]


def power_rows():
    rows = []
    for base in POWER_BASES:
        for exponent in POWER_EXPONENTS:
            z = mpmath.mpc(*base)
            w = mpmath.mpc(*exponent)
            value = mpmath.power(z, w)
            rows.append("pow %s %s %s %s = %s" % (bits(base[0]), bits(base[1]), bits(exponent[0]),
                                                 bits(exponent[1]), as_complex_row(value)))
    return rows


def write_golden(directory):
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "lambertw.txt"), "w") as out:
        for row in lambertw_rows():
            out.write(row + "\n")
    with open(os.path.join(directory, "functions.txt"), "w") as out:
        for row in function_rows() + power_rows():
            out.write(row + "\n")
    for name, count in sorted(skipped.items()):
        print("departure %s: %d rows left out" % (name, count), file=sys.stderr)


def main(argv):
    if len(argv) == 3 and argv[1] == "--golden":
        write_golden(argv[2])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
