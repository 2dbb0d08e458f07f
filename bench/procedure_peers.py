#!/usr/bin/env python3
"""CPython's peer of procedure_peers_bench: the same procedure bodies in Python,
with the same input checks, round-off cleaning and 12-digit output rounding.

Prints one line per body: its name, the median time of one call in
microseconds, and the repr of its outputs flattened into one list of floats
(so the benchmark can check that every peer computes the same numbers).
Run alone, it prints the same lines."""

import math
import statistics
import sys
import timeit


# ---- The helpers every body shares ----

def _passes(value, test):
    if type(value) not in (bool, int, float):
        return False
    if not math.isfinite(value):
        return False
    return test(value)


def require_positive(subject, values):
    for value in values:
        if not _passes(value, lambda v: 0 < v):
            raise ValueError(subject + " must be a positive number")


def require_nonnegative(subject, values):
    for value in values:
        if not _passes(value, lambda v: 0 <= v):
            raise ValueError(subject + " must be zero or positive")


def snap_to_zero(x, reference):
    size = abs(x)
    bound = 1e-12 * abs(reference)
    if isinstance(bound, float) and math.isinf(bound):
        return x
    return 0.0 if size <= bound else x


def round_output(value):
    if isinstance(value, (bool, int, str)):
        return value
    if isinstance(value, list):
        return [round_output(v) for v in value]
    if value == 0:
        return 0.0
    if not math.isfinite(value):
        return value
    return float(format(value, ".12g")) + 0.0


def finish_outputs(outputs):
    return {key: round_output(value) for key, value in outputs.items()}


# ---- The bodies ----

def two_cable_equilibrium(W, alpha, beta):
    require_positive("the weight W", (W,))
    for name, angle in (("alpha", alpha), ("beta", beta)):
        if not (0 < angle < math.pi / 2):
            raise ValueError(name + " must lie strictly between 0 and 90 degrees (measured from the horizontal)")
    s = math.sin(alpha + beta)
    T1 = W * math.cos(beta) / s
    T2 = W * math.cos(alpha) / s
    return finish_outputs({"T1": T1, "T2": T2})


def thick_walled_cylinder(p_inner, p_outer, a, b, r=None):
    require_nonnegative("the pressures", (p_inner, p_outer))
    require_positive("a and b", (a, b))
    if b <= a:
        raise ValueError("the inner radius a must be smaller than the outer radius b")
    if p_inner == 0 and p_outer == 0:
        raise ValueError("at least one pressure must be positive")
    if r is None:
        r = a
    if not (a <= r <= b):
        raise ValueError("the radius r must lie in the wall (a <= r <= b)")
    A = (p_inner * a * a - p_outer * b * b) / (b * b - a * a)
    B = (p_inner - p_outer) * a * a * b * b / (b * b - a * a)
    sigma_r = lambda x: A - B / (x * x)
    sigma_t = lambda x: A + B / (x * x)
    pref = max(p_inner, p_outer)
    return finish_outputs({
        "sr_MPa": snap_to_zero(sigma_r(r), pref) / 1e6,
        "st_MPa": snap_to_zero(sigma_t(r), pref) / 1e6,
        "st_inner_MPa": snap_to_zero(sigma_t(a), pref) / 1e6,
        "st_outer_MPa": snap_to_zero(sigma_t(b), pref) / 1e6,
        "tau_max_inner_MPa": snap_to_zero((sigma_t(a) - sigma_r(a)) / 2, pref) / 1e6,
        "sz_closed_MPa": snap_to_zero(A, pref) / 1e6,
    })


SINGULAR = "the structure is unstable or not statically determinate (singular equilibrium equations)"


def solve_linear_system(A, b):
    n = len(A)
    M = [row[:] + [b[i]] for i, row in enumerate(A)]
    scale = max([abs(v) for row in A for v in row]) or 1.0
    for col in range(n):
        p = max(list(range(col, n)), key=lambda r: abs(M[r][col]))
        if abs(M[p][col]) <= 1e-12 * scale:
            raise ValueError(SINGULAR)
        M[col], M[p] = M[p], M[col]
        for r in range(col + 1, n):
            f = M[r][col] / M[col][col]
            if not f:
                continue
            for k in range(col, n + 1):
                M[r][k] = M[r][k] - f * M[col][k]
    x = [0.0] * n
    for i in range(n - 1, -1, -1):
        s = math.fsum([M[i][j] * x[j] for j in range(i + 1, n)])
        x[i] = (M[i][n] - s) / M[i][i]
    return x


def parse_truss(nodes, members, pin, roller, loads):
    node_list = [tuple(r) for r in nodes]
    flags = [len(t) != 2 for t in node_list]
    n = len(node_list)
    if any(flags) or not (3 <= n <= 30):
        raise ValueError("give 3 to 30 nodes as rows 'x y' (m)")
    member_list = []
    for e in members:
        if len(e) != 2:
            raise ValueError("members are pairs of node numbers, e.g. 1-2")
        try:
            i = int(e[0])
            j = int(e[1])
        except ValueError:
            raise ValueError("members are pairs of node numbers, e.g. 1-2")
        if not (1 <= i <= n and 1 <= j <= n) or i == j:
            raise ValueError("member " + format(e[0], "") + "-" + format(e[1], "") +
                             " does not join two different nodes")
        if node_list[i - 1] == node_list[j - 1]:
            raise ValueError("a member has zero length")
        member_list.append((i - 1, j - 1))
    if len(set([tuple(sorted(e)) for e in member_list])) != len(member_list):
        raise ValueError("a member is listed twice")
    if not (1 <= pin <= n and 1 <= roller <= n) or pin == roller:
        raise ValueError("the pin and the roller must be two different nodes")
    load_list = []
    for row in loads:
        if len(row) != 3 or row[0] != int(row[0]) or not (1 <= int(row[0]) <= n):
            raise ValueError("each load is a row 'node Fx Fy' (kN)")
        load_list.append((int(row[0]) - 1, row[1], row[2]))
    m = len(member_list)
    if m + 3 != 2 * n:
        raise ValueError("not statically determinate: " + format(m, "") + " members + 3 reactions must equal 2 x " +
                         format(n, "") + " joint equations")
    return (node_list, member_list, pin - 1, roller - 1, load_list)


def truss_member_forces(nodes, members, pin, roller, loads):
    points, member_pairs, pin_index, roller_index, load_triples = parse_truss(nodes, members, pin, roller, loads)
    n = len(points)
    m = len(member_pairs)
    A = [[0.0] * (m + 3) for _ in range(2 * n)]
    b = [0.0] * (2 * n)
    for k, (a, bn) in enumerate(member_pairs):
        xa, ya = points[a]
        xb, yb = points[bn]
        dx = xb - xa
        dy = yb - ya
        L = math.hypot(dx, dy)
        c = dx / L
        s = dy / L
        A[2 * a][k] += c
        A[2 * a + 1][k] += s
        A[2 * bn][k] -= c
        A[2 * bn + 1][k] -= s
    A[2 * pin_index][m] = 1.0
    A[2 * pin_index + 1][m + 1] = 1.0
    A[2 * roller_index + 1][m + 2] = 1.0
    for j, Fx, Fy in load_triples:
        b[2 * j] -= Fx
        b[2 * j + 1] -= Fy
    x = solve_linear_system(A, b)
    scale = max([abs(t[1]) for t in load_triples] + [abs(t[2]) for t in load_triples] + [1e-300])
    solution = [snap_to_zero(v, scale) for v in x]
    forces = solution[:m]
    tensions = [f for f in forces if f > 0]
    compressions = [f for f in forces if f < 0]
    max_tension = max(tensions) if tensions else 0.0
    max_compression = -(min(compressions) if compressions else 0.0)
    return finish_outputs({
        "forces_kN": forces,
        "pin_Rx_kN": solution[m],
        "pin_Ry_kN": solution[m + 1],
        "roller_Ry_kN": solution[m + 2],
        "max_tension_kN": max_tension,
        "max_compression_kN": max_compression,
    })


# ---- The inputs, as the benchmark gives them ----

def truss_30_nodes():
    """A 14-panel Pratt-like truss: 15 bottom and 15 top nodes, 57 members, a
    10 kN load down and 1 kN across at every top node."""
    nodes = [[float(i), 0.0] for i in range(15)] + [[float(i), 1.0] for i in range(15)]
    members = []
    members += [(str(i), str(i + 1)) for i in range(1, 15)]
    members += [(str(i), str(i + 1)) for i in range(16, 30)]
    members += [(str(i), str(i + 15)) for i in range(1, 16)]
    members += [(str(i), str(i + 16)) for i in range(1, 15)]
    loads = [[float(i), 1.0, -10.0] for i in range(16, 31)]
    return nodes, members, 1, 15, loads


CASES = {
    "thick_walled_cylinder": (thick_walled_cylinder, (100e6, 0.0, 0.05, 0.1, None)),
    "two_cable_equilibrium": (two_cable_equilibrium, (500.0, math.radians(30.0), math.radians(45.0))),
    "truss_member_forces": (truss_member_forces,
                            ([[0.0, 0.0], [4.0, 0.0], [2.0, 3.0]], [("1", "2"), ("2", "3"), ("3", "1")], 1, 2,
                             [[3.0, 0.0, -10.0]])),
    "truss_30_nodes": (truss_member_forces, truss_30_nodes()),
}


def flattened(outputs):
    numbers = []
    for value in outputs.values():
        numbers.extend(value if isinstance(value, list) else [value])
    return [float(v) for v in numbers]


def median_microseconds(body, arguments):
    call = lambda: body(*arguments)
    number, _ = timeit.Timer(call).autorange()
    number = max(1, number // 2)
    times = timeit.Timer(call).repeat(repeat=7, number=number)
    return statistics.median(times) / number * 1e6


def main():
    wanted = sys.argv[1:] or list(CASES)
    for name in wanted:
        body, arguments = CASES[name]
        print(name, "%.4f" % median_microseconds(body, arguments), repr(flattened(body(*arguments))), flush=True)


if __name__ == "__main__":
    main()
