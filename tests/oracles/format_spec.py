#!/usr/bin/env python3
"""CPython's answers for format(value, spec).

    format_spec.py g12|float|int    a random sample of rows on stdout
    format_spec.py --golden DIR     the committed tables of chosen rows

Rows, one a line, fields separated by a tab (oracle_format_spec_check and the
engine's unit tests read them):

    float <bits> <spec> ok <text>           format(x, spec) gives text
    int <hex> <spec> ok <text>              format(n, spec) gives text
    <kind> <value> <spec> <Variant> <message>   format() fails (ValueError is
                                            Value, OverflowError is Overflow,
                                            whose message is not compared)

<bits> is the double's IEEE 754 bit pattern in 16 hex digits; <hex> is
Python's hex() of the integer (-0x1f). In <spec>,
<text> and <message> a backslash, tab, newline and carriage return are
written \\\\, \\t, \\n and \\r. A sample starts with "seed <n> <mode>" and ends
with "end <count>", so a generator that dies early fails the check instead of
passing a short run.

The golden directory holds two tables: python.txt, chosen rows where the
runtime agrees with CPython, and departures.txt, rows of the runtime's own
answers where it deliberately differs, each ending with a sixth field naming
its departure (the generator checks that CPython does differ there).

The seed is fixed (oracle_sample.py) unless OV_ORACLE_SEED gives one.
OV_ORACLE_SAMPLE=small shrinks the samples.
"""

import functools
import os
import random
import re
import sys

import oracle_sample  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from float_text import INF, MAX_FINITE, MIN_SUBNORMAL, NAN, bits, boundary_values, random_double, tie_value  # noqa: E402

SAMPLE_SIZES = {
    "default": {"g12": 1_000_000, "float": 1_000_000, "int": 200_000},
    "small": {"g12": 20_000, "float": 20_000, "int": 5_000},
}

# The grammar of a specification, as the runtime reads it.
SPEC = re.compile(r"(?:(?P<fill>.)?(?P<align>[<>=^]))?(?P<sign>[-+ ])?(?P<z>z)?(?P<alt>#)?(?P<zero>0)?"
                  r"(?P<width>\d+)?(?P<grouping>[,_])?(?:\.(?P<precision>\d+))?(?P<type>[^.])?", re.S)

FLOAT_TYPES = set("eEfFgG%")
INT_TYPES = set("bcdoxXn")


def parse(spec):
    m = SPEC.fullmatch(spec)
    if not m:
        return None
    p = m.groupdict()
    p["padded"] = bool(p["width"] and int(p["width"]) > 0) or p["align"] is not None or bool(p["zero"]) or \
        p["sign"] == " "
    return p


def float_presentation(kind, p):
    return kind == "float" or (p["type"] is not None and p["type"] not in INT_TYPES)


# Deliberate departures from CPython's format(). Each takes the value's kind,
# the parsed specification and CPython's text (None when CPython raised);
# rows they cover are left out of the samples (and counted on stderr) and
# listed with the runtime's own answer in departures.txt. One more,
# "unparsed-spec", covers the specifications outside the grammar: CPython
# refuses them, the runtime formats an integer as a float and reads a float's
# raw text directly (an unknown type gives repr).
DEPARTURES = {
    # A float specification without a type but with a precision, a '+' sign
    # or grouping gives the %g text (12 significant digits without a
    # precision); CPython keeps a ".0" and uses repr's digits.
    "float-without-type": lambda kind, p, text: float_presentation(kind, p) and p["type"] is None and (
        p["precision"] is not None or p["sign"] == "+" or p["grouping"] is not None or not p["padded"]),
    # E, F and G give the lower-case text ("1e+03", "nan", "inf").
    "upper-case-types": lambda kind, p, text: p["type"] in ("E", "F", "G") and text is not None and text != text.lower(),
    # 'n' of a float falls back to repr; there is no locale.
    "float-n": lambda kind, p, text: kind == "float" and p["type"] == "n",
    # '#', 'z' and '_' take no part in float presentations ('#' and 'z' also
    # raise no error with integer ones).
    "alternate-form": lambda kind, p, text: p["alt"] is not None and float_presentation(kind, p),
    "z-option": lambda kind, p, text: p["z"] is not None,
    "underscore-float": lambda kind, p, text: p["grouping"] == "_" and float_presentation(kind, p),
    # An explicit '-' sign without padding sends the raw text to the direct
    # reading, which then sees no precision.
    "direct-minus-sign": lambda kind, p, text: p["sign"] == "-" and not p["padded"] and float_presentation(kind, p),
    # The '0' before the width fills with '0' only when no align is given
    # (CPython also fills with '0' beside an align that has no fill).
    "zero-with-align": lambda kind, p, text: p["zero"] is not None and p["align"] is not None and p["fill"] is None,
    # Zero padding is plain fill: no separators go into it.
    "zero-padding-grouping": lambda kind, p, text: p["grouping"] is not None and p["align"] in (None, "=") and (
        p["zero"] or p["fill"] == "0"),
    # 'c' is aligned left unless an align is given.
    "c-default-align": lambda kind, p, text: p["type"] == "c" and p["align"] is None and not p["zero"] and
    p["width"] is not None and int(p["width"]) > 1,
    # 'c' ignores sign, '#', grouping and precision instead of refusing them.
    "c-options": lambda kind, p, text: p["type"] == "c" and (
        p["sign"] is not None or p["alt"] is not None or p["grouping"] is not None or p["precision"] is not None),
    # 'c' refuses the surrogates, which are no Unicode scalar values.
    "c-surrogates": lambda kind, p, text: p["type"] == "c" and text is not None and any(
        0xD800 <= ord(ch) <= 0xDFFF for ch in text),
    # A 'c' outside the Unicode scalar values is a Value error (CPython
    # raises OverflowError with the same message).
    "c-range-error": lambda kind, p, text: p["type"] == "c" and text is None,
    # 'n' of an integer is 'd', grouping allowed.
    "int-n-grouping": lambda kind, p, text: kind == "int" and p["type"] == "n" and p["grouping"] is not None,
    # A precision is refused before ',' with a non-decimal type.
    "int-error-order": lambda kind, p, text: kind == "int" and p["precision"] is not None and
    p["grouping"] == "," and p["type"] in ("b", "o", "x", "X"),
    # An integer with an unknown type, or a specification that does not
    # parse, is formatted as a float, whose unknown types fall back to repr.
    "unknown-type": lambda kind, p, text: p["type"] is not None and p["type"] not in FLOAT_TYPES | (
        INT_TYPES if kind == "int" else {"n"}),
    # Widths above 1048576 and precisions above 65535 do not parse.
    "width-limit": lambda kind, p, text: p["width"] is not None and int(p["width"]) > 1048576,
    "precision-limit": lambda kind, p, text: p["precision"] is not None and int(p["precision"]) > 65535,
}


# The departures that also look at CPython's text, each with the condition on
# the format spec under which the text can matter; the others depend on the
# kind and the format spec only, and are decided once per format spec.
TEXT_DEPENDENT = {
    "upper-case-types": lambda kind, p: p["type"] in ("E", "F", "G"),
    "c-surrogates": lambda kind, p: p["type"] == "c",
    "c-range-error": lambda kind, p: p["type"] == "c",
}


@functools.lru_cache(maxsize=65536)
def departure_plan(kind, spec):
    """(parsed spec, the text-dependent departures to try, in order, and the
    first departure that holds whatever the text)."""
    p = parse(spec)
    if p is None:
        return None, (), "unparsed-spec"
    pending = []
    for name, covers in DEPARTURES.items():
        if name in TEXT_DEPENDENT:
            if TEXT_DEPENDENT[name](kind, p):
                pending.append((name, covers))
        elif covers(kind, p, None):
            return p, tuple(pending), name
    return p, tuple(pending), None


def departure(kind, spec, text):
    p, pending, fixed = departure_plan(kind, spec)
    for name, covers in pending:
        if covers(kind, p, text):
            return name
    return fixed


# ---------------------------------------------------------------- rows

def escape(text):
    if "\\" not in text and "\t" not in text and "\n" not in text and "\r" not in text:
        return text
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def python_outcome(value, spec):
    try:
        return "ok", format(value, spec)
    except ValueError as e:
        return "Value", str(e)
    except OverflowError:
        return "Overflow", ""


def value_field(value):
    # hex: CPython refuses decimal texts of more than 4300 digits
    return bits(value) if isinstance(value, float) else hex(value)


def row(value, spec, outcome, text):
    kind = "float" if isinstance(value, float) else "int"
    return "\t".join((kind, value_field(value), escape(spec), outcome, escape(text)))


def oracle_row(value, spec, skipped):
    """The row of CPython's answer, or None for a departure (counted)."""
    outcome, text = python_outcome(value, spec)
    kind = "float" if isinstance(value, float) else "int"
    name = departure(kind, spec, text if outcome == "ok" else None)
    if name:
        skipped[name] = skipped.get(name, 0) + 1
        return None
    return row(value, spec, outcome, text)


# ---------------------------------------------------------------- values and specs

def moderate_double(rng):
    """Values people format: a few digits at a moderate scale, and halves
    that sit exactly on a rounding boundary of a fixed-point text."""
    r = rng.random()
    if r < 0.5:
        return float("%s%d.%de%d" % (rng.choice("+-"), rng.randrange(10 ** rng.randint(0, 6)),
                                      rng.randrange(10 ** rng.randint(1, 8)), rng.randint(-8, 12)))
    if r < 0.8:
        return tie_value(rng)
    return rng.uniform(-1e6, 1e6)


def sample_double(rng):
    return random_double(rng) if rng.random() < 0.6 else moderate_double(rng)


COMMON_FLOAT_SPECS = ["g", ".6g", ".3f", "e", "%", ".2f", ".1f", ".0f", ".4f", ".2e", ".3e", ".0e", ".3g", ".4g",
                      ".1g", ".0g", ".17g", ".15g", ",.2f", ",g", "+.3f", "+.2e", "+g", "+.12g", "f", ".1%", ".0%",
                      ".30f", ".25e", ".40g", "", "10.2f", ">10.3f", "<12.4e", "^15.6g", "*^15.3f", "08.2f",
                      "+08.2f", " .3f", " 10.2f", "=+12.3e", "010", ">20", ",.3f", ">12,.2f", " g", "-^9.1%"]
FILLS = ["", "", "*", " ", "0", "x", "_", "\u00e9", "\u2192", "\U0001f600"]


def random_spec(rng, types, precision_rate):
    spec = ""
    if rng.random() < 0.4:
        spec += rng.choice(FILLS) + rng.choice("<>=^")
    spec += rng.choice(("", "", "", "+", " ", "-"))
    if rng.random() < 0.03:
        spec += "z"
    if rng.random() < 0.04:
        spec += "#"
    if rng.random() < 0.15:
        spec += "0"
    r = rng.random()
    if r < 0.45:
        spec += str(rng.randint(1, 30))
    elif r < 0.46:
        spec += str(rng.randint(100, 2000))
    r = rng.random()
    if r < 0.15:
        spec += ","
    elif r < 0.18:
        spec += "_"
    if rng.random() < precision_rate:
        spec += "." + str(rng.randint(0, 20) if rng.random() < 0.9 else rng.randint(21, 80))
    spec += rng.choice(types)
    return spec


FLOAT_SPEC_TYPES = ["g", "e", "f", "%", "", "G", "E", "F", "n", "g", "e", "f"]
INT_SPEC_TYPES = ["", "d", "b", "o", "x", "X", "c", "n", "e", "f", "g", "%", "", "d", "x", "s"]


def float_spec(rng):
    return rng.choice(COMMON_FLOAT_SPECS) if rng.random() < 0.75 else random_spec(rng, FLOAT_SPEC_TYPES, 0.7)


def random_int(rng):
    r = rng.random()
    if r < 0.4:
        n = rng.randrange(-1000, 100000)
    elif r < 0.7:
        n = rng.getrandbits(rng.randint(1, 63))
    elif r < 0.8:
        n = rng.choice((2 ** 63 - 1, -2 ** 63, 2 ** 63, 2 ** 64 - 1, 2 ** 53 + 1, 0x10FFFF, 0x110000, 0xD800, 0xDFFF,
                        0xE000, 0, 1, -1, 65, 255))
    elif r < 0.98:
        n = rng.getrandbits(rng.randint(64, 1100))
    else:
        n = rng.getrandbits(rng.randint(1100, 14400))
    if rng.random() < 0.3:
        n = -n
    return n


def int_spec(rng, n):
    if 0 <= n <= 0x10FFFF and rng.random() < 0.2:
        return rng.choice(("c", "5c", "<3c", "*^7c", "05c", ">4c", "=3c"))
    r = rng.random()
    if r < 0.3:
        return rng.choice(("", "d", ",", ",d", "x", "#x", "#010X", "b", "o", "#o", "_x", "_b", "+", " d", "010,",
                           ">12", "^10d", "=+8d", ".2f", "e", "%", "g", ".3", ",x", "c"))
    return random_spec(rng, INT_SPEC_TYPES, 0.15)


def sample(mode, size, rng):
    skipped = {}
    if mode == "g12":
        for x in boundary_values():
            yield oracle_row(x, ".12g", skipped)
        for _ in range(size):
            yield oracle_row(sample_double(rng), ".12g", skipped)
    elif mode == "float":
        for _ in range(size):
            yield oracle_row(sample_double(rng), float_spec(rng), skipped)
    elif mode == "int":
        for _ in range(size):
            n = random_int(rng)
            yield oracle_row(n, int_spec(rng, n), skipped)
    else:
        raise SystemExit("unknown mode %r" % mode)
    for name, count in sorted(skipped.items()):
        print("format_spec.py: %d rows left out for the departure %s" % (count, name), file=sys.stderr)


# ---------------------------------------------------------------- golden tables

GOLDEN_FLOAT_SPECS = [".12g", "g", ".6g", ".3f", "e", "%", ",.2f", "10.3f", "*^15.4e", "+08.2f", " .2%", "",
                      "=+12.3f", ",", ".0f", ".0e", ".17g", "\u2192<9g", ">20"]

CHOSEN = [
    (True, "d"), (True, ">5"), (5, ""), (-5, "+"), (5, " d"), (255, "#x"), (255, "#010X"), (255, "b"),
    (1234567, ","), (1234567, "_x"), (1234567, "_"), (1234567, "_b"), (65, "c"), (65, "^5c"), (65, "05c"), (65, ">5c"), (0x10FFFF, "c"), (5, ".2"), (255, ",x"), (5, ".2f"), (-7, "08d"), (-7, "<+6"),
    (-7, "*^+7"), (255, "#b"), (255, "#o"), (0, "#x"), (-255, "#x"), (-255, "=#10x"), (10 ** 20, ","),
    (-10 ** 20, "_"), (10 ** 20, ">30,"), (10 ** 20, "e"), (10 ** 20, ".3f"), (2 ** 1024, "e"), (-2 ** 1024, "g"),
    (2 ** 1024, "x"), (10 ** 4300 - 1, ""), (10 ** 4300, ""), (10 ** 4300, "d"), (10 ** 4300, ","),
    (10 ** 4300, "+d"), (10 ** 4300, ">100"), (2 ** 14290, "x"), (2 ** 53 + 1, ".1f"), (12345, "%"),
    (0.1 + 0.2, ".12g"), (1e22, ".12g"), (NAN, ".12g"), (3.14159, ".2f"), (3.14159, "08.2f"),
    (-3.14159, "=+10.2f"), (3.14159, ">8.2f"), (0.125, "%"), (1234567.0, ",.2f"), (2.5, ".0f"), (3.5, ".0f"),
    (0.125, ".2f"), (0.375, ".2f"), (-0.0, ".2f"), (-0.0, "e"), (-0.0, ".12g"), (-0.001, ".2f"), (INF, ".2f"),
    (-INF, "e"), (NAN, "%"), (INF, "+%"), (NAN, "010"), (-INF, "010.2f"), (INF, " .3f"), (1.5, " g"),
    (1.5, "+e"), (1e300, ",f"), (MAX_FINITE, ".0f"), (MIN_SUBNORMAL, ".1074f"), (MIN_SUBNORMAL, ".400e"),
    (1e16, ".17g"), (123456.0, ",g"), (1234567.0, ",g"), (1234567.0, ",e"), (12345.678, ",%"), (0.5, "+%"),
    (1.0, ">10"), (-1.0, "^10"), (1e-7, "<15"), (123.456, "*=+12.1f"), (-123.456, "0=12.1f"), (99.5, "^7.0f"),
    (1.0, ".800g"), (MIN_SUBNORMAL, ".800g"), (2.0 ** -60, ".900f"), (1.0, "0"), (1.0, "0.3f"), (1.0, "5"),
]


def golden_python():
    yield "# chosen integers and floats"
    for value, spec in CHOSEN:
        value = int(value) if isinstance(value, bool) else value
        outcome, text = python_outcome(value, spec)
        kind = "float" if isinstance(value, float) else "int"
        assert departure(kind, spec, text if outcome == "ok" else None) is None, (value, spec)
        yield row(value, spec, outcome, text)
    yield "# boundary doubles under common specifications"
    values = boundary_values(every=9)[::6]
    for x in values:
        for spec in GOLDEN_FLOAT_SPECS:
            outcome, text = python_outcome(x, spec)
            if departure("float", spec, text) is None and len(text) < 120:
                yield row(x, spec, outcome, text)
    yield "# ties one place past the precision"
    rng = random.Random(20261213)
    for _ in range(150):
        x = tie_value(rng)
        digits = len(repr(abs(x)).split(".")[-1]) if "e" not in repr(x) else 3
        for spec in (".%df" % max(digits - 1, 0), ".%de" % max(len(repr(abs(x)).replace(".", "").strip("0")) - 2, 0)):
            yield row(x, spec, *python_outcome(x, spec))


# The runtime's own answers where it departs from CPython: (value, spec,
# outcome, text, departure).
DEPARTURE_ROWS = [
    (1.0, "+", "ok", "+1", "float-without-type"),
    (1.0, ".3", "ok", "1", "float-without-type"),
    (123456789012345.0, ",", "ok", "1.23456789012e+14", "float-without-type"),
    (123456789012345.0, "+", "ok", "+1.23456789012e+14", "float-without-type"),
    (1.0, "+10", "ok", "        +1", "float-without-type"),
    (1234.5, ".2E", "ok", "1.23e+03", "upper-case-types"),
    (INF, "F", "ok", "inf", "upper-case-types"),
    (NAN, ">5G", "ok", "  nan", "upper-case-types"),
    (1e20, "G", "ok", "1e+20", "upper-case-types"),
    (1234567.0, "n", "ok", "1234567.0", "float-n"),
    (1.5, "#.0f", "ok", "1.500000", "alternate-form"),
    (1.0, "#g", "ok", "1", "alternate-form"),
    (1.5, ">#8.0f", "ok", "       2", "alternate-form"),
    (255, "#.0f", "ok", "255.000000", "alternate-form"),
    (-0.0, "z.1f", "ok", "-0.0", "z-option"),
    (-0.0, ">z6.1f", "ok", "  -0.0", "z-option"),
    (5, "z", "ok", "5", "z-option"),
    (1234567.0, "_.2f", "ok", "1234567.000000", "underscore-float"),
    (1234567.0, ">16_.2f", "ok", "  1234567.000000", "underscore-float"),
    (3.14159, "-.2f", "ok", "3.141590", "direct-minus-sign"),
    (-7, "<06", "ok", "-7    ", "zero-with-align"),
    (2.5, "^07.1f", "ok", "  2.5  ", "zero-with-align"),
    (1234, "010,", "ok", "000001,234", "zero-padding-grouping"),
    (1234.5, "0=12,.1f", "ok", "000001,234.5", "zero-padding-grouping"),
    (-1234, "010_", "ok", "-00001_234", "zero-padding-grouping"),
    (65, "5c", "ok", "A    ", "c-default-align"),
    (65, "+c", "ok", "A", "c-options"),
    (65, ",.3c", "ok", "A", "c-options"),
    (65, ">#3c", "ok", "  A", "c-options"),
    (-1, "c", "Value", "%c arg not in range(0x110000)", "c-range-error"),
    (0x110000, ">5c", "Value", "%c arg not in range(0x110000)", "c-range-error"),
    (0xD800, "c", "Value", "%c arg not in range(0x110000)", "c-surrogates"),
    (1234567, ",n", "ok", "1,234,567", "int-n-grouping"),
    (5, "_n", "ok", "5", "int-n-grouping"),
    (255, ",.2x", "Value", "Precision not allowed in integer format specifier", "int-error-order"),
    (5, "q", "ok", "5.0", "unknown-type"),
    (5, "s", "ok", "5.0", "unknown-type"),
    (2.5, "d", "ok", "2.5", "unknown-type"),
    (2.5, ">8s", "ok", "     2.5", "unknown-type"),
    (2.5, "x", "ok", "2.5", "unknown-type"),
    (5, "2000000", "ok", "5", "width-limit"),
    (1.5, "2000000", "ok", "1.5", "width-limit"),
    (1.5, ">1048577", "ok", "1.5", "width-limit"),
    (1.0, ".65536f", "ok", "1.000000", "precision-limit"),
    (1.0, ".99999999999999999999g", "ok", "1", "precision-limit"),
    (5, ".70000", "ok", "5", "precision-limit"),
    (5, "xx", "ok", "5.0", "unparsed-spec"),
    (1.5, "*x10", "ok", "1.5", "unparsed-spec"),
    (1.5, ".f", "ok", "1.500000", "unparsed-spec"),
    (1.5, "10.", "ok", "1.5", "unparsed-spec"),
    (2.5, ",_d", "ok", "2.5", "unparsed-spec"),
    (1.25, ".+1f", "ok", "1.2", "unparsed-spec"),
]


def golden_departures():
    yield "# the runtime's answers where it departs from CPython; the last field names the departure"
    for value, spec, outcome, text, name in DEPARTURE_ROWS:
        p_outcome, p_text = python_outcome(value, spec)
        kind = "float" if isinstance(value, float) else "int"
        found = departure(kind, spec, p_text if p_outcome == "ok" else None)
        assert found == name, (value, spec, found, name)
        assert (p_outcome, p_text) != (outcome, text), (value, spec, "CPython agrees")
        yield row(value, spec, outcome, text) + "\t" + name


def write_golden(directory):
    os.makedirs(directory, exist_ok=True)
    for name, rows in (("python", golden_python()), ("departures", golden_departures())):
        with open(os.path.join(directory, name + ".txt"), "w", encoding="utf-8", newline="\n") as out:
            for r in rows:
                out.write(r + "\n")


def main(argv):
    if len(argv) == 3 and argv[1] == "--golden":
        write_golden(argv[2])
        return 0
    if len(argv) != 2 or argv[1] not in SAMPLE_SIZES["default"]:
        print(__doc__, file=sys.stderr)
        return 2
    mode = argv[1]
    seed = oracle_sample.seed()
    size = SAMPLE_SIZES[oracle_sample.size_class()][mode]
    oracle_sample.write_sample(seed, mode, sample(mode, size, oracle_sample.rng_for(seed, "format-" + mode)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
