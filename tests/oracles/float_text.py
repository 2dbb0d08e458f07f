#!/usr/bin/env python3
"""CPython's answers for the number texts of the engine core.

    float_text.py repr|g|parse      a random sample of rows on stdout
    float_text.py --golden DIR      the committed tables of chosen rows

Rows, one a line (oracle_float_text_check and the engine's unit tests read them):

    repr <bits> <text>              repr(x)
    g <sig> <bits> <text>           '%.*g' % (sig, x)
    parse <input> <bits>|NONE       float(input), NONE for a ValueError

<bits> is the double's IEEE 754 bit pattern in 16 hex digits; <input> is the
UTF-8 text in hex, or "-" for the empty text. A sample starts with
"seed <n> <mode>" and ends with "end <count>", so a generator that dies early
fails the check instead of passing a short run.

The seed is fixed (oracle_sample.py) unless OV_ORACLE_SEED gives one.
OV_ORACLE_SAMPLE=small shrinks the samples.
"""

import math
import os
import random
import struct
import sys

import oracle_sample  # noqa: E402
import unicodedata
from decimal import Decimal, getcontext

# Deliberate departures from CPython's float(); inputs they cover are left out
# of the parse sample (and counted on stderr), never compared.
DEPARTURES = {
    # float() reads every Unicode decimal digit (Arabic-Indic, Devanagari,
    # full-width, ...) as its ASCII digit; the engine reads ASCII digits only.
    "unicode-digits": lambda text: any(ord(c) > 127 and unicodedata.decimal(c, None) is not None for c in text),
}

SAMPLE_SIZES = {
    "default": {"repr": 1_000_000, "g": 300_000, "parse": 200_000},
    "small": {"repr": 20_000, "g": 10_000, "parse": 10_000},
}

MIN_SUBNORMAL = 5e-324
MAX_SUBNORMAL = struct.unpack("<d", struct.pack("<Q", 0x000FFFFFFFFFFFFF))[0]
MIN_NORMAL = 2.2250738585072014e-308
MAX_FINITE = 1.7976931348623157e308
INF = float("inf")
# Exact arithmetic on doubles: a double's decimal expansion has at most 767
# significant digits, and the texts drawn here add up to 1000 more.
getcontext().prec = 4000
getcontext().Emin = -999999
getcontext().Emax = 999999
NAN = float("nan")


def bits(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def python_g(sig, x):
    return "%.*g" % (sig, x)


def python_float(text):
    try:
        return float(text)
    except ValueError:
        return None


def departure(text):
    for name, covers in DEPARTURES.items():
        if covers(text):
            return name
    return None


def repr_row(x):
    return "repr %s %s" % (bits(x), repr(x))


def g_row(sig, x):
    return "g %d %s %s" % (sig, bits(x), python_g(sig, x))


def parse_row(text):
    value = python_float(text)
    encoded = text.encode("utf-8").hex() or "-"
    return "parse %s %s" % (encoded, "NONE" if value is None else bits(value))


# ---------------------------------------------------------------- values

def neighbours(x, count=2):
    """x and the doubles up to count steps either side of it."""
    out = []
    y = x
    for _ in range(count):
        y = math.nextafter(y, -INF)
        out.append(y)
    out.reverse()
    out.append(x)
    y = x
    for _ in range(count):
        y = math.nextafter(y, INF)
        out.append(y)
    return [v for v in out if math.isfinite(v)]


def boundary_values(every=1):
    """Specials, the range ends, the layout switch points and the edges of
    exact integers, with their neighbours; both signs. every > 1 thins out
    the runs of powers of ten and of two for the committed tables."""
    base = [0.0, MIN_SUBNORMAL, 2 * MIN_SUBNORMAL, MAX_SUBNORMAL, MIN_NORMAL, MAX_FINITE, 1.0, 0.1, 0.2, 0.3,
            0.1 + 0.2, 1 / 3, 2 / 3, math.pi, math.e, 2.675, 99999.95, 9.9999999, 123456789.0, 299792458.0]
    for k in range(-325, 310, every):
        base.extend(neighbours(float("1e%d" % k), 1))
    for k in (-5, -4, -3, 14, 15, 16, 17, 22, 23):
        p = 10.0 ** k
        base.extend(neighbours(p, 3))
        base.extend([p * 0.5, p * 1.5, p * 9.999999999999999, p * 0.9999999999999999])
    for k in range(-1074, 1024, 7 * every):
        base.extend(neighbours(math.ldexp(1.0, k), 1))
    for k in (52, 53, 54, 63, 64):
        base.extend(neighbours(math.ldexp(1.0, k), 3))
    base.extend(neighbours(9007199254740993.0, 3))
    values = []
    seen = set()
    for v in base:
        if not math.isfinite(v) or v < 0:
            continue
        for s in (v, -v):
            key = bits(s)
            if key not in seen:
                seen.add(key)
                values.append(s)
    return values + [INF, -INF, NAN, -NAN]


def random_double(rng):
    """A double from one of several families: raw bit patterns (every
    exponent, subnormals, NaNs and infinities), short decimals, doubles with
    few significant bits, and neighbours of powers of ten."""
    r = rng.random()
    if r < 0.6:
        return from_bits(rng.getrandbits(64))
    if r < 0.75:
        digits = str(rng.randrange(1, 10 ** rng.randint(1, 17)))
        return float("%s%se%d" % ("-" if rng.random() < 0.3 else "", digits, rng.randint(-330, 310)))
    if r < 0.9:
        width = rng.randint(1, 53)
        return math.ldexp(rng.randrange(1, 1 << width), rng.randint(-1100, 1024 - width)) * rng.choice((1, -1))
    x = float("1e%d" % rng.randint(-323, 308))
    direction = rng.choice((INF, -INF))
    for _ in range(rng.randint(0, 4)):
        x = math.nextafter(x, direction)
    return x


def significant_digits(x):
    """The count of significant digits of the exact decimal value of x."""
    digits = Decimal(abs(x)).normalize().as_tuple().digits
    return len(digits)


def tie_value(rng):
    """A double whose exact value ends in a 5 one place past a precision:
    odd multiples of small negative powers of 2, or integers ending in 5
    followed by zeros."""
    if rng.random() < 0.6:
        x = math.ldexp(rng.randrange(1, 1 << rng.randint(1, 30)) | 1, -rng.randint(1, 30))
    else:
        n = (rng.randrange(0, 10 ** rng.randint(0, 10)) * 10 + 5) * 10 ** rng.randint(0, 8)
        x = float(n) if int(float(n)) == n else 5.0
    return x * rng.choice((1, -1))


def random_sig(rng):
    r = rng.random()
    if r < 0.2:
        return 6
    if r < 0.4:
        return 12
    if r < 0.46:
        return rng.choice((3, 4))
    if r < 0.48:
        return 0
    if r < 0.9:
        return rng.randint(1, 17)
    if r < 0.99:
        return rng.randint(18, 60)
    return rng.randint(61, 800)


# ---------------------------------------------------------------- texts

ASCII_SPACE = " \t\n\v\f\r"
UNICODE_SPACE = "\u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a" \
                "\u2028\u2029\u202f\u205f\u3000"
# Not white space, though some look like it or are blank in other tables.
NOT_SPACE = "\x00\x1c\x1d\x1e\x1f\u180e\u200b\u2060\ufeff\x7f"
JUNK = "xXabcdefEjJ+-._ ,'\"\u2212\u00e9\u4e00\U0001f600" + "\u0661\u096a\uff15"


def random_space(rng):
    r = rng.random()
    if r < 0.6:
        return ""
    pool = ASCII_SPACE if r < 0.8 else (UNICODE_SPACE if r < 0.95 else NOT_SPACE)
    return "".join(rng.choice(pool) for _ in range(rng.randint(1, 3)))


def random_digits(rng, lo, hi):
    r = rng.random()
    if r < 0.05:
        count = rng.randint(20, 800)
    else:
        count = rng.randint(lo, hi)
    out = []
    for _ in range(count):
        out.append(rng.choice("0123456789" if rng.random() < 0.7 else "00009"))
    return "".join(out)


def with_underscores(rng, digits):
    if len(digits) < 2 or rng.random() < 0.8:
        return digits
    out = [digits[0]]
    for c in digits[1:]:
        if rng.random() < 0.3:
            out.append("_" if rng.random() < 0.9 else "__")
        out.append(c)
    return "".join(out)


def random_literal(rng):
    integer = random_digits(rng, 0, 20) if rng.random() < 0.85 else ""
    text = with_underscores(rng, integer)
    if rng.random() < 0.5:
        fraction = random_digits(rng, 0, 20)
        text += "." + with_underscores(rng, fraction)
    if rng.random() < 0.4:
        r = rng.random()
        if r < 0.6:
            exponent = str(rng.randint(0, 30))
        elif r < 0.9:
            exponent = str(rng.randint(280, 420))
        elif r < 0.97:
            exponent = str(rng.randrange(10 ** rng.randint(4, 25)))
        else:
            exponent = ""
        text += rng.choice("eE") + rng.choice(("", "", "+", "-", "-")) + with_underscores(rng, exponent)
    return text


def midpoint(x):
    """The exact midpoint of a positive finite double and the next one up."""
    return (Decimal(x) + Decimal(math.nextafter(x, INF))) / 2


def near_halfway_literals(x, far=0):
    """The decimal text of x's upper midpoint, and texts a hair above and
    below it: the hardest cases for correct rounding. With far > 0, also the
    midpoint moved up and down in its (digits + far)-th significant digit,
    past where a reader may stop looking at single digits."""
    mid = midpoint(x)
    hair = Decimal(1).scaleb(mid.adjusted() - 40)
    texts = [format(mid, "e"), format(mid + hair, "e"), format(mid - hair, "e")]
    if far:
        places = len(mid.normalize().as_tuple().digits) + far
        step = Decimal(1).scaleb(mid.adjusted() - places)
        texts += [format(mid + step, "e"), format(mid - step, "e")]
    return texts


def near_halfway_literal(rng):
    x = abs(random_double(rng))
    if not math.isfinite(x) or x == MAX_FINITE:
        x = 1.0
    text = rng.choice(near_halfway_literals(x, far=rng.randint(1, 1000) if rng.random() < 0.2 else 0))
    if rng.random() < 0.3 and abs(Decimal(text).adjusted()) < 40:
        text = format(Decimal(text), "f")
    return text


def range_edge_literal(rng):
    """A text near the ends of the double range: subnormals, the smallest
    normal, the largest finite double and the halfway points past them."""
    r = rng.random()
    if r < 0.4:
        x = rng.choice((MIN_SUBNORMAL * rng.randint(1, 1 << rng.randint(1, 52)), MIN_NORMAL, MAX_SUBNORMAL))
        return rng.choice(near_halfway_literals(x) + [repr(x)])
    if r < 0.6:
        below = Decimal(MIN_SUBNORMAL) / 2  # the halfway point below the smallest subnormal
        hair = Decimal(1).scaleb(below.adjusted() - rng.randint(1, 30))
        return format(rng.choice((below, below + hair, below - hair)), "e")
    if r < 0.8:
        above = (Decimal(MAX_FINITE) + Decimal(2) ** 971 / 2)  # halfway to the next power of two
        hair = Decimal(1).scaleb(above.adjusted() - rng.randint(1, 30))
        return format(rng.choice((above, above + hair, above - hair)), "e")
    return "%d.%de%d" % (rng.randint(0, 99), rng.randint(0, 999), rng.choice((-1, 1)) * rng.randint(300, 330))


def mangle(rng, text):
    r = rng.random()
    if r < 0.85 or not text:
        return text
    i = rng.randrange(len(text) + 1)
    if r < 0.95:
        return text[:i] + rng.choice(JUNK) + text[i:]
    return text[:i] + text[i + 1:]


def random_text(rng):
    sign = rng.choice(("", "", "", "+", "-", "-")) if rng.random() < 0.98 else rng.choice(("+-", "--", "-+", "- "))
    r = rng.random()
    if r < 0.08:
        word = rng.choice(("inf", "infinity", "nan", "inf", "nan", "infinit", "infinityy", "na", "nann", "in"))
        body = "".join(c.upper() if rng.random() < 0.5 else c for c in word)
    elif r < 0.11:
        body = range_edge_literal(rng)
    elif r < 0.25:
        body = near_halfway_literal(rng)
    elif r < 0.35:
        body = repr(abs(random_double(rng)))
    else:
        body = random_literal(rng)
    return random_space(rng) + sign + mangle(rng, body) + random_space(rng)


# ---------------------------------------------------------------- tables

def sample(mode, size, rng):
    if mode == "repr":
        for x in boundary_values():
            yield repr_row(x)
        for _ in range(size):
            yield repr_row(random_double(rng))
    elif mode == "g":
        for x in boundary_values():
            yield g_row(6, x)
            yield g_row(12, x)
        for _ in range(size):
            if rng.random() < 0.2:
                x = tie_value(rng)
                sig = significant_digits(x) - 1 if rng.random() < 0.8 else random_sig(rng)
                yield g_row(max(sig, 0), x)
            else:
                yield g_row(random_sig(rng), random_double(rng))
    elif mode == "parse":
        skipped = {}
        for _ in range(size):
            text = random_text(rng)
            name = departure(text)
            if name:
                skipped[name] = skipped.get(name, 0) + 1
                continue
            yield parse_row(text)
        for name, count in sorted(skipped.items()):
            print("float_text.py: %d inputs left out for the departure %s" % (count, name), file=sys.stderr)
    else:
        raise SystemExit("unknown mode %r" % mode)


def golden_repr():
    yield "# repr(x) of specials, range ends, layout switch points, exact-integer edges"
    for x in boundary_values(every=3):
        yield repr_row(x)


def golden_g():
    yield "# '%.*g' % (sig, x): worked examples"
    examples = [(0.0001, 6), (0.00001, 6), (123456.0, 6), (123456789.0, 6), (0.1 + 0.2, 12), (12345.678, 12),
                (1e16, 12), (99999.95, 6), (9.9999999, 3), (1234.5, 4), (-1234.5, 4), (1.5, 0), (-2.5, 1),
                (100.0, 1), (299792458.0, 4), (5e-324, 6), (MAX_FINITE, 6), (-0.0, 6), (0.0, 6), (NAN, 6),
                (INF, 6), (-INF, 6), (0.125, 2), (2.675, 3), (0.0000999999, 6), (999999.0, 6), (999999.5, 6),
                (2.5, 6), (3.0, 6), (1e-5, 6), (1.5e10, 6), (1.0, 6), (1.0, 1), (0.5, 0), (2.5, 0), (3.5, 0),
                (1e100, 6), (1e-100, 6), (MIN_SUBNORMAL, 17), (MIN_NORMAL, 17), (MAX_FINITE, 17)]
    for x, sig in examples:
        yield g_row(sig, x)
    yield "# switch points: 10^sig and 1e-4, each side of the rounding boundary"
    for sig in range(0, 18):
        p = max(sig, 1)
        for target in (10.0 ** p, 1e-4, 1e-5):
            for x in neighbours(target, 2):
                yield g_row(sig, x)
        edge = Decimal(10) ** p - Decimal("0.5")  # rounds up to 10^p at p digits
        for x in neighbours(float(edge), 2):
            yield g_row(sig, x)
        edge = Decimal("0.0001") - Decimal(5) * Decimal(10) ** (-5 - p)  # rounds up to 1e-4 at p digits
        for x in neighbours(float(edge), 2):
            yield g_row(sig, x)
    yield "# ties: exact values ending in 5 one place past the precision"
    ties = [0.125, 0.375, 0.625, 0.875, 1.5, 2.5, 3.5, 12.5, 1234.5, 2.0625, 0.5, 4.5, 1.5e22, 125.0, 1250.0,
            25.0, 35.0, 45.0, 9.5, 99.5, 999.5, 0.0625, 0.03125, 1.25, 1.75, 8388608.5, 4503599627370497.0 / 2]
    rng = random.Random(20240601)
    ties += [tie_value(rng) for _ in range(100)]
    for x in ties:
        sig = significant_digits(x) - 1
        for s in ((sig, sig + 1) if sig >= 1 else (0, 1)):
            for v in (x, -x):
                yield g_row(s, v)
    yield "# long precisions: exact expansions and zero padding"
    for x in (MIN_SUBNORMAL, MAX_SUBNORMAL, MIN_NORMAL, MAX_FINITE, 0.1, 1 / 3, 2.0 ** -60, 2.0 ** 70, 1e23):
        for sig in (18, 20, 25, 30, 40, 50, 100, 400, 767, 800, 1100):
            yield g_row(sig, x)
    yield "# sig 6 and 12 over the boundary values"
    for x in boundary_values(every=6)[::4]:
        yield g_row(6, x)
        yield g_row(12, x)


def golden_parse():
    yield "# float(text): accepted and refused spellings"
    texts = [
        "", " ", "\t\n", "0", "-0", "+0", "0.0", "-0.0", "1", "+1", "-1", "+-1", "--1", "-+1", "- 1", "1 ", " 1",
        " \t1.5\n ", "\u00a01\u3000", "\u20281\u2029", "\u00851\u205f", "\u16801\u202f", "\u2000\u200a1",
        "\u180e1", "\u200b1", "1\ufeff", "\x1c1", "1\x1f", "1\x00", "\x001",
        ".5", "5.", ".", "-.", "+.5", "-5.", "e5", "E5", ".e5", "1e", "1e+", "1e-", "1e5", "1E5", "1e+5", "1E-5",
        "1.5e3", "1.e3", ".5e-3", "1e5.5", "1.5.5", "1e5e5", "0x10", "0X1p3", "1f", "1d", "1,000", "1 000",
        "1_000", "1__000", "_1", "1_", "1_.5", "1._5", "1.5_", "1_e5", "1e_5", "1e5_", "1e1_0", "1_000.000_1",
        "+_1", "-_1", "1.0_0e1_0", "0_0", "1\u22125", "\u22125",
        "inf", "-inf", "+inf", "INF", "iNf", "infinity", "-Infinity", "INFINITY", "infinit", "infinityy", "infs",
        "nan", "-nan", "+nan", "NaN", "NAN", "nan(1)", "nans", "na", "in", "i nf", "inf_", "_inf", "in_f",
        "  inf  ", "\u3000-nan\u00a0", "- inf", "+-inf", "infinity_", "1inf", "inf1",
        "1e308", "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e309",
        "-1e400", "1e400", "1e99999999999999999999999", "0e99999999999999999999999", "1e-99999999999999999999",
        "-1e-400", "1e-400", "5e-324", "4e-324", "3e-324", "2.5e-324", "2.4703282292062328e-324",
        "2.4703282292062327e-324", "2e-324", "2.2250738585072011e-308", "2.2250738585072014e-308",
        "0." + "0" * 400 + "1e400", "1" + "0" * 400 + "e-400", "0" * 500 + "1", "1" + "0" * 308, "1" + "0" * 309,
        "9007199254740993", "9007199254740993.0000000000000000000000001", "9007199254740992.9999999999999999",
        "9007199254740995", "0.1", "0.30000000000000004", "123456789012345678901234567890",
        "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203124",
        "1.00000000000000011102230246251565404236316680908203126",
        "2.675", "99999.95", "1__0", ",5", "5,", "\u0661", "1\u0662",
    ]
    for text in texts:
        if departure(text):
            continue
        yield parse_row(text)
    yield "# midpoints between neighbouring doubles, exactly and a hair either side"
    rng = random.Random(20240602)
    for x in boundary_values(every=20)[::6] + [random_double(rng) for _ in range(60)]:
        x = abs(x)
        if math.isfinite(x) and x != MAX_FINITE:
            for text in near_halfway_literals(x):
                yield parse_row(text)
    for x in (1.0, MIN_SUBNORMAL, MAX_SUBNORMAL, MIN_NORMAL, 2.0 ** -1000, 1e300):
        for text in near_halfway_literals(x, far=250)[3:]:
            yield parse_row(text)
    yield "# random spellings"
    rng = random.Random(20240603)
    count = 0
    while count < 400:
        text = random_text(rng)
        if departure(text) or len(text) > 120:
            continue
        count += 1
        yield parse_row(text)


def write_golden(directory):
    os.makedirs(directory, exist_ok=True)
    for name, rows in (("repr", golden_repr()), ("g", golden_g()), ("parse", golden_parse())):
        with open(os.path.join(directory, name + ".txt"), "w", encoding="ascii", newline="\n") as out:
            for row in rows:
                out.write(row + "\n")


def main(argv):
    if len(argv) == 3 and argv[1] == "--golden":
        write_golden(argv[2])
        return 0
    if len(argv) != 2 or argv[1] not in ("repr", "g", "parse"):
        print(__doc__, file=sys.stderr)
        return 2
    mode = argv[1]
    seed = oracle_sample.seed()
    size = SAMPLE_SIZES[oracle_sample.size_class()][mode]
    oracle_sample.write_sample(seed, mode, sample(mode, size, oracle_sample.rng_for(seed, mode)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
