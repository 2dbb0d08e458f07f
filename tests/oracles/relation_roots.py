"""The relation solver against mpmath: random well-conditioned instances of
the relations of engine/tests/fixtures/relation_kb.json, each target found
by mpmath's findroot at 50 digits on the relation itself, started from a
float estimate, from the very doubles the engine reads.

Row: key, the request's inputs (JSON: symbol -> float), the target, the root
to 20 significant digits. The checker (relation_roots_check) solves every
row and requires SOLVED with the root to 1e-12 relative.
"""

import json
import math

import mpmath

from oracle_sample import rng_for, seed, size_class, write_sample

mpmath.mp.dps = 50
SIZES = {"small": 300, "default": 3000}


def log_uniform(rng, lo, hi):
    return math.exp(rng.uniform(math.log(lo), math.log(hi)))


def root_of(f, start):
    return mpmath.findroot(f, mpmath.mpf(start))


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


def rows(rng, count):
    for _ in range(count):
        key, draw = rng.choice(RELATIONS)
        inputs, target, root = draw(rng)
        yield "\t".join([key, json.dumps({k: repr(float(v)) for k, v in inputs.items()}), target,
                         mpmath.nstr(root, 20, min_fixed=0, max_fixed=0)])


if __name__ == "__main__":
    s = seed()
    write_sample(s, "roots", rows(rng_for(s, "roots"), SIZES[size_class()]))
