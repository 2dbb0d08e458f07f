#!/usr/bin/env python3
"""CPython's answers for the math module's own kernels on doubles.

    math_kernels.py gamma|lgamma|fsum|inv_cdf|hypot   a random sample on stdout
    math_kernels.py --golden DIR                       the committed tables of chosen rows

Rows, one a line (the engine's unit tests read the tables):

    gamma <x> = <outcome>                 math.gamma(x)
    lgamma <x> = <outcome>                math.lgamma(x)
    fsum <x1> <x2> ... = <outcome>        math.fsum([x1, x2, ...]) (no items: the empty list)
    inv_cdf <p> <mu> <sigma> = <outcome>  statistics.NormalDist(mu, sigma).inv_cdf(p)
    hypot <x> <y> = <outcome>             math.hypot(x, y)

Every argument is a double's IEEE 754 bit pattern in 16 hex digits. The
outcome is the result's bit pattern, or the exception raised: "ValueError",
"OverflowError" or "StatisticsError" (a ValueError), a space and its message.
A sample starts with "seed <n> <mode>" and ends with "end <count>", so a
generator that dies early fails the check instead of passing a short run.

The seed is fixed (oracle_sample.py) unless OV_ORACLE_SEED gives one.
OV_ORACLE_SAMPLE=small shrinks the samples.

gamma and lgamma are the runtime's own Lanczos kernels, the same algorithm
and constants as CPython's; with the same C library exp, pow, log, sin and
cos they agree bit for bit, so no departures are listed for them. fsum follows
CPython's math.fsum exactly, including its errors for infinities of both signs
and for a finite running sum that overflows, and its 0.0 for sums of zeros.
"""

import math
import os
import random
import statistics
import struct
import sys

import oracle_sample  # noqa: E402
from float_text import neighbours  # noqa: E402

# Deliberate departures from CPython, by kernel; rows they cover are left out
# of the tables and samples (and counted on stderr), never compared.
DEPARTURES = {
    "inv_cdf": {
        # NormalDist(mu, 0.0).inv_cdf(p) raises StatisticsError "cdf() not
        # defined when sigma at or below zero"; the runtime refuses only a
        # negative sigma and gives mu + x * sigma, which is mu (the quantile of
        # the distribution concentrated at mu) for a finite mu.
        "sigma-zero": lambda p, mu, sigma: sigma == 0.0,
    },
}

SAMPLE_SIZES = {
    "default": {"gamma": 300_000, "lgamma": 300_000, "fsum": 200_000, "inv_cdf": 300_000, "hypot": 500_000},
    "small": {"gamma": 10_000, "lgamma": 10_000, "fsum": 5_000, "inv_cdf": 10_000, "hypot": 10_000},
}

INF = float("inf")
NAN = float("nan")
MIN_SUBNORMAL = 5e-324
MIN_NORMAL = 2.2250738585072014e-308
MAX_FINITE = 1.7976931348623157e308
LANCZOS_G_MINUS_HALF = 5.524680040776729583740234375


def bits(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]



def both_signs(values):
    out = []
    for v in values:
        out.extend((v, -v))
    return out


# ---------------------------------------------------------------- CPython

def cpython(name, args):
    if name == "gamma":
        return math.gamma(*args)
    if name == "lgamma":
        return math.lgamma(*args)
    if name == "fsum":
        return math.fsum(args)
    if name == "inv_cdf":
        p, mu, sigma = args
        return statistics.NormalDist(mu, sigma).inv_cdf(p)
    if name == "hypot":
        return math.hypot(*args)
    raise KeyError(name)


def outcome(name, args):
    try:
        return bits(cpython(name, args))
    except (ValueError, OverflowError) as error:
        return "%s %s" % (type(error).__name__, error)


def departure(name, args):
    for label, covers in DEPARTURES.get(name, {}).items():
        if covers(*args):
            return label
    return None


def row(name, args):
    fields = [name] + [bits(a) for a in args] + ["=", outcome(name, args)]
    return " ".join(fields)


class Rows:
    """Collects the rows of one kernel, leaving out and counting departures."""

    def __init__(self, name):
        self.name = name
        self.left_out = {}

    def make(self, args_list):
        for args in args_list:
            label = departure(self.name, args)
            if label:
                self.left_out[label] = self.left_out.get(label, 0) + 1
                continue
            yield row(self.name, args)

    def report(self):
        for label, count in sorted(self.left_out.items()):
            print("%s: %d rows left out (departure %s)" % (self.name, count, label), file=sys.stderr)


# ---------------------------------------------------------------- chosen rows

def gamma_arguments(rng):
    args = [0.0, -0.0, INF, -INF, NAN, MIN_SUBNORMAL, -MIN_SUBNORMAL, MIN_NORMAL, -MIN_NORMAL, MAX_FINITE,
            -MAX_FINITE, 1e-300, -1e-300, 1e-308, -1e-308, 0.5, -0.5, 1.5, -1.5, 2.5, 171.5, 172.5, -200.5,
            -201.5, -300.5, -1e10 - 0.5, -4503599627370495.5, 4503599627370496.0, -4503599627370496.0,
            math.pi, math.e, 0.1, -0.1, 1e-10, -1e-10, 1e-15, 171.62, 171.63, 171.624376956302, -170.5,
            -171.5, -177.5, -184.5, -190.5, -199.5]
    # The integers: the factorial table, the ones past it, the negative ones.
    args += [float(n) for n in range(-5, 31)] + [50.0, 100.0, 150.0, 170.0, 171.0, 172.0, 200.0, 201.0, 1e300]
    # Thresholds: tiny, Lanczos sum switch at 5, g - 1/2, power split at 140,
    # overflow bound at 200.
    for edge in (1e-20, 5.0, LANCZOS_G_MINUS_HALF, 140.0, 200.0, 23.0, 2.0, 1.0):
        args += both_signs(neighbours(edge, 2))
    # Near the poles: a hair off the negative integers.
    for n in (1, 2, 3, 10, 50, 100, 170, 171, 199):
        for d in (1e-15, 1e-9, 1e-3, 0.25):
            args += [-n + d, -n - d]
    # Half-integers and a spread over the whole range.
    args += both_signs([k + 0.5 for k in range(0, 30)])
    args += [rng.uniform(-200.0, 200.0) for _ in range(250)]
    args += both_signs([10.0 ** rng.uniform(-19.0, 2.3) for _ in range(60)])
    return [(x,) for x in args]


def lgamma_arguments(rng):
    args = [0.0, -0.0, INF, -INF, NAN, MIN_SUBNORMAL, -MIN_SUBNORMAL, MIN_NORMAL, MAX_FINITE, -MAX_FINITE,
            1e-300, -1e-300, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 3.0, 4.0, 1e10, 1e15, 1e17, 1e100, 1e300, 1e305,
            1e306, 1e307, 1e308, 2.55e305, 2.56e305, -1e10 - 0.5, -4503599627370495.5, -4503599627370496.0,
            4503599627370496.0, -1e300, math.pi, -math.pi, 1e-10, -1e-10, 171.5, 172.5, -200.5, -1000.5]
    args += [float(n) for n in range(-5, 26)]
    for edge in (1e-20, 1.0, 2.0, 5.0, LANCZOS_G_MINUS_HALF):
        args += both_signs(neighbours(edge, 2))
    # The roots of lgamma near 1 and 2, and the minimum of gamma near 1.4616.
    args += [1.0 + d for d in (1e-15, 1e-9, 1e-3, -1e-3, -1e-9, -1e-15)]
    args += [2.0 + d for d in (1e-15, 1e-9, 1e-3, -1e-3, -1e-9, -1e-15)]
    args += neighbours(1.4616321449683622, 2) + [-2.457024738220800, -2.747682646727412]
    for n in (1, 2, 3, 10, 100, 1000):
        for d in (1e-12, 1e-6, 0.5):
            args += [-n + d, -n - d]
    args += [rng.uniform(-300.0, 300.0) for _ in range(200)]
    args += both_signs([10.0 ** rng.uniform(-19.0, 308.0) for _ in range(100)])
    return [(x,) for x in args]


def fsum_arguments(rng):
    cases = [
        [], [0.0], [-0.0], [-0.0, -0.0], [0.0, -0.0], [1.0], [-1.0], [0.1] * 10, [1e100, 1.0, -1e100],
        [1e100, 1.0, -1e100, 1e-100, 1e50, -1.0, -1e50], [1e-16, 1.0, 1e16], [1e16, 1.0, 1e-16], [1.0, 1e-16, 1e16],
        [2.0 ** 53, -0.5, -2.0 ** -54], [2.0 ** 53, 1.0, 2.0 ** -100], [2.0 ** 53 - 1.0, 0.5, 2.0 ** -60],
        [1.0, -1.0], [1.0, -1.0, 0.0], [-1.0, 1.0, -0.0], [MIN_SUBNORMAL] * 5, [MIN_SUBNORMAL, -MIN_SUBNORMAL],
        [MAX_FINITE, -MAX_FINITE], [MAX_FINITE, MAX_FINITE], [1e308, 1e308], [-1e308, -1e308],
        [1e308, 1e308, -1e308], [MAX_FINITE, 1.0], [MAX_FINITE, math.ulp(MAX_FINITE) / 2],
        [MAX_FINITE, math.ulp(MAX_FINITE) / 2, -1.0], [MAX_FINITE, -1.0, math.ulp(MAX_FINITE) / 2],
        [INF], [-INF], [NAN], [INF, INF], [-INF, -INF], [INF, -INF], [-INF, INF, 1.0], [INF, 1.0, -INF],
        [INF, NAN], [NAN, INF], [INF, -INF, NAN], [NAN, 1.0], [1.0, NAN, 2.0], [INF, 1e308], [1e308, INF],
        [INF, 1e308, 1e308], [1e308, 1e308, INF], [NAN, 1e308, 1e308], [INF, MAX_FINITE, -MAX_FINITE],
        [-INF, 1.0, 2.0], [1.0, 2.0, 3.0, INF], [0.0, INF, 0.0], [-0.0, NAN],
        [0.3, 0.3, 0.3, -0.9], [1.0, 2.0 ** -53, 2.0 ** -53], [1.0, 2.0 ** -53, 2.0 ** -106],
        [1.0, -(2.0 ** -53), -(2.0 ** -106)], [-1.0, -(2.0 ** -53), -(2.0 ** -106)],
        [1.0, 1e100, 1.0, -1e100] * 5, [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0],
        # Single bits far apart: one partial each, more than the accumulator
        # keeps in itself before it moves them to the heap. In the second all
        # but the first are taken away again, and that first, smallest bit
        # alone makes the tie 2**1000 + 2**947 round up.
        [2.0 ** e for e in range(-1074, 1000, 55)],
        [2.0 ** e for e in range(-1074, 1000, 55)] + [-(2.0 ** e) for e in range(-1019, 1000, 55)]
        + [2.0 ** 1000, 2.0 ** 947],
    ]
    # Random lists with heavy cancellation across wide exponent ranges.
    for _ in range(120):
        n = rng.randint(2, 12)
        scale = 10.0 ** rng.randint(-300, 300)
        items = [rng.choice((1.0, -1.0)) * rng.random() * scale * 10.0 ** rng.randint(-40, 0) for _ in range(n)]
        items += [-x for x in rng.sample(items, rng.randint(0, n))]
        rng.shuffle(items)
        cases.append(items)
    # Sums near half-way between neighbouring doubles.
    for _ in range(40):
        x = rng.uniform(1.0, 2.0)
        half = math.ulp(x) / 2
        tail = rng.choice((1.0, -1.0)) * half * 2.0 ** -rng.randint(1, 60)
        cases.append(rng.sample([x, half, tail], 3))
    # Random lists with one or two non-finite or range-edge items.
    for _ in range(60):
        items = [rng.uniform(-1e3, 1e3) for _ in range(rng.randint(0, 5))]
        for _ in range(rng.randint(1, 2)):
            items.insert(rng.randint(0, len(items)), rng.choice((INF, -INF, NAN, MAX_FINITE, -MAX_FINITE, 1e308)))
        cases.append(items)
    return [tuple(items) for items in cases]


def inv_cdf_arguments(rng):
    ps = [0.5, 0.975, 0.025, 0.95, 0.05, 0.99, 0.01, 0.999, 0.001, 0.8413447460685429, 0.1, 0.9, 0.25, 0.75,
          1e-10, 1e-12, 1e-20, 1e-50, 1e-100, 1e-200, 1e-300, MIN_NORMAL, MIN_SUBNORMAL, 1.0 - 2.0 ** -53,
          1.0 - 2.0 ** -52, 1.0 - 1e-10, 2.0 ** -53, 0.5 + 2.0 ** -53, 0.5 - 2.0 ** -54,
          0.0, -0.0, 1.0, -0.5, 1.5, 2.0, INF, -INF, NAN]
    # Branch edges: |p - 0.5| = 0.425, and r = 5 where p = exp(-25).
    for edge in (0.075, 0.925, math.exp(-25.0), 1.0 - math.exp(-25.0), math.nextafter(0.0, 1.0) * 2):
        ps += neighbours(edge, 3)
    ps += [rng.random() for _ in range(150)]
    ps += [10.0 ** -rng.uniform(0.0, 300.0) for _ in range(50)]
    ps += [1.0 - 10.0 ** -rng.uniform(0.0, 15.0) for _ in range(50)]
    args = [(p, 0.0, 1.0) for p in ps]
    args += [(p, rng.uniform(-100.0, 100.0), rng.uniform(0.0, 50.0)) for p in ps[::3]]
    for mu, sigma in ((5.0, -1.0), (0.0, -0.0), (0.0, 0.0), (3.0, 0.0), (NAN, 1.0), (0.0, NAN), (0.0, INF),
                      (INF, 1.0), (-INF, 1.0), (1e308, 1e308), (0.0, -MIN_SUBNORMAL), (0.0, MIN_SUBNORMAL)):
        for p in (0.5, 0.975, 1e-300, 0.0, 1.0, NAN):
            args.append((p, mu, sigma))
    return args


def hypot_arguments(rng):
    special = [0.0, -0.0, 1.0, -1.0, 3.0, 4.0, INF, -INF, NAN, MIN_SUBNORMAL, MIN_NORMAL, MAX_FINITE,
               1e-320, 1e-310, 1e-160, 1e154, 1e200, 1e308, 2.0 ** -1022 * 0.5]
    args = [(x, y) for x in special for y in special]
    args += [(3.0, 4.0), (5.0, 12.0), (8.0, 15.0), (1e300, 1e300), (MAX_FINITE, MAX_FINITE), (MAX_FINITE, 1.0),
             (1e-320, 1e-320), (MIN_SUBNORMAL, MIN_SUBNORMAL), (1.0, 2.0 ** -27), (1.0, 2.0 ** -26.5),
             (1.0, 1e-8), (0.7, 0.7), (1.0, 1.0), (2.0 ** 0.5, 2.0 ** 0.5)]
    for _ in range(300):
        x = rng.uniform(0.5, 1.0) * 2.0 ** rng.randint(-1074, 1023)
        y = x * rng.uniform(0.0, 1.0) * 2.0 ** -rng.randint(0, 60)
        args.append((rng.choice((x, -x)), rng.choice((y, -y))) if rng.random() < 0.5 else (y, x))
    for _ in range(200):
        args.append((rng.uniform(0.5, 1.0), rng.uniform(0.5, 1.0)))
    return args


GOLDEN = {
    "gamma": gamma_arguments,
    "lgamma": lgamma_arguments,
    "fsum": fsum_arguments,
    "inv_cdf": inv_cdf_arguments,
    "hypot": hypot_arguments,
}


def write_golden(directory):
    os.makedirs(directory, exist_ok=True)
    for name, arguments in GOLDEN.items():
        rows = Rows(name)
        seen = set()
        with open(os.path.join(directory, name + ".txt"), "w", encoding="ascii", newline="\n") as out:
            out.write("# %s: chosen and random arguments; written by tests/oracles/math_kernels.py\n" % name)
            for line in rows.make(arguments(random.Random("golden-" + name))):
                if line not in seen:
                    seen.add(line)
                    out.write(line + "\n")
        rows.report()


# ---------------------------------------------------------------- random samples

def random_double(rng):
    """Any bit pattern (NaNs, infinities, subnormals included) or, more often,
    a double of ordinary size."""
    if rng.random() < 0.2:
        return from_bits(rng.getrandbits(64))
    return rng.choice((1.0, -1.0)) * rng.random() * 10.0 ** rng.uniform(-320.0, 308.0)


def random_arguments(name, rng):
    r = rng.random()
    if name == "gamma":
        if r < 0.5:
            return (rng.uniform(-200.0, 200.0),)
        if r < 0.8:
            return (rng.randint(-200, 200) + rng.choice((0.5, 1e-9, -1e-9, 1e-15, rng.random())),)
        return (random_double(rng),)
    if name == "lgamma":
        if r < 0.5:
            return (rng.uniform(-300.0, 300.0),)
        if r < 0.7:
            return (rng.choice((1.0, -1.0)) * 10.0 ** rng.uniform(-25.0, 308.25),)
        return (random_double(rng),)
    if name == "fsum":
        scale = 10.0 ** rng.randint(-300, 300)
        items = [rng.choice((1.0, -1.0)) * rng.random() * scale * 10.0 ** rng.randint(-40, 0)
                 for _ in range(rng.randint(0, 20))]
        items += [-x for x in rng.sample(items, rng.randint(0, len(items)))]
        if r < 0.1:
            items.append(rng.choice((INF, -INF, NAN, MAX_FINITE, -MAX_FINITE)))
        rng.shuffle(items)
        return tuple(items)
    if name == "inv_cdf":
        p = rng.random() if r < 0.5 else 10.0 ** -rng.uniform(0.0, 300.0)
        if rng.random() < 0.5:
            p = 1.0 - p
        if rng.random() < 0.5:
            return (p, 0.0, 1.0)
        return (p, rng.uniform(-1e3, 1e3), rng.uniform(0.0, 1e3))
    if name == "hypot":
        if r < 0.5:
            return (rng.uniform(0.5, 1.0), rng.uniform(0.5, 1.0) * 2.0 ** -rng.randint(0, 30))
        return (random_double(rng), random_double(rng))
    raise KeyError(name)


def sample(name, size, rng):
    rows = Rows(name)
    count = 0
    while count < size:
        for line in rows.make([random_arguments(name, rng)]):
            count += 1
            yield line
    rows.report()


def main(argv):
    if len(argv) == 3 and argv[1] == "--golden":
        write_golden(argv[2])
        return 0
    if len(argv) != 2 or argv[1] not in GOLDEN:
        print(__doc__, file=sys.stderr)
        return 2
    mode = argv[1]
    seed = oracle_sample.seed()
    size = SAMPLE_SIZES[oracle_sample.size_class()][mode]
    oracle_sample.write_sample(seed, mode, sample(mode, size, oracle_sample.rng_for(seed, mode)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
