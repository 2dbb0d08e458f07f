"""The relation solver against mpmath: random well-conditioned instances of
the relations of engine/tests/fixtures/relation_kb.json, each target found
by mpmath's findroot at 50 digits on the relation itself, started from a
float estimate, from the very doubles the engine reads.

Row: key, the request's inputs (JSON: symbol -> float), the target, the root
to 20 significant digits. The checker (relation_roots_check) solves every
row and requires SOLVED with the root to 1e-12 relative. A vertical throw
whose root the rounding of doubles may move that far (see throw_condition)
is left out and counted on stderr; the rows of FOUND_ROWS start every
sample.
"""

import json
import math
import sys

import mpmath

from oracle_sample import rng_for, seed, size_class, write_sample

mpmath.mp.dps = 50
SIZES = {"small": 300, "default": 3000}


def log_uniform(rng, lo, hi):
    return math.exp(rng.uniform(math.log(lo), math.log(hi)))


def root_of(f, start):
    return mpmath.findroot(f, mpmath.mpf(start))


def throw_condition(inputs, target, root):
    """The condition number of the throw's root: the sum of the magnitudes
    of the terms of h - v*t + g*t**2/2 at the root over the magnitude of the
    target's share of them (its partial derivative times its value), which
    bounds how far the rounding of the inputs and of each term moves the
    root, relatively. h = v*t - g*t**2/2 with v*t close to g*t**2/2, or v
    from h close to -g*t**2/2, cancels."""
    values = {name: mpmath.mpf(value) for name, value in inputs.items()}
    values[target] = root
    h, v, t, g = values["h"], values["v"], values["t"], values["g"]
    share = {"h": h, "v": v * t, "g": g * t * t / 2, "t": t * (g * t - v)}[target]
    return (abs(h) + abs(v * t) + abs(g * t * t / 2)) / abs(share)


def throw(rng):
    v, g = rng.uniform(0.5, 100.0), rng.uniform(1.0, 30.0)
    target = rng.choice(["t", "g", "v", "h"])
    t = log_uniform(rng, 0.01, 100.0)
    h = -log_uniform(rng, 0.01, 1000.0)  # below the start: one admissible flight time
    if target == "t":
        inputs = {"v": v, "h": h, "g": g}
        V, H, G = (mpmath.mpf(x) for x in (v, h, g))
        start = (v + math.sqrt(v * v - 2 * g * h)) / g
        return inputs, target, root_of(lambda T: H - V * T + G * T * T / 2, start)
    if target == "g":
        h = min(h, v * t * 0.5)
        inputs = {"v": v, "h": h, "t": t}
        V, H, T = (mpmath.mpf(x) for x in (v, h, t))
        return inputs, target, root_of(lambda G: H - V * T + G * T * T / 2, 2 * (v * t - h) / t**2)
    if target == "v":
        inputs = {"h": h, "t": t, "g": g}
        H, T, G = (mpmath.mpf(x) for x in (h, t, g))
        return inputs, target, root_of(lambda V: H - V * T + G * T * T / 2, (h + g * t * t / 2) / t)
    inputs = {"v": v, "t": t, "g": g}
    V, T, G = (mpmath.mpf(x) for x in (v, t, g))
    return inputs, target, root_of(lambda X: X - V * T + G * T * T / 2, v * t - g * t * t / 2)


def growth(rng):
    target = rng.choice(["n", "i", "P", "A"])
    while True:
        P, i, n = log_uniform(rng, 1e-3, 1e6), log_uniform(rng, 1e-4, 2.0), rng.uniform(0.5, 200.0)
        A = P * (1 + i) ** n
        # log(A) - log(P) must not cancel more than two digits.
        if math.log(A / P) >= 0.01 * max(abs(math.log(A)), abs(math.log(P)), 1.0):
            break
    mp = mpmath.mpf
    if target == "n":
        inputs = {"A": A, "P": P, "i": i}
        return inputs, target, root_of(lambda N: mpmath.log(mp(A)) - mpmath.log(mp(P)) - N * mpmath.log1p(mp(i)), n)
    if target == "i":
        inputs = {"A": A, "P": P, "n": n}
        return inputs, target, root_of(lambda I: mpmath.log(mp(A)) - mpmath.log(mp(P)) - mp(n) * mpmath.log1p(I), i)
    if target == "P":
        inputs = {"A": A, "i": i, "n": n}
        # The amounts are found through their logarithms, where the relation is linear.
        y = root_of(lambda Y: mpmath.log(mp(A)) - Y - mp(n) * mpmath.log1p(mp(i)), math.log(P))
        return inputs, target, mpmath.exp(y)
    inputs = {"P": P, "i": i, "n": n}
    y = root_of(lambda Y: Y - mpmath.log(mp(P)) - mp(n) * mpmath.log1p(mp(i)), math.log(A))
    return inputs, target, mpmath.exp(y)


def plate(rng):
    sigma, area = log_uniform(rng, 1e-3, 1e12), log_uniform(rng, 1e-9, 1e3)
    target = rng.choice(["F", "sigma", "A"])
    force = sigma * area
    mp = mpmath.mpf
    if target == "F":
        return {"sigma": sigma, "A": area}, target, root_of(lambda X: X - mp(sigma) * mp(area), force)
    if target == "sigma":
        return {"F": force, "A": area}, target, root_of(lambda X: mp(force) - X * mp(area), sigma)
    return {"F": force, "sigma": sigma}, target, root_of(lambda X: mp(force) - mp(sigma) * X, area)


def warming(rng):
    t1 = rng.uniform(1.0, 2000.0)
    rise = rng.choice([-1, 1]) * rng.uniform(0.1, 0.9) * t1
    t2 = t1 + rise
    return {"T1": t1, "T2": t2}, "dT", root_of(lambda X: mpmath.mpf(t2) - mpmath.mpf(t1) - X, rise)


RELATIONS = [("throw_height", throw), ("growth", growth), ("plate_force", plate), ("warming", warming)]


# Rows that earlier samples found the conditioning rule had to see (v from h
# close to -g*t**2/2): every sample starts with them, so a rule that stops
# seeing them fails the check. (key, inputs, target, mpmath's root.)
FOUND_ROWS = [
    ("throw_height", {"h": -6.107226032542173, "t": 0.6860393409973885, "g": 25.950790070838114}, "v",
     "-5.1987166771502053876e-4"),
]
# The rounding of the doubles a root is solved from, a unit in the last place
# on every input and term (8 roundings, times a safety factor of 4), moves it
# by the condition number times 2**-53 each: a row where that may pass the
# checker's 1e-12 is left out.
ROUNDING_UNITS = 32
ILL_CONDITIONED = "ill-conditioned: the rounding of doubles may move the root past 1e-12"


def row(key, inputs, target, root, skips):
    """The row of a root, or None when it is left out (counted in skips)."""
    if key == "throw_height" and ROUNDING_UNITS * throw_condition(inputs, target, root) * 2.0 ** -53 > 1e-12:
        skips[ILL_CONDITIONED] = skips.get(ILL_CONDITIONED, 0) + 1
        return None
    return "\t".join([key, json.dumps({k: repr(float(v)) for k, v in inputs.items()}), target,
                      mpmath.nstr(root, 20, min_fixed=0, max_fixed=0)])


def rows(rng, count, skips):
    for key, inputs, target, root in FOUND_ROWS:
        yield row(key, inputs, target, mpmath.mpf(root), skips)
    made = 0
    while made < count:
        key, draw = rng.choice(RELATIONS)
        text = row(key, *draw(rng), skips)
        if text is not None:
            made += 1
            yield text


if __name__ == "__main__":
    s = seed()
    skips = {}
    write_sample(s, "roots", rows(rng_for(s, "roots"), SIZES[size_class()], skips))
    for reason, n in sorted(skips.items()):
        print("relation_roots.py: roots: skipped %d rows: %s" % (n, reason), file=sys.stderr)
