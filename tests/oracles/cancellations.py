#!/usr/bin/env python3
"""Exact values, with mpmath at 50 digits, of the cases where a body's
textbook formula takes a difference of nearly equal values (a thin wall, a
rod barely longer than its crank, a small friction exponent, a reliability
next to 1, huge tooth counts, heavy damping, a state next to hydrostatic, a
part far stiffer than the other, a principal stress far below the other, a
column far shorter than its buckling length), or whose eigenvalues lie where
squares of the matrix entries leave the doubles (chains and shafts whose
stiffness is near 1e-160 or 1e+160 of the usual), from the textbook formulas
themselves on the inputs as doubles. Prints, for each case of the C++ tables
(the CancellationsKeepTheirDigits tests of model/tests/ and
EigenSymmetric.StiffnessFarFromOneKeepsItsDigits), the outputs rounded to 12
significant digits as the tests expect them, and the digits that follow, so
that no case sits on a rounding boundary unseen (the tests leave out the
outputs of the few that do)."""
import math
from fractions import Fraction
from mpmath import mp, mpf, sqrt, exp, expm1, log, cos, sin, asin, pi as mpi, degrees, matrix, eigsy

from vibrations import influence_ei

mp.dps = 50


def r12(v):
    return float(format(float(v), ".12g")) + 0.0


def show(name, outputs):
    def text(v):
        return "[%s]" % ",".join(text(x) for x in v) if isinstance(v, list) else repr(r12(v))
    body = ",".join('"%s":%s' % (k, text(v)) for k, v in outputs)
    print("%s\n  {%s}" % (name, body))
    for k, v in outputs:
        print("    %s = %s" % (k, [mp.nstr(x, 20) for x in v] if isinstance(v, list) else mp.nstr(v, 20)))


F = mpf


def free_response(m, c, k, x0, v0, t):
    m, c, k, x0, v0, t = map(F, (m, c, k, x0, v0, t))
    wn = sqrt(k / m)
    zeta = c / (2 * sqrt(k * m))
    s = wn * sqrt(zeta ** 2 - 1)
    r1, r2 = -zeta * wn + s, -zeta * wn - s
    A1 = (v0 - r2 * x0) / (r1 - r2)
    A2 = (r1 * x0 - v0) / (r1 - r2)
    x = A1 * exp(r1 * t) + A2 * exp(r2 * t)
    v = A1 * r1 * exp(r1 * t) + A2 * r2 * exp(r2 * t)
    return [("x", x), ("x_mm", x * 1000), ("v", v)]


def forced(m, c, k, F0, w):
    m, c, k, F0, w = map(F, (m, c, k, F0, w))
    re, im = k - m * w ** 2, c * w
    X = F0 / sqrt(re ** 2 + im ** 2)
    phase = degrees(mp.atan2(im, re))
    return [("X", X), ("X_mm", X * 1000), ("phase_deg", phase), ("magnification", k * X / F0),
            ("r", w / sqrt(k / m))]


def unbalance(M, mu, e, k, c, w):
    M, mu, e, k, c, w = map(F, (M, mu, e, k, c, w))
    X = mu * e * w ** 2 / sqrt((k - M * w ** 2) ** 2 + (c * w) ** 2)
    return [("X", X), ("X_mm", X * 1000), ("F_transmitted", X * sqrt(k ** 2 + (c * w) ** 2)),
            ("F_unbalance", mu * e * w ** 2)]


def yield_criteria(Sy, sx, sy, sz):
    # A diagonal tensor: its principal stresses are its entries.
    Sy, sx, sy, sz = map(F, (Sy, sx, sy, sz))
    s = sorted([sx, sy, sz])
    vm = sqrt(((sx - sy) ** 2 + (sy - sz) ** 2 + (sz - sx) ** 2) / 2)
    tresca = s[2] - s[0]
    # n_von_mises is Sy over the von Mises stress as reported, to 12 digits.
    reported_vm = F(r12(vm / 10 ** 6)) * 10 ** 6
    return [("von_mises_MPa", vm / 10 ** 6), ("tresca_MPa", tresca / 10 ** 6), ("n_von_mises", Sy / reported_vm),
            ("n_tresca", Sy / tresca)]


def hollow_rectangle(B, H, t):
    B, H, t = map(F, (B, H, t))
    b, h = B - 2 * t, H - 2 * t
    A = B * H - b * h
    Ix = (B * H ** 3 - b * h ** 3) / 12
    Iy = (H * B ** 3 - h * b ** 3) / 12
    return [("A", A), ("Ix", Ix), ("Iy", Iy), ("Zx", Ix / (H / 2)), ("Zy", Iy / (B / 2)), ("rx", sqrt(Ix / A)),
            ("ry", sqrt(Iy / A)), ("Zpx", (B * H ** 2 - b * h ** 2) / 4)]


def hollow_circle(D, d):
    D, d = map(F, (D, d))
    P = F(math.pi)  # the body's pi, the double
    I = P * (D ** 4 - d ** 4) / 64
    return [("A", P * (D ** 2 - d ** 2) / 4), ("I", I), ("J", 2 * I), ("Z", I / (D / 2)),
            ("Zp", (D ** 3 - d ** 3) / 6), ("r", sqrt(D ** 2 + d ** 2) / 4)]


def hollow_shaft(T, D, d, L, G):
    T, D, d, L, G = map(F, (T, D, d, L, G))
    J = F(math.pi) * (D ** 4 - d ** 4) / 32
    tau = T * (D / 2) / J
    twist = T * L / (G * J)
    return [("tau_max_MPa", tau / 10 ** 6), ("tau_inner_MPa", tau * d / D / 10 ** 6), ("twist_rad", twist),
            ("twist_deg", degrees(twist)), ("J", J)]


def clutch_uniform_pressure(Fa, f, D, d):
    Fa, f, D, d = map(F, (Fa, f, D, d))
    T = Fa * f * (D ** 3 - d ** 3) / (3 * (D ** 2 - d ** 2))
    p = 4 * Fa / (F(math.pi) * (D ** 2 - d ** 2))
    return [("T", T), ("p_max_MPa", p / 10 ** 6)]


def capstan(T2, mu, theta):
    T2, mu, theta = map(F, (T2, mu, theta))
    ratio = exp(mu * theta)
    return [("T1", T2 * ratio), ("ratio", ratio), ("friction_force", T2 * (ratio - 1))]


def drive(T1, m, v, mu, theta):
    T1, m, v, mu, theta = map(F, (T1, m, v, mu, theta))
    Tc = m * v ** 2
    T2 = Tc + (T1 - Tc) / exp(mu * theta)
    P = (T1 - T2) * v
    return [("Tc", Tc), ("T2", T2), ("P", P), ("P_kW", P / 1000)]


def bearing_life(C, Fr, n, R, a, LR, x0, theta, b):
    C, Fr, n, R, LR, x0, theta, b = map(F, (C, Fr, n, R, LR, x0, theta, b))
    L10 = LR * (C / Fr) ** a
    x = x0 + (theta - x0) * log(1 / R) ** (1 / b)
    rev_per_hour = n * 3600 / (2 * F(math.pi))
    return [("L10_rev", L10), ("L10_hours", L10 / rev_per_hour), ("life_multiple", x), ("L_rev", L10 * x),
            ("L_hours", L10 * x / rev_per_hour)]


def slider_crank(r, l, theta, w):
    r, l, theta, w = map(F, (r, l, theta, w))
    s, c = sin(theta), cos(theta)
    root = sqrt(l ** 2 - r ** 2 * s ** 2)
    dx = -r * s - r ** 2 * s * c / root
    d2x = -r * c - r ** 2 * (c ** 2 - s ** 2) / root - r ** 4 * s ** 2 * c ** 2 / root ** 3
    return [("x", r * c + root), ("v", dx * w), ("a", d2x * w ** 2), ("rod_angle_deg", degrees(asin(r * s / l)))]


def contact_ratio(N1, N2, m, phi):
    N1, N2, m, phi = map(F, (N1, N2, m, phi))
    r1, r2 = N1 * m / 2, N2 * m / 2
    ra1, ra2 = r1 + m, r2 + m
    rb1, rb2 = r1 * cos(phi), r2 * cos(phi)
    C = r1 + r2
    Z = sqrt(ra1 ** 2 - rb1 ** 2) + sqrt(ra2 ** 2 - rb2 ** 2) - C * sin(phi)
    pb = F(math.pi) * m * cos(phi)
    return [("d1_mm", 2 * r1 * 1000), ("d2_mm", 2 * r2 * 1000), ("C_mm", C * 1000), ("Z_mm", Z * 1000),
            ("pb_mm", pb * 1000), ("contact_ratio", Z / pb)]


TWENTY = 0.3490658503988659  # 20 degrees in radians, as the body receives it

show("free response, zeta 5e5", free_response(1.0, 1e7, 100.0, 0.01, 0.0, 1e5))
show("free response, zeta 5e7", free_response(1.0, 1e9, 100.0, 0.01, 0.0, 1e7))
show("free response, zeta 1e8", free_response(1.0, 2e9, 100.0, 0.01, 0.0, 2e7))
show("forced, omega 10.001", forced(1.0, 0.0, 100.0, 100.0, 10.001))
show("unbalance, omega 10.001", unbalance(1.0, 0.5, 0.05, 100.0, 0.0, 10.001))
show("tresca, sx 100000000.00051", yield_criteria(350e6, 100000000.00051, 100e6, 100e6))
show("tresca, sz 100.0000000002 MPa", yield_criteria(350e6, 100e6, 100e6, 100.0000000002 * 1e6))
show("hollow rectangle, t 1e-7", hollow_rectangle(0.1, 0.2, 1e-7))
show("hollow rectangle, t 1e-12", hollow_rectangle(1.0, 2.0, 1e-12))
show("hollow rectangle, t 1e-18", hollow_rectangle(0.1, 0.2, 1e-18))
show("hollow circle, wall 5e-9", hollow_circle(0.06, 0.05999999))
show("hollow circle, wall 1e-14", hollow_circle(1.0, 0.99999999999999))
show("hollow shaft, wall 5e-9", hollow_shaft(2000.0, 0.06, 0.05999999, 2.0, 8e10))
show("clutch, uniform pressure, D - d 1e-8", clutch_uniform_pressure(4000.0, 0.3, 0.2, 0.19999999))
show("capstan, mu theta 1e-9", capstan(200.0, 1e-9, 1.0))
show("capstan, mu theta 3e-17", capstan(200.0, 1e-17, 3.0))
show("drive, mu theta 1e-9", drive(1200.0, 0.4, 20.0, 1e-9, 1.0))
show("bearing, R 0.9999999", bearing_life(30000.0, 4000.0, 157.07963267948963, 0.9999999, 3, 1e6, 0.02, 4.459,
                                           1.483))
show("bearing, R 1 - 1e-15", bearing_life(30000.0, 4000.0, 157.07963267948963, 1 - 1e-15, 3, 1e6, 0.0, 1.0,
                                          1.0))
show("slider-crank, l - r 1e-10", slider_crank(0.1, 0.1000000001, 1.5707963267948966, 100.0))
show("slider-crank, l - r 1e-10 at 1.5", slider_crank(0.1, 0.1000000001, 1.5, 100.0))
show("spur gear, N 1e12 each", contact_ratio(1e12, 1e12, 0.004, TWENTY))
show("spur gear, N1 1e17", contact_ratio(1e17, 50, 0.004, TWENTY))


def indeterminate_shaft(T0, a, b, d1, d2, G):
    T0, a, b, d1, d2, G = map(F, (T0, a, b, d1, d2, G))
    P = F(math.pi)
    J1, J2 = P * d1 ** 4 / 32, P * d2 ** 4 / 32
    f1, f2 = a / (G * J1), b / (G * J2)
    TA, TB = T0 * f2 / (f1 + f2), T0 * f1 / (f1 + f2)
    return [("TA", TA), ("TB", TB), ("tau1_MPa", TA * (d1 / 2) / J1 / 10 ** 6),
            ("tau2_MPa", TB * (d2 / 2) / J2 / 10 ** 6), ("twist_at_load_deg", degrees(TA * f1))]


def bar_fixed(P, L1, A1, E1, L2, A2, E2):
    P, L1, A1, E1, L2, A2, E2 = map(F, (P, L1, A1, E1, L2, A2, E2))
    k1, k2 = A1 * E1 / L1, A2 * E2 / L2
    RA, RB = P * k1 / (k1 + k2), P * k2 / (k1 + k2)
    return [("RA", RA), ("RB", RB), ("stress1_MPa", RA / A1 / 10 ** 6), ("stress2_MPa", -RB / A2 / 10 ** 6),
            ("displacement_mm", P / (k1 + k2) * 1000)]


def principal_2d(sx, sy, txy):
    # No output here is within the snapping bound of its scale.
    sx, sy, txy = map(F, (sx, sy, txy))
    c, R = (sx + sy) / 2, sqrt(((sx - sy) / 2) ** 2 + txy ** 2)
    s1, s2 = c + R, c - R
    theta = degrees(mp.atan2(2 * txy, sx - sy)) / 2
    if theta <= -90:
        theta += 180
    return [("s1_MPa", s1 / 10 ** 6), ("s2_MPa", s2 / 10 ** 6), ("tau_max_inplane_MPa", R / 10 ** 6),
            ("theta_p_deg", theta), ("tau_abs_max_MPa", max(s1 - s2, abs(s1), abs(s2)) / 2 / 10 ** 6),
            ("von_mises_MPa", sqrt(s1 * s1 - s1 * s2 + s2 * s2) / 10 ** 6)]


def principal_2d_roots(sx, sy, txy):
    """The roots c + R and c - R of a plane state, in Pa, on the doubles
    themselves at 12000 bits. Two roots of doubles are never further apart
    than 2^-4200 of the larger (sx sy - txy^2 is a multiple of 2^-2148, the
    larger root below 2^1026), so no digit of either is lost to the
    cancellation in c - R."""
    with mp.workprec(12000):
        sx, sy, txy = map(F, (sx, sy, txy))
        c, R = (sx + sy) / 2, sqrt(((sx - sy) / 2) ** 2 + txy ** 2)
        return c + R, c - R


def nearest_double(x):
    """The double nearest to an mpf, ties to even, subnormals included."""
    sign, man, exp, _ = x._mpf_
    man = -man if sign else man
    return float(Fraction(man) * 2 ** exp if exp >= 0 else Fraction(man, 2 ** -exp))


def secant(P, e, L, A, I, c, E):
    P, e, L, A, I, c, E = map(F, (P, e, L, A, I, c, E))
    P_cr = F(math.pi) ** 2 * E * I / L ** 2
    sec = 1 / cos(sqrt(P / (E * I)) * L / 2)
    return [("sigma_max_MPa", P / A * (1 + e * c / (I / A) * sec) / 10 ** 6), ("deflection_mm", e * (sec - 1) * 1000),
            ("M_max", P * e * sec), ("P_over_Pcr", P / P_cr)]


show("indeterminate shaft, d2 0.5 mm", indeterminate_shaft(1000.0, 0.5, 1.5, 0.05, 0.0005, 8e10))
show("indeterminate shaft, d2 50 um", indeterminate_shaft(1000.0, 0.5, 1.5, 0.05, 5e-05, 8e10))
show("indeterminate shaft, d2 5 um", indeterminate_shaft(1000.0, 0.5, 1.5, 0.05, 5e-06, 8e10))
show("indeterminate shaft, d2 50 nm", indeterminate_shaft(1000.0, 0.5, 1.5, 0.05, 5e-08, 8e10))
show("bar fixed at both ends, L1 4e-10", bar_fixed(60000.0, 4e-10, 0.0005, 2e11, 0.4, 0.0005, 2e11))
show("bar fixed at both ends, L1 4e-13", bar_fixed(60000.0, 4e-13, 0.0005, 2e11, 0.4, 0.0005, 2e11))
show("principal stresses, sx 5e15", principal_2d(5e15, -1e7, 4e7))
show("principal stresses, sx 5e18", principal_2d(5e18, -1e7, 4e7))
show("principal stresses, sy -1e19", principal_2d(5e7, -1e19, 4e7))
show("secant column, L 0.3 mm", secant(200000.0, 0.01, 0.0003, 0.004, 1.2e-5, 0.075, 2e11))
show("secant column, L 30 um", secant(200000.0, 0.01, 3e-05, 0.004, 1.2e-5, 0.075, 2e11))


def chain(masses, springs, ends):
    n = len(masses)
    k = [F(x) for x in springs]
    K = matrix(n, n)
    for i in range(n):
        K[i, i] += k[i]
        if i > 0:
            K[i - 1, i - 1] += k[i]
            K[i - 1, i] -= k[i]
            K[i, i - 1] -= k[i]
    if ends == "fixed-fixed":
        K[n - 1, n - 1] += k[n]
    s = [1 / sqrt(F(m)) for m in masses]
    A = matrix(n, n)
    for i in range(n):
        for j in range(n):
            A[i, j] = K[i, j] * s[i] * s[j]
    values, vectors = eigsy(A)
    order = sorted(range(n), key=lambda i: values[i])
    omega = [sqrt(max(values[i], 0)) for i in order]
    phi = [vectors[i, order[0]] * s[i] for i in range(n)]
    big = max(abs(x) for x in phi)
    pivot = next(x for x in phi if big * (1 - F(1e-9)) <= abs(x))
    mode1 = [0 if abs(x / pivot) <= F(1e-12) else x / pivot for x in phi]
    return [("omega", omega), ("f_Hz", [w / (2 * F(math.pi)) for w in omega]), ("mode1", mode1)]


def whirling(masses, positions, L, E, I):
    n = len(masses)
    B = matrix(n, n)
    for i in range(n):
        for j in range(n):
            a = influence_ei(F(positions[i]), F(positions[j]), F(L)) / (F(E) * F(I))
            B[i, j] = sqrt(F(masses[i])) * a * sqrt(F(masses[j]))
    values, _ = eigsy(B)
    omega = sorted(1 / sqrt(l) for l in values if l > 0)
    return [("omega", omega), ("N_rpm", [w * F(9.549296585513721) for w in omega])]


def show_lists(name, outputs):
    body = ",".join('"%s":[%s]' % (k, ",".join(repr(r12(x)) for x in v)) for k, v in outputs)
    print("%s\n  {%s}" % (name, body))
    for k, v in outputs:
        print("    %s = %s" % (k, ", ".join(mp.nstr(x, 20) for x in v)))


DISKS = ([10.0, 20.0, 30.0, 40.0], [0.2, 0.4, 0.6, 0.8])
show_lists("chain, springs 1e-161", chain([1.0, 2.0, 3.0, 4.0], [1e-161] * 4, "fixed-free"))
show_lists("chain, springs 1e-167", chain([2.0, 1.0], [1e-167] * 2, "fixed-free"))
show_lists("chain, springs 1e+160", chain([1.0, 2.0, 3.0, 4.0], [1e160] * 5, "fixed-fixed"))
show_lists("whirling, E 2e167", whirling(*DISKS, 1.0, 2e167, 2e-7))
show_lists("whirling, E 2e165", whirling(*DISKS, 1.0, 2e165, 2e-7))
show_lists("whirling, E 2e-145", whirling(*DISKS, 1.0, 2e-145, 2e-7))
show_lists("chain, masses 1e300, springs 1e-10", chain([1e300, 1e300], [1e-10] * 2, "fixed-free"))


def swept(key, **inputs):
    """The outputs of exact_sweep.py's evaluator of the capability."""
    from exact_sweep import EVALUATORS
    result = EVALUATORS[key]({k: v if isinstance(v, str) else F(v) for k, v in inputs.items()})
    outputs = result[0] if isinstance(result, tuple) else result
    return [(k, v) for k, v in outputs.items() if not isinstance(v, str)]


UNDERDAMPED = dict(m=1.0, c=2.0, k=100.0, x0=0.01, v0=0.0)
show("free response, underdamped, t 5e-13", swept("sdof_free_response", t=5e-13, **UNDERDAMPED))
show("free response, underdamped, t 5e-9", swept("sdof_free_response", t=5e-9, **UNDERDAMPED))
show("free response, underdamped, v0 1, t 1e-10", swept("sdof_free_response", m=1.0, c=2.0, k=100.0, x0=0.01,
                                                        v0=1.0, t=1e-10))
for where, L in (("disk at 5e-12 of 1 m", 1.0), ("span 1e10 m", 1e10)):
    x = "5e-12" if L == 1.0 else "0.5"
    disk = dict(masses="50", positions=x, L=L, E=2e11, I=2e-7)
    show("Dunkerley, " + where, swept("dunkerley_critical_speed", **disk))
    show("Rayleigh, " + where, swept("rayleigh_critical_speed", **disk))
show("Rayleigh, two disks near the bearings", swept("rayleigh_critical_speed", masses="50, 20",
                                                      positions="1e-9, 0.999999999", L=1.0, E=2e11, I=2e-7))
show("Dunkerley, two disks near the bearings", swept("dunkerley_critical_speed", masses="50, 20",
                                                       positions="1e-9, 0.999999999", L=1.0, E=2e11, I=2e-7))
