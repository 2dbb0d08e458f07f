#!/usr/bin/env python3
"""CPython reruns of the machine element bodies, with the same float
operations in the same order and the same 12-digit rounding. Prints, for each
case of the C++ tests (model/tests/machine_elements_test.cpp), the outputs as
the tests expect them, or the refusal's message. The linkage angles are also
checked against the loop closure of the solved linkage, and the bearing lives
against mpmath."""
import json
import math
from mpmath import mp, mpf, log as mlog

PI = 3.141592653589793
RPM = 9.549296585513721
TINY = 2.2250738585072014e-308  # the smallest normal double
# A product or power of normal floats below the normal doubles: the runtime
# notes it and the check wrapper refuses the run with its range message.
RANGE_LEFT = "range left"


class Refused(Exception):
    pass


def r12(v):
    if isinstance(v, float) and math.isfinite(v):
        return float(format(v, ".12g")) + 0.0
    return v


def finish(d):
    return {k: r12(v) for k, v in d.items()}


def positive(label, *values):
    for v in values:
        if not (math.isfinite(v) and 0 < v):
            raise Refused(label + " must be a positive number")


def nonnegative(label, *values):
    for v in values:
        if not (math.isfinite(v) and 0 <= v):
            raise Refused(label + " must be zero or positive")


def finite(label, *values):
    for v in values:
        if not math.isfinite(v):
            raise Refused(label + " must be a finite number")


def snap(x, ref):
    return 0.0 if abs(x) <= 1e-12 * abs(ref) else x


def to_radians(x):
    return (x * PI) / 180.0


def wahl_factor(d, D, F=None):
    positive("d and D", d, D)
    C = D / d
    if C <= 2:
        raise Refused("the spring index D/d must exceed 2")
    K_W = (4 * C - 1) / (4 * C - 4) + 0.615 / C
    out = {"index": C, "K_wahl": K_W, "K_bergstrasser": (4 * C + 2) / (4 * C - 3), "K_s": 1 + 0.5 / C}
    if F is None:
        return finish(out)
    positive("F", F)
    if d ** 3 < TINY:
        raise Refused(RANGE_LEFT)
    out["tau_MPa"] = K_W * 8 * F * D / (PI * d ** 3) / 1000000.0
    return finish(out)


def helical_compression_spring(d, D, Na, G, F):
    positive("d, D, Na, G and F", d, D, Na, G, F)
    C = D / d
    if C <= 2:
        raise Refused("the spring index D/d must exceed 2")
    if d ** 4 < TINY:
        raise Refused(RANGE_LEFT)
    k = (G * d ** 4) / ((8 * D ** 3) * Na)
    tau = ((8 * F) * D) / (PI * d ** 3)
    return finish({"index": C, "k": k, "deflection_mm": (F / k) * 1000.0, "tau_torsion_MPa": tau / 1000000.0,
                   "tau_Ks_MPa": (tau * (1 + 0.5 / C)) / 1000000.0})


def lewis_gear_bending_stress(Wt, F, m, Y, Kv=1.0):
    positive("Wt, F, m and Y", Wt, F, m, Y)
    if not (math.isfinite(Kv) and 1 <= Kv):
        raise Refused("the velocity factor Kv must be at least 1")
    if 1 < Y:
        raise Refused("the Lewis form factor Y must be at most 1 (based on the module)")
    sigma = (Kv * Wt) / ((F * m) * Y)
    return finish({"sigma": sigma, "sigma_MPa": sigma / 1000000.0})


def spur_gear_contact_ratio(N1, N2, m, phi):
    if N1 < 1 or N2 < 1:
        raise Refused("tooth numbers must be positive")
    positive("the module", m)
    if not (to_radians(10) <= phi <= to_radians(30)):
        raise Refused("the pressure angle must lie between 10 and 30 degrees")
    r1, r2 = (N1 * m) / 2, (N2 * m) / 2
    C = r1 + r2
    if min((r1 * math.sin(phi)) ** 2, (r2 * math.sin(phi)) ** 2, m * (2 * r1 + m)) < TINY:
        raise Refused(RANGE_LEFT)
    # ra^2 - rb^2 as (r sin(phi))^2 + m (2r + m), and each part of Z less
    # r sin(phi) as m (2r + m) / (part + r sin(phi)): no cancellation.
    part1 = math.sqrt((r1 * math.sin(phi)) ** 2 + m * (2 * r1 + m))
    part2 = math.sqrt((r2 * math.sin(phi)) ** 2 + m * (2 * r2 + m))
    if C * math.sin(phi) < part1 or C * math.sin(phi) < part2:
        raise Refused("involute interference: an addendum passes the other gear's base-circle tangency (too few teeth)")
    Z = (m * (2 * r1 + m)) / (part1 + r1 * math.sin(phi)) + (m * (2 * r2 + m)) / (part2 + r2 * math.sin(phi))
    pb = (PI * m) * math.cos(phi)
    return finish({"d1_mm": (2 * r1) * 1000.0, "d2_mm": (2 * r2) * 1000.0, "C_mm": C * 1000.0, "Z_mm": Z * 1000.0,
                   "pb_mm": pb * 1000.0, "contact_ratio": Z / pb})


def planetary_gear_train(Ns, Nr, ws=None, wr=None, wc=None):
    if not (0 < Ns < Nr and (Nr - Ns) % 2 == 0):
        raise Refused("need Nr > Ns > 0 with Nr - Ns even (the planets have (Nr - Ns)/2 teeth)")
    if sum([w is not None for w in (ws, wr, wc)]) != 2:
        raise Refused("give exactly two of the three speeds ws, wr, wc")
    for w in (ws, wr, wc):
        if w is not None:
            finite("every speed", w)
    R = Nr / Ns
    if ws is None:
        ws = wc - R * (wr - wc)
    elif wr is None:
        wr = wc - (ws - wc) / R
    else:
        wc = (ws + R * wr) / (1 + R)
    Np = (Nr - Ns) // 2
    wp = wc - ((ws - wc) * Ns) / Np
    ref = max(abs(ws), abs(wr), abs(wc))
    return finish({"ws_rpm": snap(ws, ref) * RPM, "wr_rpm": snap(wr, ref) * RPM, "wc_rpm": snap(wc, ref) * RPM,
                   "wp_rpm": snap(wp, ref) * RPM, "Np": Np})


def power_screw_torque(F, dm, l, f, alpha=0.0, fc=0.0, dc=None):
    positive("F, dm, l and f", F, dm, l, f)
    nonnegative("alpha and fc", alpha, fc)
    if PI / 4 <= alpha:
        raise Refused("the thread half-angle must be below 45 degrees")
    if 0 < fc and dc is None:
        raise Refused("a collar friction coefficient needs the collar mean diameter dc")
    if dc is not None:
        positive("the collar mean diameter dc", dc)
    sec = 1 / math.cos(alpha)
    Tc = ((F * fc) * (dc or 0.0)) / 2
    D = (PI * dm) - ((f * l) * sec)
    if D <= 0:
        raise Refused("the lead is too steep for this friction: the screw cannot raise the load")
    numerator = ((F * dm) / 2) * (l + ((PI * f) * dm) * sec)
    if numerator < TINY:
        raise Refused(RANGE_LEFT)
    T_raise = (numerator / D) + Tc
    TL = (((F * dm) / 2) * ((((PI * f) * dm) * sec) - l)) / ((PI * dm) + ((f * l) * sec))
    return finish({"T_raise": T_raise, "T_lower": TL + Tc, "efficiency": (F * l) / ((2 * PI) * T_raise),
                   "self_locking": "yes" if 0 < TL else "no"})


def slider_crank_kinematics(r, l, theta, omega):
    positive("r and l", r, l)
    finite("theta and omega", theta, omega)
    if l <= r:
        raise Refused("the connecting rod must be longer than the crank")
    if r ** 4 < TINY:
        raise Refused(RANGE_LEFT)
    s, c = math.sin(theta), math.cos(theta)
    root = math.sqrt(((l - r) + r * (1 - abs(s))) * (l + r * abs(s)))
    x = r * c + root
    dx = (-r) * s - (((r * r) * s) * c) / root
    d2x = ((-r) * c - ((r * r) * (c * c - s * s)) / root) - ((((r ** 4) * s) * s) * c) * c / root ** 3
    aref = r * abs(omega) ** 2
    return finish({"x": x, "v": snap(dx * omega, r * abs(omega)), "a": snap((d2x * omega) * omega, aref),
                   "rod_angle_deg": snap(math.degrees(math.atan2(r * s, root)), 90.0)})


def wrap_degrees(x):
    return ((math.degrees(x) + 180.0) % 360.0) - 180.0


def four_bar_angles(a, b, c, d, theta2, branch):
    positive("a, b, c and d", a, b, c, d)
    finite("theta2", theta2)
    if min(a * a, b * b, c * c, d * d) < TINY:
        raise Refused(RANGE_LEFT)
    K1, K2 = d / a, d / c
    K3 = (((a * a - b * b) + c * c) + d * d) / ((2 * a) * c)
    K4 = d / b
    K5 = (((c * c - d * d) - a * a) - b * b) / ((2 * a) * b)
    cs, sn = math.cos(theta2), math.sin(theta2)
    A = ((cs - K1) - K2 * cs) + K3
    B = (-2) * sn
    C = (K1 - (K2 + 1) * cs) + K3
    D = ((cs - K1) + K4 * cs) + K5
    E = (-2) * sn
    F = (K1 + (K4 - 1) * cs) + K5
    d4, d3 = B * B - (4 * A) * C, E * E - (4 * D) * F
    if d4 < 0 or d3 < 0:
        raise Refused("the linkage cannot be assembled at this input angle")
    if d4 == math.inf or d3 == math.inf:
        raise OverflowError()
    sigma = -1 if branch == "open" else 1
    theta4 = 2 * math.atan2(-B + sigma * math.sqrt(d4), 2 * A)
    theta3 = 2 * math.atan2(-E + sigma * math.sqrt(d3), 2 * D)
    return theta3, theta4


def four_bar_linkage_position(a, b, c, d, theta2, branch):
    theta3, theta4 = four_bar_angles(a, b, c, d, theta2, branch)
    # Second opinion: the loop a e^(i th2) + b e^(i th3) = d + c e^(i th4) closes.
    gap = complex(a * math.cos(theta2) + b * math.cos(theta3) - d - c * math.cos(theta4),
                  a * math.sin(theta2) + b * math.sin(theta3) - c * math.sin(theta4))
    assert abs(gap) <= 1e-9 * (a + b + c + d), gap
    mu = abs(wrap_degrees(theta4 - theta3))
    if 90 < mu:
        mu = 180 - mu
    return finish({"theta3_deg": wrap_degrees(theta3), "theta4_deg": wrap_degrees(theta4),
                   "transmission_angle_deg": mu})


WEIBULL = {"x0": 0.02, "theta": 4.459, "b": 1.483}


def weibull_parameters(x0, theta, b):
    x0 = WEIBULL["x0"] if x0 is None else x0
    theta = WEIBULL["theta"] if theta is None else theta
    b = WEIBULL["b"] if b is None else b
    if not (0 <= x0 < theta and 0 < b):
        raise Refused("Weibull parameters need 0 <= x0 < theta and b > 0")
    return x0, theta, b


def reliability(R):
    if not (0 < R < 1):
        raise Refused("the reliability must lie strictly between 0 and 1")


def life_multiple(R, x0, theta, b):
    # ln(1/R) as -ln R below one half, as -log1p(R - 1) (R - 1 exact) above.
    log_inverse = -math.log(R) if R < 0.5 else -math.log1p(R - 1)
    x = x0 + (theta - x0) * log_inverse ** (1 / b)
    # Second opinion: the multiple in 50-digit arithmetic.
    mp.dps = 50
    exact = mpf(x0) + (mpf(theta) - mpf(x0)) * mlog(1 / mpf(R)) ** (1 / mpf(b))
    assert abs(exact - x) <= 1e-14 * abs(exact)
    return x


def bearing_life_reliability(C, F, n, R, kind, LR=1e6, x0=None, theta=None, b=None):
    positive("C, F and n", C, F, n)
    nonnegative("the rating life LR", LR)
    reliability(R)
    x0, theta, b = weibull_parameters(x0, theta, b)
    a = 3.0 if kind == "ball" else 10 / 3
    L10 = LR * (C / F) ** a
    x = life_multiple(R, x0, theta, b)
    per_hour = (n * 3600) / (2 * PI)
    return finish({"L10_rev": L10, "L10_hours": L10 / per_hour, "life_multiple": x, "L_rev": L10 * x,
                   "L_hours": (L10 * x) / per_hour})


def bearing_catalog_rating(FD, LD, n, R, kind, af=1.0, LR=1e6, x0=None, theta=None, b=None):
    positive("FD, LD, n and af", FD, LD, n, af)
    positive("the rating life LR", LR)
    reliability(R)
    x0, theta, b = weibull_parameters(x0, theta, b)
    a = 3.0 if kind == "ball" else 10 / 3
    xD = ((LD * n) / (2 * PI)) / LR
    load = af * FD
    x = life_multiple(R, x0, theta, b)
    C10 = load * (xD / x) ** (1 / a)
    return finish({"C10": C10, "C10_kN": C10 / 1000.0, "design_life_multiple": xD})


def disc_clutch_torque(F, f, D, d, model, pairs=1):
    positive("F, f, D and d", F, f, D, d)
    if D <= d:
        raise Refused("the inner diameter must be smaller than the outer diameter")
    if not (isinstance(pairs, int) and 1 <= pairs):
        raise Refused("the number of friction pairs must be a whole number >= 1")
    if model == "uniform wear":
        T1 = ((F * f) * (D + d)) / 4
        if (PI * d) * (D - d) < TINY:
            raise Refused(RANGE_LEFT)
        if (PI * d) * (D - d) == math.inf:
            raise OverflowError()
        p = (2 * F) / ((PI * d) * (D - d))
    else:
        if D * D < TINY or (d != 0 and d * d < TINY):
            raise Refused(RANGE_LEFT)
        T1 = ((F * f) * ((D * D + D * d) + d * d)) / (3 * (D + d))
        p = (4 * F) / (PI * ((D - d) * (D + d)))
    return finish({"T": T1 * pairs, "p_max_MPa": p / 1000000.0})


def effective_friction(mu, theta, beta):
    positive("mu and the wrap angle", mu, theta)
    if beta is not None and not (0 < beta < PI):
        raise Refused("the groove angle must lie between 0 and 180 degrees")
    mu_eff = mu if beta is None else mu / math.sin(beta / 2)
    if 50 < mu_eff * theta:
        raise Refused("mu*theta is unrealistically large (> 50)")
    return mu_eff


def belt_friction_capstan(T2, mu, theta, beta=None):
    positive("the slack-side tension T2", T2)
    mu_eff = effective_friction(mu, theta, beta)
    ratio = math.exp(mu_eff * theta)
    return finish({"T1": T2 * ratio, "ratio": ratio, "friction_force": T2 * math.expm1(mu_eff * theta)})


def belt_drive_power(T1, m, v, mu, theta, beta=None):
    positive("T1, m and v", T1, m, v)
    mu_eff = effective_friction(mu, theta, beta)
    Tc = (m * v) * v
    if T1 <= Tc:
        raise Refused("the centrifugal tension m v^2 reaches the allowable tension: the belt transmits nothing")
    T2 = Tc + (T1 - Tc) / math.exp(mu_eff * theta)
    P = ((T1 - Tc) * (-math.expm1((-mu_eff) * theta))) * v
    return finish({"Tc": Tc, "T2": T2, "P": P, "P_kW": P / 1000.0})


def eccentric_bolt_group(bolts, P, e):
    bolts = [tuple(row) for row in bolts]
    if any(len(b) != 2 for b in bolts) or not (2 <= len(bolts) <= 40):
        raise Refused("give 2 to 40 bolts as rows 'x y' (mm)")
    positive("the load P", P)
    finite("the eccentricity e", e)
    n = len(bolts)
    xc = math.fsum([b[0] for b in bolts]) / n
    yc = math.fsum([b[1] for b in bolts]) / n
    J = math.fsum([(x - xc) ** 2 + (y - yc) ** 2 for x, y in bolts])
    if J <= 0:
        raise Refused("the bolts must not all coincide")
    if J < TINY:
        raise Refused("the bolts are too close together to compute (the polar sum underflows)")
    M = P * (e * 1000.0)
    forces = []
    for x, y in bolts:
        fx = (M * (y - yc)) / J
        fy = (-P) / n - (M * (x - xc)) / J
        forces.append(math.hypot(fx, fy))
    Fmax = max(forces)
    critical = next(i for i, f in enumerate(forces) if Fmax * (1 - 1e-9) <= f) + 1
    return finish({"direct_kN": (P / n) / 1000.0, "max_bolt_force_kN": Fmax / 1000.0, "critical_bolt": critical,
                   "polar_sum_mm2": J})


def bolt_preload_torque(K, d, F=None, T=None):
    if not (math.isfinite(K) and 0.05 <= K <= 0.5):
        raise Refused("the nut (torque) factor K must lie between 0.05 and 0.5 (typically 0.2)")
    positive("d", d)
    if (F is None) == (T is None):
        raise Refused("give exactly one of the preload F and the torque T")
    if F is not None:
        positive("F", F)
        T = (K * F) * d
    else:
        positive("T", T)
        F = T / (K * d)
    return finish({"T": T, "F": F, "F_kN": F / 1000.0})


RPM1 = 157.07963267948963  # 1500 rpm in rad/s
SQUARE = [[0.0, 0.0], [0.0, 100.0], [100.0, 0.0], [100.0, 100.0]]

CASES = [
    ("wahl", wahl_factor, (0.003, 0.024)),
    ("wahl with F", wahl_factor, (0.003, 0.024, 100.0)),
    ("spring", helical_compression_spring, (0.003, 0.024, 10.0, 79e9, 100.0)),
    ("wahl at 1e-100", wahl_factor, (0.003e-100, 0.024e-100, 100.0)),
    ("wahl at 1e-104", wahl_factor, (0.003e-104, 0.024e-104, 100.0)),
    ("spring at 1e-70", helical_compression_spring, (0.003e-70, 0.024e-70, 10.0, 79e9, 100.0)),
    ("spring at 1e-75", helical_compression_spring, (0.003e-75, 0.024e-75, 10.0, 79e9, 100.0)),
    ("spring at 1e-78", helical_compression_spring, (0.003e-78, 0.024e-78, 10.0, 79e9, 100.0)),
    ("spring Na 10.5", helical_compression_spring, (0.003, 0.024, 10.5, 79e9, 100.0)),
    ("lewis", lewis_gear_bending_stress, (2500.0, 0.04, 0.004, 0.322)),
    ("lewis Kv 1.3", lewis_gear_bending_stress, (2500.0, 0.04, 0.004, 0.322, 1.3)),
    ("lewis Y 1", lewis_gear_bending_stress, (2500.0, 0.04, 0.004, 1.0)),
    ("contact ratio", spur_gear_contact_ratio, (20, 50, 0.004, 0.3490658503988659)),
    ("contact ratio 10 deg", spur_gear_contact_ratio, (20, 50, 0.004, 0.17453292519943295)),
    ("planetary", planetary_gear_train, (20, 80, 125.66370614359171, 0.0, None)),
    ("planetary carrier held", planetary_gear_train, (20, 80, 125.66370614359171, None, 0.0)),
    ("planetary sun computed", planetary_gear_train, (20, 80, None, 125.66370614359171, 0.0)),
    ("planetary round-off", planetary_gear_train, (20, 80, 125.66370614359171, -31.41592653589793, None)),
    ("screw", power_screw_torque, (6400.0, 0.03, 0.012, 0.08, 0.0, 0.08, 0.04)),
    ("screw no collar", power_screw_torque, (6400.0, 0.03, 0.012, 0.08)),
    ("screw self-locking", power_screw_torque, (6400.0, 0.03, 0.006, 0.08)),
    ("screw dc without fc", power_screw_torque, (6400.0, 0.03, 0.012, 0.08, 0.0, 0.0, 0.04)),
    ("screw Acme", power_screw_torque, (6400.0, 0.03, 0.012, 0.08, 0.25307274153917776, 0.08, 0.04)),
    ("slider TDC", slider_crank_kinematics, (0.05, 0.2, 0.0, 100.0)),
    ("slider BDC", slider_crank_kinematics, (0.05, 0.2, 3.141592653589793, 100.0)),
    ("slider 90", slider_crank_kinematics, (0.05, 0.2, 1.5707963267948966, 100.0)),
    ("slider omega 0", slider_crank_kinematics, (0.05, 0.2, 0.5, 0.0)),
    ("slider reversed", slider_crank_kinematics, (0.05, 0.2, 0.5, -100.0)),
    ("four-bar open", four_bar_linkage_position, (2.0, 7.0, 9.0, 6.0, 0.5235987755982988, "open")),
    ("four-bar crossed", four_bar_linkage_position, (2.0, 7.0, 9.0, 6.0, 0.5235987755982988, "crossed")),
    ("four-bar template", four_bar_linkage_position, (0.04, 0.12, 0.08, 0.1, 0.6981317007977318, "open")),
    ("bearing life", bearing_life_reliability, (30000.0, 4000.0, RPM1, 0.9, "ball")),
    ("bearing life R 0.95", bearing_life_reliability, (30000.0, 4000.0, RPM1, 0.95, "ball")),
    ("bearing life roller", bearing_life_reliability, (30000.0, 4000.0, RPM1, 0.9, "roller")),
    ("bearing life LR 0", bearing_life_reliability, (30000.0, 4000.0, RPM1, 0.9, "ball", 0.0)),
    ("bearing life x0 0", bearing_life_reliability, (30000.0, 4000.0, RPM1, 0.9, "ball", 1e6, 0.0)),
    ("rating", bearing_catalog_rating, (1800.0, 108000000.0, 52.35987755982988, 0.99, "ball", 1.2)),
    ("rating roller", bearing_catalog_rating, (1800.0, 108000000.0, 52.35987755982988, 0.99, "roller", 1.2)),
    ("clutch wear", disc_clutch_torque, (4000.0, 0.3, 0.2, 0.1, "uniform wear")),
    ("clutch wear 3 pairs", disc_clutch_torque, (4000.0, 0.3, 0.2, 0.1, "uniform wear", 3)),
    ("clutch pressure", disc_clutch_torque, (4000.0, 0.3, 0.2, 0.1, "uniform pressure")),
    ("clutch pressure 2 pairs", disc_clutch_torque, (4000.0, 0.3, 0.2, 0.1, "uniform pressure", 2)),
    ("clutch 41 pairs", disc_clutch_torque, (4000.0, 0.3, 0.2, 0.1, "uniform wear", 41)),
    ("capstan", belt_friction_capstan, (200.0, 0.3, 3.141592653589793)),
    ("capstan V-belt", belt_friction_capstan, (200.0, 0.3, 3.141592653589793, 0.6981317007977318)),
    ("capstan exponent 50", belt_friction_capstan, (200.0, 0.5, 100.0)),
    ("drive", belt_drive_power, (1200.0, 0.4, 20.0, 0.3, 2.792526803190927)),
    ("drive V-belt", belt_drive_power, (1200.0, 0.4, 20.0, 0.3, 2.792526803190927, 0.6981317007977318)),
    ("bolts", eccentric_bolt_group, (SQUARE, 20000.0, 0.25)),
    ("bolts e negative", eccentric_bolt_group, (SQUARE, 20000.0, -0.25)),
    ("bolts e 0", eccentric_bolt_group, (SQUARE, 20000.0, 0.0)),
    # Bolt 4 moved up: bolt 3 falls short of it by 3.4e-10 (a tie) or by 3.4e-9.
    ("bolts near tie", eccentric_bolt_group, (SQUARE[:3] + [[100.0, 100.0000001]], 20000.0, 0.25)),
    ("bolts no tie", eccentric_bolt_group, (SQUARE[:3] + [[100.0, 100.000001]], 20000.0, 0.25)),
    ("bolt torque", bolt_preload_torque, (0.2, 0.012, 25000.0)),
    ("bolt K 0.05", bolt_preload_torque, (0.05, 0.012, 25000.0)),
    ("bolt K 0.5", bolt_preload_torque, (0.5, 0.012, 25000.0)),
    ("wahl C just above 2", wahl_factor, (0.5, 1.0000000000000002)),
    ("contact ratio m 1e-160", spur_gear_contact_ratio, (20, 50, 1e-160, 0.3490658503988659)),
    ("contact ratio m 1e-150", spur_gear_contact_ratio, (20, 50, 1e-150, 0.3490658503988659)),
    ("contact ratio 30 deg", spur_gear_contact_ratio, (20, 50, 0.004, 0.5235987755982988)),
    ("contact ratio below 10 deg", spur_gear_contact_ratio, (20, 50, 0.004, 0.17453292519943292)),
    ("contact ratio above 30 deg", spur_gear_contact_ratio, (20, 50, 0.004, 0.5235987755982989)),
    ("screw alpha below 45", power_screw_torque, (6400.0, 0.03, 0.012, 0.08, 0.7853981633974482)),
    ("screw lead just too steep", power_screw_torque, (6400.0, 0.03, 1.1780972450961724, 0.08)),
    ("screw lead just steep enough", power_screw_torque, (6400.0, 0.03, 1.1780972450961722, 0.08)),
    ("screw dc zeroing T_raise", power_screw_torque, (6400.0, 0.03, 0.012, 0.08, 0.0, 0.08, -0.07854655153167021)),
    ("slider negative theta", slider_crank_kinematics, (0.05, 0.2, -0.5, 100.0)),
    ("slider 1e-100", slider_crank_kinematics, (5e-102, 2e-101, 1.0471975511965976, 100.0)),
    ("four-bar Open", four_bar_linkage_position, (2.0, 7.0, 9.0, 6.0, 0.5235987755982988, "Open")),
    ("four-bar toggle open", four_bar_linkage_position, (1.0, 2.0, 1.0, 2.0, 0.0, "open")),
    ("four-bar toggle crossed", four_bar_linkage_position, (1.0, 2.0, 1.0, 2.0, 0.0, "crossed")),
    ("four-bar tiny crank", four_bar_linkage_position, (1e-160, 7.0, 9.0, 6.0, 0.5235987755982988, "open")),
    ("four-bar small crank", four_bar_linkage_position, (1e-20, 7.0, 9.0, 6.0, 0.5235987755982988, "open")),
    ("four-bar cannot close", four_bar_linkage_position, (1.0, 1.0, 1.0, 5.0, 1.5707963267948966, "open")),
    ("capstan exponent above 50", belt_friction_capstan, (200.0, 0.5, 100.00000000000001)),
    ("capstan V-belt above 50", belt_friction_capstan, (200.0, 0.3, 57.2, 0.6981317007977318)),
    ("capstan V-belt below 50", belt_friction_capstan, (200.0, 0.3, 56.9, 0.6981317007977318)),
    ("capstan groove just inside 180", belt_friction_capstan, (200.0, 0.3, 3.141592653589793, 3.1415926535897927)),
    ("drive T1 equal to Tc", belt_drive_power, (160.0, 0.4, 20.0, 0.3, 2.792526803190927)),
    ("bolts two", eccentric_bolt_group, ([[0.0, 0.0], [1.0, 0.0]], 20000.0, 0.25)),
    ("bolts forty", eccentric_bolt_group, ([[float(i), 0.0] for i in range(40)], 20000.0, 0.0)),
    ("bolts 1e-160 apart", eccentric_bolt_group, ([[0.0, 0.0], [1e-160, 1e-160]], 20000.0, 0.25)),
    ("bolts 1e-150 apart", eccentric_bolt_group, ([[0.0, 0.0], [1e-150, 1e-150]], 20000.0, 0.25)),
    ("screw 1e-160", power_screw_torque, (6400.0, 0.03e-160, 0.012e-160, 0.08, 0.0, 0.08, 0.04e-160)),
    ("screw 1e-150", power_screw_torque, (6400.0, 0.03e-150, 0.012e-150, 0.08, 0.0, 0.08, 0.04e-150)),
    ("four-bar 1e-160", four_bar_linkage_position, (2e-160, 7e-160, 9e-160, 6e-160, 0.5235987755982988, "open")),
    ("four-bar 1e-150", four_bar_linkage_position, (2e-150, 7e-150, 9e-150, 6e-150, 0.5235987755982988, "open")),
    ("clutch pressure 1e-110", disc_clutch_torque, (4000.0, 0.3, 0.2e-110, 0.1e-110, "uniform pressure")),
    ("clutch pressure 1e-100", disc_clutch_torque, (4000.0, 0.3, 0.2e-100, 0.1e-100, "uniform pressure")),
    ("clutch wear 1e-160", disc_clutch_torque, (4000.0, 0.3, 0.2e-160, 0.1e-160, "uniform wear")),
    ("clutch wear 1e-150", disc_clutch_torque, (4000.0, 0.3, 0.2e-150, 0.1e-150, "uniform wear")),
    ("clutch wear 1e160", disc_clutch_torque, (4000.0, 0.3, 0.2e160, 0.1e160, "uniform wear")),
    ("clutch wear 1e150", disc_clutch_torque, (4000.0, 0.3, 0.2e150, 0.1e150, "uniform wear")),
    ("bolts coincide", eccentric_bolt_group, ([[0.0, 0.0], [0.0, 0.0]], 20000.0, 0.25)),
    ("clutch 2.0 pairs", disc_clutch_torque, (4000.0, 0.3, 0.2, 0.1, "uniform wear", 2.0)),
    ("bolt preload", bolt_preload_torque, (0.2, 0.012, None, 60.0)),
]


# The reliabilities of the table RollingBearings.LifeMultipleAtEveryReliability:
# far below one half (where R - 1 rounds to -1), at one half from both sides,
# and next to 1.
RELIABILITIES = (1e-300, 1e-17, 1e-16, 1e-12, 0.3, 0.4999999999999999, 0.5, 0.9, 0.99, 0.999999)


def reliability_rows():
    """The life multiple with the default Weibull parameters and the rating of
    the worked example (FD 1800 N, LD 1.08e8 s, n 500 rpm, af 1.2, ball) at
    each reliability, in 50-digit arithmetic on the same doubles, rounded to
    12 digits; the float steps of the bodies must give the same digits."""
    mp.dps = 50
    x0, theta, b = (mpf(v) for v in (WEIBULL["x0"], WEIBULL["theta"], WEIBULL["b"]))
    xD = mpf(108000000.0) * mpf(52.35987755982988) / (2 * mpf(PI)) / mpf(1e6)
    for R in RELIABILITIES:
        x = x0 + (theta - x0) * mlog(1 / mpf(R)) ** (1 / b)
        C10 = mpf(1.2) * mpf(1800.0) * (xD / x) ** (mpf(1) / 3)
        life = r12(float(x))
        rating = r12(float(C10))
        assert bearing_life_reliability(30000.0, 4000.0, RPM1, R, "ball")["life_multiple"] == life
        assert bearing_catalog_rating(1800.0, 108000000.0, 52.35987755982988, R, "ball", 1.2)["C10"] == rating
        print(f'{{{R!r}, "{life!r}", "{rating!r}"}},')


def main():
    for name, body, args in CASES:
        try:
            result = json.dumps(body(*args), separators=(",", ":"))
        except Refused as refusal:
            result = "Value: " + str(refusal)
        except OverflowError:
            result = "Overflow"
        print(f"{name}: {result}")
    print("wrap_degrees:", [wrap_degrees(x) for x in (0.0, -0.0, PI, -PI, 3 * PI / 2, -PI / 2, 2 * PI, -2 * PI,
                                                        -3.1415926535897936)])
    reliability_rows()


if __name__ == "__main__":
    main()
