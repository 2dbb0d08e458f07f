#!/usr/bin/env python3
"""GNU units as the oracle for the unit reader's factors and dimensions.

    units.py DIR      writes the golden table into DIR
                      (tests/oracles/golden/units)

Table, one row a line, fields separated by a tab, read by
engine/tests/units_test.cpp:

    factors.txt   <unit text> TAB <scale> TAB <offset> TAB <8 exponents>

The unit text is ours, exactly as the reader gets it. Scale and offset are
GNU units' doubles written with 17 significant digits (so they read back to
the very double GNU units computed); the exponents are integers in the order
mass, length, time, current, temperature, amount, luminous intensity, angle,
taken from the primitive units GNU units reduces to (kg, m, s, A, K, mol, cd,
radian: angle is a primitive of its own there too).

Rows: every row of the unit table, the special names, every prefix letter on
every prefixable row, and chosen compound texts (products, quotients, powers,
groups, spaces, the "**" and "²" spellings).

Where our name means something else than GNU units' name, or GNU units has no
such name, the row is computed from the GNU expression listed here by name:

- h: GNU's h is Planck's constant; ours is the hour ("hour").
- rad: GNU's rad is the absorbed dose of 0.01 Gy; ours is the radian
  ("radian"), also under every prefix ("mrad" is the milliradian).
- yr: GNU's yr is the tropical year; ours is the Julian year of 365.25 days
  ("julianyear").
- Cal: GNU has no "Cal"; ours is the kilocalorie ("kcal").
- VAr, var: GNU has no volt-ampere reactive; it has the volt-ampere's size
  and dimensions ("VA"), also under every prefix.
- Nm: GNU has no "Nm"; ours is the newton metre ("N m").
- °C, degC: GNU's degC is a temperature difference (the kelvin); the offset
  of our Celsius names is GNU's tempC(0) in kelvin.
- Gs: GNU reads "Gs" as the gauss; ours is the gigasecond ("giga s").
- pH: GNU reads "pH" as the acidity scale; ours is the picohenry ("pico H").
- fL: GNU reads "fL" as the foot-lambert; ours is the femtolitre
  ("femto L").

In compound texts every word goes through the same list and becomes a group
("km/h" is "(km)/(hour)"); "²" and "³" are written "^2" and "^3" and the
middle dots "*", because GNU units reads neither.

Texts whose exponents are fractions ("m^(1/2)") have no GNU counterpart (GNU
units refuses roots of primitive units); the C++ tests cover them.
"""

import os
import subprocess
import sys

PRIMITIVES = ["kg", "m", "s", "A", "K", "mol", "cd", "radian"]

# Our table, as the unit reader holds it: name -> prefixable.
TABLE = {
    "%": False, "A": True, "C": True, "F": True, "H": True, "J": True, "K": True,
    "L": True, "N": True, "S": True, "T": True, "V": True, "W": True, "g": True,
    "h": False, "m": True, "s": True, "t": False, "Hz": True, "Nm": False,
    "Pa": True, "VA": True, "Wb": True, "Wh": True, "cd": False, "eV": True,
    "ft": False, "hp": False, "hr": False, "kg": False, "mi": False, "yd": False,
    "yr": False, "\u03a9": True, "Cal": False, "VAr": True, "atm": False,
    "bar": True, "cal": True, "day": False, "mho": False, "min": False,
    "mol": True, "mph": False, "ohm": True, "rad": True, "rpm": False,
    "var": True, "mmHg": False,
}
SPECIAL = ["\u00b0", "deg", "rev"]
CELSIUS = ["\u00b0C", "degC"]
PREFIXES = {
    "G": "giga", "M": "mega", "k": "kilo", "c": "centi", "m": "milli",
    "u": "micro", "\u00b5": "micro", "\u03bc": "micro", "n": "nano",
    "p": "pico", "f": "femto",
}

# Our name -> the GNU expression of the same quantity (see the list above).
DEPARTURES = {
    "h": "hour",
    "rad": "radian",
    "yr": "julianyear",
    "Cal": "kcal",
    "VAr": "VA",
    "var": "VA",
    "Nm": "N m",
}
# Prefixed words GNU reads as another unit.
PREFIXED_DEPARTURES = {"Gs": "giga s", "pH": "pico H", "fL": "femto L"}

# Compound texts.
COMPOUNDS = [
    "mm^2", "km/h", "kN*m", "N*m", "N\u00b7m", "N\u22c5m",
    "kg*m\u00b2/s\u00b2", "kg**2", "kg^2", "kg/m/s^2", "m/s^2", "m/s*s", "1/K", "1/s",
    "1/min", "rad/s", "rev/min", "rev/s", "deg/s", "\u00b0/s", "mm^4", "cm^3",
    "m^-3", "s^(-2)", "m^( -3 )", "kg^(2)", "(m^2)^0.5", "(mm^4)^(1/4)",
    "(cm^6)^(1/3)", "(m/s)^2", "(kN*m)/(m^3)", "kN * m", " MPa ", "kW*h", "g/cm^3",
    "kg/m^3", "N/mm^2", "kN/m", "W/(m*K)", "W/(m^2*K)", "J/(kg*K)", "kJ/kg",
    "L/min", "mL/s", "m^3/h", "ft/s", "mi/h", "yd^2",
    "ft^3", "hp*h", "1/yr", "Cal/h",
    "t/h", "Wh/km", "MJ/(m^3*K)", "atm*L", "bar*L/(mol*K)",
    "J/mol/K", "kg*m/s^2/N", "mol/L", "mmol/L", "V/m", "A/mm^2", "C/kg", "F/m",
    "H/m", "T*m^2", "Wb/m^2", "ohm*m", "\u03a9*mm^2/m", "S/m", "mho/m", "N*s/m^2",
    "Pa*s", "mPa*s", "m^2/s", "W/m^2", "cd/m^2", "%/K", "mmHg/m", "kg*m^2",
    "N*m/rad", "rpm/s", "GPa^-1", "MPa*mm^2", "1/(N*m)",
    "kg**-1", "m**3/s", "(1/s)^2", "eV/K", "day^-1", "%", "1",
]


WORD_CHARS = "\u00b0\u00b5\u03bc\u03a9"


def gnu_text(ours):
    """GNU's spelling of a compound text: each word through gnu_word."""
    text = ours.replace("\u00b2", "^2").replace("\u00b3", "^3").replace("\u00b7", "*").replace("\u22c5", "*")
    out, word = [], ""
    for c in text + " ":
        if c.isascii() and c.isalpha() or c in WORD_CHARS:
            word += c
            continue
        if word:
            out.append("(%s)" % gnu_word(word))
            word = ""
        out.append(c)
    return "".join(out).rstrip()


def run_units(expression, target=None):
    args = ["units", "-o", "%.17g", "-t", expression] + ([target] if target else [])
    result = subprocess.run(args, capture_output=True, text=True, check=False)
    out = result.stdout.strip()
    if result.returncode != 0 or not out or "rror" in out or "nknown" in out:
        raise SystemExit("GNU units refused %r: %s%s" % (expression, out, result.stderr.strip()))
    return out


def reduce(expression):
    """GNU's factor and primitive exponents of an expression."""
    out = run_units("1 (%s)" % expression)
    words = out.split()
    factor = float(words[0])
    exponents = [0] * len(PRIMITIVES)
    sign = 1
    for word in words[1:]:
        if word == "/":
            sign = -1
            continue
        name, _, power = word.partition("^")
        if name not in PRIMITIVES:
            raise SystemExit("unexpected primitive %r in %r" % (name, out))
        exponents[PRIMITIVES.index(name)] += sign * int(power or "1")
    return factor, exponents


def gnu_word(word):
    """GNU's expression for one word of ours (a name, or prefix and name)."""
    if word in PREFIXED_DEPARTURES:
        return PREFIXED_DEPARTURES[word]
    if word in DEPARTURES:
        return DEPARTURES[word]
    if word not in TABLE and word[0] in PREFIXES and word[1:] in DEPARTURES:
        return "%s %s" % (PREFIXES[word[0]], DEPARTURES[word[1:]])
    return word


def rows():
    for name in TABLE:
        yield name, gnu_word(name)
    for name in SPECIAL:
        yield name, name
    for prefix in PREFIXES:
        for name, prefixable in TABLE.items():
            word = prefix + name
            # A word that is itself a table name is read as that name ("kg").
            if prefixable and word not in TABLE:
                yield word, gnu_word(word)
    for text in COMPOUNDS:
        yield text, gnu_text(text)


def line(text, scale, offset, exponents):
    return "%s\t%.17g\t%.17g\t%s" % (text, scale, offset, " ".join(str(e) for e in exponents))


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    lines = []
    for ours, gnu in rows():
        scale, exponents = reduce(gnu)
        lines.append(line(ours, scale, 0.0, exponents))
    # The Celsius names: the size of a degree, and where 0 °C lies in kelvin.
    offset = float(run_units("tempC(0)", "K"))
    for name in CELSIUS:
        scale, exponents = reduce("degC")
        lines.append(line(name, scale, offset, exponents))
    with open(os.path.join(out_dir, "factors.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print("%d rows" % len(lines), file=sys.stderr)


if __name__ == "__main__":
    main()
