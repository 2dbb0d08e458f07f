#!/usr/bin/env python3
"""SymPy and mpmath as the oracles for substitution, expansion and
differentiation of expressions.

    calculus.py --golden DIR      writes DIR/sympy.txt (tests/oracles/golden/
                                  calculus); needs SymPy
    calculus.py --departures      lists the departures from SymPy by name
    calculus.py check             a random sample on stdout; needs mpmath only

Expressions use the prefix notation of symbolic.py (engine/tests/
expr_prefix.hpp). Golden rows, read by engine/tests/calculus_oracle_test.cpp:

    diff <prefix> <variable> = <SymPy's str of the derivative>
    expand <prefix> = <SymPy's str of expand()>
    subs <prefix> <variable> <prefix of the replacement> = <SymPy's str>

The test reads SymPy's text back through the expression reader and wants the
very canonical expression that our transformation built; a row of a
departure is written "<name> <row>" and checked to still differ. The tables are
generated once (here with SymPy 1.14) and reviewed; the suite never runs
SymPy.

The random sample (mode check) draws trees over x, y and z and one of the
transformations, and writes rows

    <op> <prefix> ; <argument> ; x:<hex> y:<hex> z:<hex> = <value> <tolerance>

with mpmath's value at the point: of the derivative by mpmath.diff (a finite
difference in 50-digit precision), of the tree itself for expand, and of the
tree at the replacement's value for subs (argument "x <prefix>"). The checker
oracle_calculus_check transforms the tree and evaluates the result in
doubles. Rows whose value is not real, not finite, beyond 1e30 or
ill-conditioned are left out (symbolic.py's rules) and counted on stderr.
The tolerance, 1e-8 of max(|value|, 1), is widened or the row left out by
symbolic.py's rule for rounding in doubles, applied to the result: the
derivative as the engine's rules write it, the tree multiplied out (an
expanded polynomial that cancels), or the tree with the replacement in
place. The rows of FOUND_ROWS start every sample. These checks hold for any
mpmath version.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle_sample  # noqa: E402
import symbolic  # noqa: E402

# Where the transformations deliberately differ from SymPy: the row's SymPy
# text reads to another (equal in value) canonical form.
DEPARTURES = {
    "derivative-of-undefined-is-nan": "the derivative of nan or zoo is nan; SymPy gives 0 for nan",
    "derivative-of-zero-power": "0**u for a non-number u stays a power, and the power rule gives nan "
                                "(log(0) and 0/0) where the function is the constant 0; such random "
                                "rows are left out",
}

ROWS = [
    # differentiation: the outer-derivative table and the rules
    "diff (pow x 3) x", "diff (pow x x) x", "diff (pow 2 x) x", "diff y x", "derivative-of-undefined-is-nan diff nan x", "diff (sin (pow x 2)) x",
    "diff (cos x) x", "diff (tan x) x", "diff (sec x) x", "diff (csc x) x", "diff (cot x) x", "diff (asin x) x",
    "diff (acos x) x", "diff (atan x) x", "diff (sinh x) x", "diff (cosh x) x", "diff (tanh x) x",
    "diff (exp (mul 2 x)) x", "diff (log x) x", "diff (log (add (pow x 2) 1)) x", "diff (mul x y (sin x)) x",
    "diff (div (sin x) x) x", "diff (sqrt (add 1 (pow x 2))) x", "diff (pow (log x) (exp x)) x",
    "diff (mul (pow x 2) y) y", "diff (add (mul 3 (pow x 4)) (mul -2 x) 7) x", "diff (atan (div y x)) x",
    "diff (pow (add x y) -1/2) y", "diff (exp (sin (cos x))) x", "diff (mul pi (pow x 1/3)) x",
    # expansion
    "expand (pow (add x 1) 2)", "expand (mul (add x y) (add x (neg y)))", "expand (pow (add x 1) 1/2)",
    "expand (mul 2 x (add x 1))", "expand (sin (pow (add x 1) 2))", "expand (pow (add x y z) 3)",
    "expand (mul (add x 1) (add y 2) (add z 3))", "expand (pow (add x -1) 5)", "expand (pow (add x (sqrt 2)) 2)",
    "expand (div (pow (add x 1) 2) y)", "expand (pow (add (mul 2 x) (div 1 3)) 4)",
    "expand (exp (mul 2 (add x 1)))", "expand (mul (pow (add x 1) 2) (pow (add x 1) -1))",
    "expand (pow (add x 1) 12)",
    # substitution
    "subs (add (mul x y) 1) x 0", "subs (pow x 2) x (add y 1)", "subs (sin x) x pi",
    "subs (add x (mul 2 y)) x y", "subs (log x) x E", "subs (div 1 (add x -2)) x 2",
    "subs (pow x 1/2) x 4", "subs (mul x (exp x)) x (log 3)", "subs (add (pow x 2) (pow y 2)) x (cos z)",
    "subs (atan x) x 1",
]


def sympy_row(row):
    import sympy

    op, rest = row.split(" ", 1)
    if op in DEPARTURES:
        return sympy_row(rest)
    if op == "diff":
        prefix, variable = rest.rsplit(" ", 1)
        result = sympy.diff(symbolic.to_sympy(symbolic.parse(prefix)), sympy.Symbol(variable))
    elif op == "expand":
        result = sympy.expand(symbolic.to_sympy(symbolic.parse(rest)))
    else:
        tree = symbolic.parse("(list " + rest + ")")
        prefix, variable, value = tree[1], tree[2], tree[3]
        result = symbolic.to_sympy(prefix).subs(sympy.Symbol(variable), symbolic.to_sympy(value))
    return str(result)


def write_golden(directory):
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "sympy.txt"), "w", encoding="utf-8") as out:
        for row in ROWS:
            out.write("%s = %s\n" % (row, sympy_row(row)))


# ---------------------------------------------------------------- random

def has_zero_power(tree, values):
    """Whether a power whose base is exactly 0 has an exponent that is not a
    number: its canonical form stays 0**u, and the power rule's log(0) and
    0/0 make the derivative nan where mpmath differentiates the constant 0
    (derivative-of-zero-power)."""
    if isinstance(tree, str):
        return False
    if tree[0] == "pow" and not (isinstance(tree[2], str) and symbolic.is_number(tree[2])):
        try:
            if symbolic.evaluate(tree[1], values, check=lambda v: v) == 0:
                return True
        except (ArithmeticError, ValueError):
            pass
    return any(has_zero_power(a, values) for a in tree[1:])


def derivative(tree, variable, values):
    import mpmath

    def at(h):
        moved = dict(values)
        moved[variable] = h
        return symbolic.evaluate(tree, moved)

    return symbolic.checked_value(mpmath.diff(at, mpmath.mpf(values[variable])))


def contains(tree, name):
    return tree == name if isinstance(tree, str) else any(contains(a, name) for a in tree[1:])


def substituted(tree, name, replacement):
    if isinstance(tree, str):
        return replacement if tree == name else tree
    return [tree[0]] + [substituted(a, name, replacement) for a in tree[1:]]


# The outer derivatives of the functions, as the engine writes them, of the
# argument "a".
OUTER_DERIVATIVES = {
    "sin": "(cos a)", "cos": "(neg (sin a))", "tan": "(add 1 (pow (tan a) 2))", "sec": "(mul (sec a) (tan a))",
    "csc": "(neg (mul (cot a) (csc a)))", "cot": "(neg (add 1 (pow (cot a) 2)))",
    "asin": "(pow (add 1 (neg (pow a 2))) -1/2)", "acos": "(neg (pow (add 1 (neg (pow a 2))) -1/2))",
    "atan": "(pow (add 1 (pow a 2)) -1)", "sinh": "(cosh a)", "cosh": "(sinh a)",
    "tanh": "(add 1 (neg (pow (tanh a) 2)))", "exp": "(exp a)", "log": "(pow a -1)",
    "Abs": "(mul a (pow (Abs a) -1))",
}


def derivative_tree(tree, name):
    """The derivative of the tree by the rules the engine follows (the product
    rule term by term, b**x as b**x*(dx*log(b) + x*db/b) or x*b**(x - 1)*db),
    for the rounding bound of its double evaluation."""
    if not contains(tree, name):
        return "0"
    if isinstance(tree, str):
        return "1"
    head, args = tree[0], tree[1:]
    if head == "div":
        return derivative_tree(["mul", args[0], ["pow", args[1], "-1"]], name)
    if head == "neg":
        return derivative_tree(["mul", "-1", args[0]], name)
    if head == "sqrt":
        return derivative_tree(["pow", args[0], "1/2"], name)
    if head == "add":
        return ["add"] + [derivative_tree(a, name) for a in args if contains(a, name)]
    if head == "mul":
        return ["add"] + [["mul"] + args[:j] + args[j + 1:] + [derivative_tree(a, name)]
                          for j, a in enumerate(args) if contains(a, name)]
    if head == "pow":
        b, x = args
        if contains(x, name):
            return ["mul", tree, ["add", ["mul", derivative_tree(x, name), ["log", b]],
                                  ["div", ["mul", x, derivative_tree(b, name)], b]]]
        return ["mul", x, ["pow", b, ["add", x, "-1"]], derivative_tree(b, name)]
    outer = substituted(symbolic.parse(OUTER_DERIVATIVES[head]), "a", args[0])
    return ["mul", outer, derivative_tree(args[0], name)]


# Rows that earlier samples found the rounding rule had to see: beyond the
# reach of doubles (an expanded polynomial that cancels), or with a pole in
# the derivative as written that the canonical form folds away ((-z)/z is
# -1, so acos((-z/z)**-1) is a constant). Every sample starts with them, so a
# rule that stops seeing them fails the check or stops the generator.
# (transformation, prefix, argument, the symbols' values.)
FOUND_ROWS = [
    ("expand", "(mul (mul (div 5 x) z (add (div 2 4/4) (neg 1/3))) (pow (pow (add y y -3/5 -2) (pow 4 2)) (neg y)))",
     "-", "x:3fd1f008e10368cb y:3ff27789f92a67e2 z:40029091a1c0f7d4"),
    ("diff", "(acos (pow (div (neg z) z) -1))", "z", "x:3ffd2e63037b8715 y:4006df36da50518a z:3ffb7b349650ad72"),
]


def check_row(op, tree, argument, values, rng, skips):
    """The row of a transformation of a tree at a point, or None when it is
    left out (counted in skips). The argument is the variable (diff), "-"
    (expand) or "<variable> <prefix of its replacement>" (subs)."""
    import mpmath

    if op == "diff" and has_zero_power(tree, values):
        skips("derivative-of-zero-power")
        return None
    result = tree
    if op == "diff":
        result = derivative_tree(symbolic.folded(tree), argument)
    elif op == "subs":
        name, replacement = argument.split(" ", 1)
        replacement = symbolic.parse(replacement)
        result = substituted(tree, name, replacement)

    def exact_and_moved():
        if op == "diff":
            return derivative(tree, argument, values), [
                derivative(tree, argument, {k: v * (1 + rng.choice((1, -1)) * 1e-12) for k, v in values.items()})
                for _ in range(2)]
        point = values
        if op == "subs":
            point = dict(values)
            point[name] = symbolic.evaluate(replacement, values)
        return symbolic.evaluate(tree, point), [
            symbolic.evaluate(tree, point, lambda: 1 + rng.choice((1, -1)) * mpmath.mpf("1e-12")) for _ in range(2)]

    exact = symbolic.conditioned_value(exact_and_moved, "1e-7", skips)
    if exact is None:
        return None
    try:
        tolerance = symbolic.rounding_tolerance(result, values, exact, "1e-8", expanded=op == "expand")
    except symbolic.BeyondDoubles:
        skips(symbolic.BEYOND_DOUBLES_REASON)
        return None
    symbols = " ".join("%s:%s" % (name, symbolic.bits(values[name])) for name in "xyz")
    return "%s %s ; %s ; %s = %s %s" % (op, symbolic.write(tree), argument, symbols,
                                        mpmath.nstr(exact, 25, min_fixed=1, max_fixed=0), mpmath.nstr(tolerance, 3))


def check_rows(count, rng, skips):
    import mpmath
    import random

    mpmath.mp.dps = 50
    found = random.Random("found")
    for op, prefix, argument, symbols in FOUND_ROWS:
        yield check_row(op, symbolic.parse(prefix), argument, symbolic.point(symbols), found, skips)
    made = 0
    while made < count:
        op = rng.choice(("diff", "expand", "subs"))
        tree = symbolic.random_tree(rng, rng.randint(1, 4))
        values = {name: rng.choice((1, -1, 1)) * rng.uniform(0.05, 3.0) for name in "xyz"}
        argument = rng.choice("xyz")
        if op == "subs":
            argument += " " + symbolic.write(symbolic.random_tree(rng, 2))
        elif op == "expand":
            argument = "-"
        row = check_row(op, tree, argument, values, rng, skips)
        if row is not None:
            made += 1
            yield row


SAMPLE_SIZES = {"default": 3_000, "small": 300}


def main(argv):
    if len(argv) == 3 and argv[1] == "--golden":
        write_golden(argv[2])
        return 0
    if len(argv) == 2 and argv[1] == "--departures":
        for name, reason in DEPARTURES.items():
            print("%-28s %s" % (name, reason))
        return 0
    if len(argv) != 2 or argv[1] != "check":
        print(__doc__, file=sys.stderr)
        return 2
    seed = oracle_sample.seed()
    size = SAMPLE_SIZES[oracle_sample.size_class()]
    skips = symbolic.Skips()
    oracle_sample.write_sample(seed, "check", check_rows(size, oracle_sample.rng_for(seed, "check"), skips))
    for reason, n in sorted(skips.counts.items()):
        print("calculus.py: check: skipped %d rows: %s" % (n, reason), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
