#!/usr/bin/env python3
"""Each number input of a worked example scaled alone by 10^k, k = -12..12,
solved by an ov-solve binary and compared with the exact outputs (mpmath at
50 digits, the formulas of cancellations.py) for the bodies whose reactions,
principal stresses and secant deflection are taken as shares and products
rather than differences; and the chain and the shaft with four disks whose
stiffness is scaled by 10^k, k = -320..306, and random chains near the foot
of the doubles, for the Jacobi solver whose sweeps' tests square the
entries; and the plane stress states of plane_states() below. Prints, per
capability, how many outputs of solved answers lie more than 1e-9 relative
off the exact values, and how many answers were refused for the range of
doubles.

    tests/oracles/cancellation_sweep.py build/tools/ov-solve

With --plane-roots in place of the binary, writes the golden table of the
plane states' exact roots instead (tests/oracles/golden/cancellations/
plane_roots.txt, read by model/tests/stress_test.cpp).
"""
import contextlib
import io
import json
import random
import subprocess
import sys

with contextlib.redirect_stdout(io.StringIO()):
    import cancellations as exact  # its tables print on import
from mpmath import mpf

OFF = 1e-9


def value_text(value):
    if isinstance(value, str):
        return value
    if isinstance(value, list):
        return ", ".join(map(repr, value))
    return repr(value)


def solve(binary, key, inputs):
    request = json.dumps({"key": key, "inputs": {k: value_text(v) for k, v in inputs.items()}})
    return json.loads(subprocess.run([binary], input=request, capture_output=True, text=True).stdout)


def flat(outputs):
    for name, value in outputs:
        if isinstance(value, list):
            for i, x in enumerate(value):
                yield "%s[%d]" % (name, i), x
        else:
            yield name, value


def off(got, want, snap_bound):
    want = mpf(want)
    if got == 0.0 and abs(want) <= snap_bound:
        return False  # a value the body snaps to zero beside its scale
    if want == 0:
        return got != 0.0
    return abs(mpf(got) - want) / abs(want) > OFF


class Tally:
    def __init__(self):
        self.rows = {}

    def add(self, label, binary, key, inputs, oracle, snap=lambda inputs: 0):
        row = self.rows.setdefault(label, {"answers": 0, "off": 0, "range": 0, "other": 0, "worst": ""})
        row["answers"] += 1
        answer = solve(binary, key, inputs)
        if answer["outcome"] != "SOLVED":
            kind = "range" if "too large or too small" in answer["message"] else "other"
            row[kind] += 1
            return
        got = {name: value for name, value, *_ in answer["values"]}
        try:
            want = oracle(inputs)
        except (ValueError, ZeroDivisionError, StopIteration):
            return
        for name, value in flat(want):
            base, _, index = name.partition("[")
            g = got[base][int(index[:-1])] if index else got[base]
            if off(g, value, snap(inputs)):
                row["off"] += 1
                row["worst"] = "%s %s: %r against %s" % (inputs, name, g, exact.mp.nstr(value, 12))

    def show(self, title):
        print(title)
        for label, row in self.rows.items():
            print("  %-44s %4d answers, %3d outputs off, %3d refused for the range, %d refused otherwise"
                  % (label, row["answers"], row["off"], row["range"], row["other"]))
            if row["worst"]:
                print("      e.g. " + row["worst"])


def scaled(example, symbol, k):
    value = example[symbol]
    factor = float("1e%d" % k)
    return dict(example, **{symbol: [x * factor for x in value] if isinstance(value, list) else value * factor})


def principal_2d_snap(inputs):
    return 1e-12 * max(abs(inputs["sx"]), abs(inputs["sy"]), abs(inputs["txy"])) / 1e6 * 1.0001


# Plane stress states, each stress varied alone over the doubles' range and
# both signs from a few bases, and the families where sx sy - txy^2
# cancels: sx = sy with txy next to them or equal to them, sx != sy with txy
# next to sqrt(sx sy), zero stresses.
MAX = 1.7976931348623157e308
TINY = 2.2250738585072014e-308  # the least normal double
MAGNITUDES = [0.0, TINY, 1e-300, 1e-200, 1e-150, 1e-30, 1e-5, 1.0, 1e4, 4e7, 5e7, 1e10, 1e30, 1e150, 1e200, 1e300,
              MAX]
BASES = [
    (5e7, -1e7, 4e7),  # the worked example
    (5e7, 5e7, 49999999.9),  # sx = sy, txy next to them: 50, 50, 49.9999999 MPa
    (4e7, 9e7, 59999999.99999999),  # sx sy next to txy^2 with sx != sy
    (-3e7, -3e7, 2e7),  # the centre below zero
]


def plane_states():
    states = []
    for base in BASES:
        for at in range(3):
            for m in MAGNITUDES:
                for v in (m, -m) if m else (m,):
                    state = list(base)
                    state[at] = v
                    states.append(tuple(state))
    for s in (1.0, 5e7, -5e7, 3.3e-301, TINY, 1e150, 1e300, -1e300):
        for k in (1, 2, 5, 10, 20, 26, 27, 30, 40, 45, 50, 52, 53):
            for t in (s * (1 - 2.0 ** -k), s * (1 + 2.0 ** -k)):
                states += [(s, s, t), (s, s, -t)]
        states += [(s, s, s), (s, s, -s), (s, -s, s)]
    rng = random.Random(20261214)
    for _ in range(120):
        sign = rng.choice((1.0, -1.0))
        sx = sign * 10.0 ** rng.uniform(-290, 290)
        sy = sx * 10.0 ** rng.uniform(-12, 12)
        root = float(exact.sqrt(exact.F(sx) * exact.F(sy)))
        states.append((sx, sy, root * (1 + rng.randint(-4, 4) * 2.0 ** -52)))
    states += [(0.0, 0.0, 0.0), (0.0, 0.0, 7.5e7), (8e7, 0.0, 0.0), (0.0, -8e7, 0.0), (6e7, -6e7, 0.0),
               (0.0, 0.0, -0.0), (-0.0, 0.0, 1e-300)]
    seen, kept = set(), []
    for state in states:
        # The body's sums sx + sy and sx - sy must stay finite.
        if state not in seen and abs(state[0]) + abs(state[1]) <= MAX:
            seen.add(state)
            kept.append(state)
    return kept


def write_plane_roots():
    print("# The plane stress states of tests/oracles/cancellation_sweep.py (plane_states) and their exact roots")
    print("# c + R and c - R in Pa (mpmath at 12000 bits on the doubles), each rounded to the nearest double:")
    print("# sx sy txy = s1 s2, as Python's repr. Rows whose larger root lies beyond the doubles are left out.")
    for sx, sy, txy in plane_states():
        s1, s2 = exact.principal_2d_roots(sx, sy, txy)
        if max(abs(s1), abs(s2)) >= MAX:
            continue
        print("%r %r %r = %r %r" % (sx, sy, txy, exact.nearest_double(s1), exact.nearest_double(s2)))


EXAMPLES = [
    ("statically_indeterminate_shaft", dict(T0=1000.0, a=0.5, b=1.5, d1=0.05, d2=0.05, G=8e10),
     lambda i: exact.indeterminate_shaft(i["T0"], i["a"], i["b"], i["d1"], i["d2"], i["G"]), None),
    ("bar_fixed_at_both_ends", dict(P=60000.0, L1=0.4, A1=0.0005, E1=2e11, L2=0.4, A2=0.0005, E2=2e11),
     lambda i: exact.bar_fixed(i["P"], i["L1"], i["A1"], i["E1"], i["L2"], i["A2"], i["E2"]), None),
    ("principal_stresses_2d", dict(sx=5e7, sy=-1e7, txy=4e7),
     lambda i: exact.principal_2d(i["sx"], i["sy"], i["txy"]), principal_2d_snap),
    ("secant_column", dict(P=2e5, e=0.01, L=3.0, A=0.004, I=1.2e-5, c=0.075, E=2e11),
     lambda i: exact.secant(i["P"], i["e"], i["L"], i["A"], i["I"], i["c"], i["E"]), None),
    ("mdof_spring_mass_chain", dict(masses=[2.0, 1.0], springs=[2000.0, 1000.0], ends="fixed-free"),
     lambda i: exact.chain(i["masses"], i["springs"], i["ends"]), None),
    ("shaft_whirling_speeds", dict(masses=[50.0], positions=[0.5], L=1.0, E=2e11, I=2e-7),
     lambda i: exact.whirling(i["masses"], i["positions"], i["L"], i["E"], i["I"]), None),
]

CHAIN = dict(masses=[1.0, 2.0, 3.0, 4.0], springs=[1.0] * 4, ends="fixed-free")
DISKS = dict(masses=[10.0, 20.0, 30.0, 40.0], positions=[0.2, 0.4, 0.6, 0.8], L=1.0, E=2.0, I=2e-7)


def plane_exact(inputs):
    s1, s2 = exact.principal_2d_roots(inputs["sx"], inputs["sy"], inputs["txy"])
    return [("s1_MPa", s1 / 10 ** 6), ("s2_MPa", s2 / 10 ** 6)]


def main():
    if sys.argv[1] == "--plane-roots":
        write_plane_roots()
        return
    binary = sys.argv[1]
    tally = Tally()
    for key, example, oracle, snap in EXAMPLES:
        for symbol, value in example.items():
            if isinstance(value, str):
                continue
            for k in range(-12, 13):
                tally.add(key, binary, key, scaled(example, symbol, k), oracle, snap or (lambda inputs: 0))
    tally.show("Each input of the worked example scaled alone by 10^k, k = -12..12:")

    tally = Tally()
    chain = lambda i: exact.chain(i["masses"], i["springs"], i["ends"])
    whirl = lambda i: exact.whirling(i["masses"], i["positions"], i["L"], i["E"], i["I"])
    for k in range(-320, 307, 2):
        tally.add("chain [1, 2, 3, 4], springs 1e(k)", binary, "mdof_spring_mass_chain", scaled(CHAIN, "springs", k),
                  chain)
        tally.add("four disks, E 2e(k)", binary, "shaft_whirling_speeds", scaled(DISKS, "E", k), whirl)
    rng = random.Random(20261214)
    for _ in range(150):
        n = rng.randint(2, 8)
        ends = rng.choice(["fixed-free", "fixed-fixed"])
        spring_scale = 10.0 ** rng.uniform(-163, -150)
        inputs = dict(masses=[rng.uniform(0.5, 5.0) for _ in range(n)],
                      springs=[spring_scale * rng.uniform(0.2, 5.0) for _ in range(n + (ends == "fixed-fixed"))],
                      ends=ends)
        tally.add("random chains, springs 1e-163 .. 1e-150", binary, "mdof_spring_mass_chain", inputs, chain)
    tally.show("Stiffness far from 1 (the Jacobi solver's range):")

    tally = Tally()
    for sx, sy, txy in plane_states():
        tally.add("principal_stresses_2d", binary, "principal_stresses_2d", dict(sx=sx, sy=sy, txy=txy),
                  plane_exact, principal_2d_snap)
    tally.show("Plane stress states, each stress varied alone and next to sx sy = txy^2 (s1 and s2):")


if __name__ == "__main__":
    main()
