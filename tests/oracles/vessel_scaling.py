"""The pressure vessel procedures at every scale: worked examples and a few
ordinary cases with all their lengths scaled by 10**-k (k = 0 .. 300), each
with its outputs computed in exact arithmetic (fractions; square roots to 40 digits
with integer square roots) from the very doubles the engine reads.

Thick cylinders, shrink fits and thin vessels depend on the lengths only
through their ratios, so their answers stay those of k = 0; a rotating disk's
stresses scale with the square of its size and the radius of its largest
radial stress with the size. The checker (vessel_scaling_check) solves every
row and accepts the exact values or a refusal (INVALID_INPUT), never other
values.

Row: key, k, the request's inputs (JSON), the exact outputs (JSON: output
name -> value, 17 significant digits).
"""

import json
import math
from fractions import Fraction

from oracle_sample import write_sample


def sqrt(x):
    """The square root of a fraction to 40 significant digits and more."""
    scale = 10**40
    return Fraction(math.isqrt(x.numerator * x.denominator * scale * scale), x.denominator * scale)

# name, key, inputs (text, or (mantissa, exponent) for a length), formula.
# A length (m, e) is written "{m}e{e - k}" at scale k.


def thin(i):
    p, r, t = i["p"], i["r"], i["t"]
    if i["shape"] == "cylinder":
        h, lo = p * r / t, p * r / (2 * t)
    else:
        h = lo = p * r / (2 * t)
    return {"hoop_MPa": h / 10**6, "longitudinal_MPa": lo / 10**6, "tau_inplane_MPa": (h - lo) / 2 / 10**6,
            "tau_abs_MPa": h / 2 / 10**6}


def thick(i):
    pi, po, a, b = i["pi"], i["po"], i["a"], i["b"]
    r = i.get("r", a)
    A = (pi * a * a - po * b * b) / (b * b - a * a)
    B = (pi - po) * a * a * b * b / (b * b - a * a)
    pref = max(pi, po)

    def snap(x):
        return Fraction(0) if abs(x) <= Fraction(1, 10**12) * pref else x

    return {"sr_MPa": snap(A - B / (r * r)) / 10**6, "st_MPa": snap(A + B / (r * r)) / 10**6,
            "st_inner_MPa": snap(A + B / (a * a)) / 10**6, "st_outer_MPa": snap(A + B / (b * b)) / 10**6,
            "tau_max_inner_MPa": snap(B / (a * a)) / 10**6, "sz_closed_MPa": snap(A) / 10**6}


def shrink(i):
    d, R, ro, E = i["delta"], i["R"], i["ro"], i["E"]
    ri = i.get("ri", Fraction(0))
    p = E * d / (2 * R**3) * (ro * ro - R * R) * (R * R - ri * ri) / (ro * ro - ri * ri)
    return {"p_MPa": p / 10**6, "hub_hoop_MPa": p * (ro * ro + R * R) / (ro * ro - R * R) / 10**6,
            "shaft_hoop_MPa": -p * (R * R + ri * ri) / (R * R - ri * ri) / 10**6}


def disk(i):
    rho, w, nu, ro = i["rho"], i["omega"], i["nu"], i["ro"]
    ri = i.get("ri", Fraction(0))
    k = (3 + nu) / 8 * rho * w * w
    c = (3 + nu) / 4 * rho * w * w
    rim = c * (ri * ri + (1 - nu) / (3 + nu) * ro * ro) / 10**6
    if ri == 0:
        return {"hoop_max_MPa": k * ro * ro / 10**6, "radial_max_MPa": k * ro * ro / 10**6, "r_radial_max": 0,
                "hoop_rim_MPa": rim}
    r = sqrt(ri * ro)
    return {"hoop_max_MPa": c * (ro * ro + (1 - nu) / (3 + nu) * ri * ri) / 10**6,
            "radial_max_MPa": k * (ro - ri)**2 / 10**6, "r_radial_max": r, "hoop_rim_MPa": rim}


CASES = [
    ("thin_walled_pressure_vessel", {"p": "2000000", "r": (5, -1), "t": (1, -2), "shape": "cylinder"}, thin),
    ("thin_walled_pressure_vessel", {"p": "2000000", "r": (5, -1), "t": (1, -2), "shape": "sphere"}, thin),
    ("thick_walled_cylinder", {"pi": "100000000", "po": "0", "a": (5, -2), "b": (1, -1)}, thick),
    ("thick_walled_cylinder", {"pi": "100000000", "po": "0", "a": (5, -2), "b": (1, -1), "r": (75, -3)}, thick),
    ("thick_walled_cylinder", {"pi": "30000000", "po": "10000000", "a": (4, -2), "b": (9, -2), "r": (6, -2)}, thick),
    ("shrink_fit_pressure", {"delta": (2, -5), "R": (25, -3), "ro": (5, -2), "E": "207000000000"}, shrink),
    ("shrink_fit_pressure", {"delta": (2, -5), "R": (25, -3), "ro": (5, -2), "E": "207000000000", "ri": (1, -2)},
     shrink),
    ("rotating_disk_stresses", {"rho": "7800", "omega": "314.1592653589793", "nu": "0.3", "ro": (25, -2),
                                "ri": (5, -2)}, disk),
    ("rotating_disk_stresses", {"rho": "7800", "omega": "314.1592653589793", "nu": "0.3", "ro": (25, -2)}, disk),
]


def scaled(inputs, k):
    return {name: value if isinstance(value, str) else "%de%d" % (value[0], value[1] - k)
            for name, value in inputs.items()}


def exact(inputs):
    return {name: value if name == "shape" else Fraction(float(value)) for name, value in inputs.items()}


def text(x):
    """A fraction in 17 significant digits, as JSON number text."""
    if x == 0:
        return "0.0"
    sign, x = ("-" if x < 0 else ""), abs(Fraction(x))
    exponent = len(str(x.numerator)) - len(str(x.denominator))
    while Fraction(10)**exponent > x:
        exponent -= 1
    while Fraction(10)**(exponent + 1) <= x:
        exponent += 1
    digits = str(round(x / Fraction(10)**(exponent - 16)))
    if len(digits) == 18:
        digits, exponent = digits[:17], exponent + 1
    return "%s%s.%se%d" % (sign, digits[0], digits[1:], exponent)


def rows():
    for key, inputs, formula in CASES:
        for k in range(301):
            given = scaled(inputs, k)
            outputs = formula(exact(given))
            yield "\t".join([key, str(k), json.dumps(given),
                             "{" + ",".join('"%s":%s' % (name, text(v)) for name, v in outputs.items()) + "}"])


if __name__ == "__main__":
    write_sample(0, "sweep", rows())
