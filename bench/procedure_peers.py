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
import time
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


def require_finite(subject, values):
    for value in values:
        if not _passes(value, lambda v: True):
            raise ValueError(subject + " must be a finite number")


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


def max_abs(values):
    return max([abs(v) for v in values] + [1e-300])


def eigen_symmetric_3x3(m):
    a = [row[:] for row in m]
    for _ in range(60):
        off = math.sqrt(sum([a[i][j] ** 2 for i in range(3) for j in range(3) if i != j]))
        norm = math.sqrt(sum([a[i][j] ** 2 for i in range(3) for j in range(3)]))
        if off <= 1e-17 * norm or off == 0:
            break
        for p, q in ((0, 1), (0, 2), (1, 2)):
            if a[p][q] == 0:
                continue
            theta = (a[q][q] - a[p][p]) / (2 * a[p][q])
            t = math.copysign(1.0, theta) / (abs(theta) + math.sqrt(theta * theta + 1))
            c = 1 / math.sqrt(t * t + 1)
            s = t * c
            for k in range(3):
                a[k][p], a[k][q] = c * a[k][p] - s * a[k][q], s * a[k][p] + c * a[k][q]
            for k in range(3):
                a[p][k], a[q][k] = c * a[p][k] - s * a[q][k], s * a[p][k] + c * a[q][k]
    return sorted([a[0][0], a[1][1], a[2][2]])


def principal_stresses_3d(sx, sy, sz, txy, tyz, tzx, extremes=None):
    """extremes, when given, receives s1 and s3 before the outputs' rounding."""
    require_finite("every stress component", (sx, sy, sz, txy, tyz, tzx))
    scale = max_abs((sx, sy, sz, txy, tyz, tzx))
    eigenvalues = eigen_symmetric_3x3([[sx, txy, tzx], [txy, sy, tyz], [tzx, tyz, sz]])
    s3, s2, s1 = [snap_to_zero(v, scale) for v in eigenvalues]
    differences = (sx - sy) ** 2 + (sy - sz) ** 2 + (sz - sx) ** 2
    shears = txy * txy + tyz * tyz + tzx * tzx
    vm = math.sqrt(max(0.5 * differences + 3 * shears, 0.0))
    h = sx + sy + sz
    if extremes is not None:
        extremes[:] = [s1, s3]
    return finish_outputs({
        "s1_MPa": s1 / 1e6,
        "s2_MPa": s2 / 1e6,
        "s3_MPa": s3 / 1e6,
        "tau_max_MPa": snap_to_zero((s1 - s3) / 2, scale) / 1e6,
        "von_mises_MPa": snap_to_zero(vm, scale) / 1e6,
        "hydrostatic_MPa": snap_to_zero(h / 3, scale) / 1e6,
        "tau_oct_MPa": snap_to_zero(math.sqrt(2) / 3 * vm, scale) / 1e6,
    })


def yield_criteria_safety_factor(Sy, sx, sy=0.0, sz=0.0, txy=0.0, tyz=0.0, tzx=0.0):
    require_positive("the yield strength Sy", (Sy,))
    extremes = []
    p = principal_stresses_3d(sx, sy, sz, txy, tyz, tzx, extremes)
    sigma_vm = p["von_mises_MPa"] * 1e6
    sigma_T = extremes[0] - extremes[1]
    if sigma_vm <= 0 or sigma_T <= 0:
        raise ValueError("the stress state is purely hydrostatic: neither criterion predicts yielding")
    return finish_outputs({
        "von_mises_MPa": sigma_vm / 1e6,
        "tresca_MPa": sigma_T / 1e6,
        "n_von_mises": Sy / sigma_vm,
        "n_tresca": Sy / sigma_T,
    })


def eccentric_bolt_group(bolts, P, e):
    bolt_list = [tuple(row) for row in bolts]
    if not all([len(b) == 2 for b in bolt_list]) or not (2 <= len(bolt_list) <= 40):
        raise ValueError("give 2 to 40 bolts as rows 'x y' (mm)")
    require_positive("the load P", (P,))
    require_finite("the eccentricity e", (e,))
    n = len(bolt_list)
    xc = math.fsum([b[0] for b in bolt_list]) / n
    yc = math.fsum([b[1] for b in bolt_list]) / n
    J = math.fsum([(x - xc) ** 2 + (y - yc) ** 2 for x, y in bolt_list])
    if J <= 0:
        raise ValueError("the bolts must not all coincide")
    if J < sys.float_info.min:
        raise ValueError("the bolts are too close together to compute (the polar sum underflows)")
    e_mm = e * 1000.0
    M = P * e_mm
    forces = []
    for x, y in bolt_list:
        fx = M * (y - yc) / J
        fy = -P / n - M * (x - xc) / J
        forces.append(math.hypot(fx, fy))
    F_max = max(forces)
    threshold = F_max * (1 - 1e-9)
    critical = next(i + 1 for i, f in enumerate(forces) if threshold <= f)
    return finish_outputs({
        "direct_kN": P / n / 1000.0,
        "max_bolt_force_kN": F_max / 1000.0,
        "critical_bolt": critical,
        "polar_sum_mm2": J,
    })


def _orientation(a, b, c):
    v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    if v == 0:
        return 0
    return 1 if 0 < v else -1


def _on_segment(a, b, c):
    return (min(a[0], b[0]) <= c[0] and c[0] <= max(a[0], b[0]) and
            min(a[1], b[1]) <= c[1] and c[1] <= max(a[1], b[1]))


def _segments_share_a_point(p1, q1, p2, q2):
    o1 = _orientation(p1, q1, p2)
    o2 = _orientation(p1, q1, q2)
    o3 = _orientation(p2, q2, p1)
    o4 = _orientation(p2, q2, q1)
    if o1 != o2 and o3 != o4:
        return True
    if o1 == 0 and _on_segment(p1, q1, p2):
        return True
    if o2 == 0 and _on_segment(p1, q1, q2):
        return True
    if o3 == 0 and _on_segment(p2, q2, p1):
        return True
    if o4 == 0 and _on_segment(p2, q2, q1):
        return True
    return False


def principal_axes(Ix, Iy, Ixy):
    c = (Ix + Iy) / 2
    R = math.hypot((Ix - Iy) / 2, Ixy)
    if R <= 1e-12 * c:
        return (c, c, 0.0)
    angle = 0.5 * math.degrees(math.atan2(-2 * Ixy, Ix - Iy))
    if angle <= -90:
        angle = angle + 180
    return (c + R, c - R, angle)


def millimetre_section_outputs(A, x_bar, y_bar, Ix, Iy, Ixy):
    I1, c_minus_R, angle = principal_axes(Ix, Iy, Ixy)
    I2 = c_minus_R if I1 == c_minus_R else Ix / I1 * Iy - Ixy / I1 * Ixy
    for I in (Ix, Iy, I2):
        if abs(I) < sys.float_info.min:
            raise ValueError("the section is too small or too thin: its second moments cannot be represented")
    return finish_outputs({"A": A, "x_bar": x_bar, "y_bar": y_bar, "Ix": Ix, "Iy": Iy, "Ixy": Ixy, "I1": I1,
                           "I2": I2})


def polygon_section_properties(vertices):
    P = [tuple(v) for v in vertices]
    bad_rows = [len(p) != 2 for p in P]
    bad_row = False
    for flag in bad_rows:
        bad_row = flag or bad_row
    n = len(P)
    if bad_row or not 3 <= n or not n <= 60:
        raise ValueError("give 3 to 60 vertices as rows 'x y' (mm)")
    if len(set(P)) != n:
        raise ValueError("vertices must be distinct")
    corners = [(p[0], p[1]) for p in P]
    for i in range(n):
        for j in range(i + 1, n):
            if j == i + 1 or (i == 0 and j == n - 1):
                continue
            if _segments_share_a_point(corners[i], corners[(i + 1) % n], corners[j], corners[(j + 1) % n]):
                raise ValueError("the polygon must be simple (its edges must not cross)")
    x_ref = min([c[0] for c in corners])
    y_ref = min([c[1] for c in corners])
    edges = []
    relative = []
    for i in range(n):
        start = corners[i]
        end = corners[(i + 1) % n]
        u0 = start[0] - x_ref
        v0 = start[1] - y_ref
        u1 = end[0] - x_ref
        v1 = end[1] - y_ref
        edges.append((u0 * v1 - u1 * v0, u0, v0, u1, v1))
        relative.append((u0, v0))
    A = math.fsum([c for c, u0, v0, u1, v1 in edges]) / 2
    size = max([abs(q) for p in relative for q in p])
    if abs(A) <= 1e-12 * size ** 2:
        raise ValueError("the polygon has no area")
    u_bar = math.fsum([c * (u0 + u1) for c, u0, v0, u1, v1 in edges]) / (6 * A)
    v_bar = math.fsum([c * (v0 + v1) for c, u0, v0, u1, v1 in edges]) / (6 * A)
    Sxx = math.fsum([c * (v0 * v0 + v1 * v1 + v0 * v1) for c, u0, v0, u1, v1 in edges]) / 12
    Syy = math.fsum([c * (u0 * u0 + u1 * u1 + u0 * u1) for c, u0, v0, u1, v1 in edges]) / 12
    Sxy = math.fsum([c * (2 * u0 * v0 + 2 * u1 * v1 + (u0 * v1 + u1 * v0)) for c, u0, v0, u1, v1 in edges]) / 24
    s = 1.0 if 0 < A else -1.0
    A = abs(A)
    Ix = s * Sxx - A * v_bar * v_bar
    Iy = s * Syy - A * u_bar * u_bar
    Ixy = snap_to_zero(s * Sxy - A * u_bar * v_bar, max(Ix, Iy))
    L = max([abs(q) for p in corners for q in p])
    x_bar = snap_to_zero(u_bar + x_ref, L)
    y_bar = snap_to_zero(v_bar + y_ref, L)
    return millimetre_section_outputs(A, x_bar, y_bar, Ix, Iy, Ixy)


def validate_history(history):
    if len(history) < 3:
        raise ValueError("give at least 3 points of the load history")
    require_finite("every point", history)
    if max(history) == min(history):
        raise ValueError("the history is constant: there are no cycles")


def rainflow_cycles(points):
    turning = [points[0]]
    prev = points[1]
    d = prev - points[0]
    for v in points[2:]:
        if v == prev:
            continue
        d2 = v - prev
        if (0 < d and d2 < 0) or (d < 0 and 0 < d2):
            turning.append(prev)
        prev = v
        d = d2
    turning.append(points[-1])
    stack = []
    cycles = []
    for p in turning:
        stack.append(p)
        while 3 <= len(stack):
            X = abs(stack[-1] - stack[-2])
            Y = abs(stack[-2] - stack[-3])
            if X < Y:
                break
            if len(stack) == 3:
                cycles.append((Y, (stack[0] + stack[1]) / 2, 0.5))
                stack.pop(0)
            else:
                cycles.append((Y, (stack[-3] + stack[-2]) / 2, 1.0))
                newest = stack.pop()
                stack.pop()
                stack.pop()
                stack.append(newest)
    for i in range(len(stack) - 1):
        a = stack[i]
        b = stack[i + 1]
        cycles.append((abs(b - a), (a + b) / 2, 0.5))
    return cycles


def rainflow_counting(history):
    validate_history(history)
    counted = [(r, c) for r, mean, c in rainflow_cycles(history[:]) if 0 < r]
    if not counted:
        raise ValueError("the history has no cycles to count")
    totals = {}
    for r, c in counted:
        key = round_output(r)
        totals[key] = totals.get(key, 0.0) + c
    ranges = sorted(totals, reverse=True)
    counts = [totals[k] for k in ranges]
    total_cycles = sum(totals.values())
    return finish_outputs({
        "ranges": ranges,
        "counts": counts,
        "total_cycles": total_cycles,
        "max_range": ranges[0],
    })


def eigen_symmetric(matrix):
    n = len(matrix)
    a = [row[:] for row in matrix]
    v = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    for _ in range(100):
        off = math.sqrt(sum([a[i][j] ** 2 for i in range(n) for j in range(n) if i != j]))
        norm = math.sqrt(sum([a[i][j] ** 2 for i in range(n) for j in range(n)]))
        if off <= 1e-17 * norm or off == 0:
            break
        for p in range(n - 1):
            for q in range(p + 1, n):
                if a[p][q] == 0:
                    continue
                theta = (a[q][q] - a[p][p]) / (2 * a[p][q])
                t = math.copysign(1.0, theta) / (abs(theta) + math.sqrt(theta * theta + 1))
                c = 1 / math.sqrt(t * t + 1)
                s = t * c
                for k in range(n):
                    a[k][p], a[k][q] = c * a[k][p] - s * a[k][q], s * a[k][p] + c * a[k][q]
                for k in range(n):
                    a[p][k], a[q][k] = c * a[p][k] - s * a[q][k], s * a[p][k] + c * a[q][k]
                for k in range(n):
                    v[k][p], v[k][q] = c * v[k][p] - s * v[k][q], s * v[k][p] + c * v[k][q]
    order = sorted(range(0, n), key=lambda i: a[i][i])
    return ([a[i][i] for i in order], [[row[i] for row in v] for i in order])


def chain_stiffness(k, n, ends):
    K = [[0.0] * n for _ in range(n)]
    for i in range(n):
        K[i][i] += k[i]
        if 0 < i:
            K[i - 1][i - 1] += k[i]
            K[i - 1][i] -= k[i]
            K[i][i - 1] -= k[i]
    if ends == "fixed-fixed":
        K[n - 1][n - 1] += k[n]
    return K


def normalize_mode_shape(phi):
    big = max([abs(x) for x in phi])
    pivot = next(x for x in phi if big * (1 - 1e-9) <= abs(x))
    return [snap_to_zero(x / pivot, 1.0) for x in phi]


def mdof_spring_mass_chain(masses, springs, ends):
    n = len(masses)
    if not (1 <= n <= 12):
        raise ValueError("give 1 to 12 masses")
    nk = n if ends == "fixed-free" else n + 1
    if len(springs) != nk:
        raise ValueError("a " + format(ends, "") + " chain of " + format(n, "") + " masses needs " +
                         format(nk, "") + " springs (wall spring first)")
    for v in masses + springs:
        require_positive("every mass and spring", (v,))
    K = chain_stiffness([x for x in springs], n, ends)
    s = [1 / math.sqrt(m) for m in masses]
    values, vectors = eigen_symmetric([[K[i][j] * s[i] * s[j] for j in range(n)] for i in range(n)])
    omega = [math.sqrt(max(lam, 0.0)) for lam in values]
    first = vectors[0]
    phi = [first[i] * s[i] for i in range(n)]
    mode1 = normalize_mode_shape(phi)
    f_Hz = [w / (2 * math.pi) for w in omega]
    return finish_outputs({"omega": omega, "f_Hz": f_Hz, "mode1": mode1})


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


def bolt_group_40():
    """40 bolts in two columns of 20 at a pitch of 75 mm, 80 mm apart."""
    return [[x, 75.0 * i] for i in range(20) for x in (0.0, 80.0)]


def polygon_60():
    """A 60-sided star-shaped section: radii alternating 100 and 80 mm, corners
    on whole millimetres."""
    points = []
    for k in range(60):
        r = 100.0 if k % 2 == 0 else 80.0
        angle = 2 * math.pi * k / 60
        points.append([float(round(r * math.cos(angle))), float(round(r * math.sin(angle)))])
    return points


def load_history_200():
    """200 points of a stress history in whole MPa: two waves and a slow drift."""
    return [float(round(100 * math.sin(0.37 * i) + 40 * math.sin(0.11 * i + 1) + 0.2 * i)) for i in range(200)]


CASES = {
    "thick_walled_cylinder": (thick_walled_cylinder, (100e6, 0.0, 0.05, 0.1, None)),
    "two_cable_equilibrium": (two_cable_equilibrium, (500.0, math.radians(30.0), math.radians(45.0))),
    "truss_member_forces": (truss_member_forces,
                            ([[0.0, 0.0], [4.0, 0.0], [2.0, 3.0]], [("1", "2"), ("2", "3"), ("3", "1")], 1, 2,
                             [[3.0, 0.0, -10.0]])),
    "truss_30_nodes": (truss_member_forces, truss_30_nodes()),
    "principal_stresses_3d": (principal_stresses_3d, (80e6, -40e6, 25e6, 30e6, -15e6, 10e6)),
    "eccentric_bolt_group": (eccentric_bolt_group, (bolt_group_40(), 20000.0, 0.25)),
    "polygon_section_properties": (polygon_section_properties, (polygon_60(),)),
    "rainflow_counting": (rainflow_counting, (load_history_200(),)),
    "mdof_spring_mass_chain": (mdof_spring_mass_chain, ([2.0, 1.0], [2000.0, 1000.0], "fixed-free")),
    "yield_criteria_safety_factor": (yield_criteria_safety_factor, (350e6, 120e6, -40e6, 0.0, 60e6, 0.0, 0.0)),
}


def flattened(outputs):
    numbers = []
    for value in outputs.values():
        numbers.extend(value if isinstance(value, list) else [value])
    return [float(v) for v in numbers]


def median_microseconds(body, arguments):
    """The median CPU time of one call, as the benchmark measures its peers."""
    call = lambda: body(*arguments)
    number, _ = timeit.Timer(call, timer=time.process_time).autorange()
    number = max(1, number // 2)
    times = timeit.Timer(call, timer=time.process_time).repeat(repeat=7, number=number)
    return statistics.median(times) / number * 1e6


def main():
    wanted = sys.argv[1:] or list(CASES)
    for name in wanted:
        body, arguments = CASES[name]
        print(name, "%.4f" % median_microseconds(body, arguments), repr(flattened(body(*arguments))), flush=True)


if __name__ == "__main__":
    main()
