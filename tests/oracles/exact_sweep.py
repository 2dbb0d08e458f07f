#!/usr/bin/env python3
"""Every worked example with one input at a time scaled by 10^k, k = -12..12
(the requests of `ov-sweep --json`), checked against the capability's
textbook formulas evaluated with mpmath at 50 digits on the same doubles.

usage: exact_sweep.py OV_SWEEP [EXCEPTIONS]

Reads the JSON lines that `OV_SWEEP --json` writes. A refusal is not
checked (the range rule refuses what cannot be computed); every solved value
that an evaluator here covers must lie within 1e-9 of the exact value,
relative. One absolute floor: a value the body snaps to 0 passes when the
exact value is at most 1e-11 of the reference the snap is taken against
(the bodies snap at 1e-12; the floor is given per output below as `ref`).

Prints the count of checked values, of values off and of values not covered,
by capability, then every value off. With EXCEPTIONS (a file of lines
"key output reason", "#" comments), a value off whose key and output are
listed there is a known one; any other value off fails the run (exit 1), and
so does an exception that no longer matches a value off.
"""
import json
import subprocess
import sys
from collections import defaultdict

from mpmath import mp, mpf, sqrt, exp, expm1, log, log10, cos, sin, tan, atan2, pi, degrees, radians, sec, cbrt
from mpmath import erfinv, findroot, cosh, sinh, matrix, eigsy, fabs, fsum

import vessel_scaling

mp.dps = 50
F = mpf
G0 = F("9.80665")
RPM = 60 / (2 * pi)
TOL = F("1e-9")
SNAP_FLOOR = F("1e-11")
# Half the least subnormal: an exact value below it is the double 0.
UNDERFLOW = F(2) ** -1075

EVALUATORS = {}


def cap(key):
    def register(fn):
        EVALUATORS[key] = fn
        return fn
    return register


def vec(text):
    # The doubles the body reads, not the decimals.
    return [F(float(x)) for x in text.replace(",", " ").split()]


def mat(text):
    return [vec(row) for row in text.split(";")]


# Each evaluator takes the inputs (quantities as mpf of their SI doubles, the
# other inputs as their texts) and gives {output: value} or
# ({output: value}, {output: snap reference}).

# --- beams ---------------------------------------------------------------
@cap("cantilever_point_load")
def _(i):
    L, P, E, I = i["L"], i["P"], i["E"], i["I"]
    a = i.get("a", L)
    da, th = P * a ** 3 / (3 * E * I), P * a ** 2 / (2 * E * I)
    return {"R": P, "M_fixed": P * a, "deflection_at_load_mm": da * 1000, "tip_deflection_mm": (da + th * (L - a)) * 1000,
            "tip_slope_deg": degrees(th)}


@cap("cantilever_triangular_load")
def _(i):
    L, w, E, I = i["L"], i["w"], i["E"], i["I"]
    return {"R": w * L / 2, "M_fixed": w * L ** 2 / 6, "tip_deflection_mm": w * L ** 4 / (30 * E * I) * 1000,
            "tip_slope_deg": degrees(w * L ** 3 / (24 * E * I))}


@cap("cantilever_udl")
def _(i):
    L, w, E, I = i["L"], i["w"], i["E"], i["I"]
    return {"R": w * L, "M_fixed": w * L ** 2 / 2, "tip_deflection_mm": w * L ** 4 / (8 * E * I) * 1000,
            "tip_slope_deg": degrees(w * L ** 3 / (6 * E * I))}


@cap("fixed_fixed_beam_point_load")
def _(i):
    L, P, a, E, I = i["L"], i["P"], i["a"], i["E"], i["I"]
    b = L - a
    return {"RA": P * b ** 2 * (3 * a + b) / L ** 3, "RB": P * a ** 2 * (a + 3 * b) / L ** 3, "MA": P * a * b ** 2 / L ** 2,
            "MB": P * a ** 2 * b / L ** 2, "M_load": 2 * P * a ** 2 * b ** 2 / L ** 3,
            "deflection_at_load_mm": P * a ** 3 * b ** 3 / (3 * E * I * L ** 3) * 1000}


@cap("fixed_fixed_beam_udl")
def _(i):
    L, w, E, I = i["L"], i["w"], i["E"], i["I"]
    return {"RA": w * L / 2, "RB": w * L / 2, "M_end": w * L ** 2 / 12, "M_mid": w * L ** 2 / 24,
            "max_deflection_mm": w * L ** 4 / (384 * E * I) * 1000}


@cap("propped_cantilever_point_load")
def _(i):
    L, P, a, E, I = i["L"], i["P"], i["a"], i["E"], i["I"]
    b = L - a
    RB = P * a ** 2 * (3 * L - a) / (2 * L ** 3)
    return {"RA": P - RB, "RB": RB, "MA": P * a * b * (L + b) / (2 * L ** 2), "M_load": RB * b,
            "deflection_at_load_mm": P * a ** 3 * b ** 2 * (3 * L + b) / (12 * E * I * L ** 3) * 1000}


@cap("propped_cantilever_udl")
def _(i):
    L, w, E, I = i["L"], i["w"], i["E"], i["I"]
    return {"RA": 5 * w * L / 8, "RB": 3 * w * L / 8, "MA": w * L ** 2 / 8, "M_span": 9 * w * L ** 2 / 128,
            "x_M_span": 5 * L / 8, "max_deflection_mm": (39 + 55 * sqrt(33)) / 65536 * w * L ** 4 / (E * I) * 1000,
            "x_max": L * (15 - sqrt(33)) / 16}


@cap("simply_supported_beam_point_load")
def _(i):
    L, P, a, E, I = i["L"], i["P"], i["a"], i["E"], i["I"]
    b = L - a
    EI = E * I
    if a >= b:
        x = sqrt((L ** 2 - b ** 2) / 3)
        dm = P * b * (L ** 2 - b ** 2) ** F(1.5) / (9 * sqrt(3) * EI * L)
    else:
        x = L - sqrt((L ** 2 - a ** 2) / 3)
        dm = P * a * (L ** 2 - a ** 2) ** F(1.5) / (9 * sqrt(3) * EI * L)
    RA, RB = P * b / L, P * a / L
    return {"RA": RA, "RB": RB, "M_max": P * a * b / L, "V_max": max(RA, RB),
            "deflection_at_load_mm": P * a ** 2 * b ** 2 / (3 * EI * L) * 1000, "max_deflection_mm": dm * 1000,
            "x_max": x}


@cap("simply_supported_beam_point_loads")
def _(i):
    L, x, P = i["L"], vec(i["x"]), vec(i["P"])
    total = fsum(P)
    RB = fsum(p * xi for p, xi in zip(P, x)) / L
    RA = total - RB
    best = None
    for c in x:
        M = RA * c - fsum(p * (c - xi) for p, xi in zip(P, x) if xi < c)
        if best is None or M > best[0]:
            best = (M, c)
    return ({"RA": RA, "RB": RB, "M_max": best[0], "x_Mmax": best[1], "V_max": max(abs(RA), abs(RB))},
            {"RA": total, "RB": total})


@cap("simply_supported_beam_udl")
def _(i):
    L, w, E, I = i["L"], i["w"], i["E"], i["I"]
    return {"RA": w * L / 2, "RB": w * L / 2, "M_max": w * L ** 2 / 8, "V_max": w * L / 2,
            "max_deflection_mm": 5 * w * L ** 4 / (384 * E * I) * 1000, "end_slope_deg": degrees(w * L ** 3 / (24 * E * I))}


# --- columns -------------------------------------------------------------
K_ENDS = {"pinned-pinned": F(1), "fixed-free": F(2), "fixed-fixed": F("0.5"), "fixed-pinned": F("0.7")}


@cap("euler_buckling")
def _(i):
    E, I, L = i["E"], i["I"], i["L"]
    K = K_ENDS[i["ends"]]
    P = pi ** 2 * E * I / (K * L) ** 2
    return {"P_cr": P, "P_cr_kN": P / 1000, "K": K, "Le": K * L}


@cap("johnson_column")
def _(i):
    Sy, E, L, r = i["Sy"], i["E"], i["L"], i["r"]
    K = K_ENDS[i["ends"]]
    s = K * L / r
    Cc = sqrt(2 * pi ** 2 * E / Sy)
    if s < Cc:
        regime, scr = "Johnson", Sy - (Sy * K * L / (2 * pi * r)) ** 2 / E
    else:
        regime, scr = "Euler", pi ** 2 * E / s ** 2
    return {"slenderness": s, "transition_slenderness": Cc, "regime": regime, "sigma_cr_MPa": scr / 10 ** 6}


@cap("secant_column")
def _(i):
    P, e, L, A, I, c, E = (i[k] for k in ("P", "e", "L", "A", "I", "c", "E"))
    x = L / 2 * sqrt(P / (E * I))
    d = e * (sec(x) - 1)
    return {"sigma_max_MPa": P / A * (1 + e * c / (I / A) * sec(x)) / 10 ** 6, "deflection_mm": d * 1000,
            "M_max": P * (e + d), "P_over_Pcr": P / (pi ** 2 * E * I / L ** 2)}


# --- failure and fatigue ---------------------------------------------------
@cap("brittle_failure_mohr")
def _(i):
    sA, sB, Sut, Suc = i["sA"], i["sB"], i["Sut"], i["Suc"]
    s1, s3 = max(sA, sB, 0), min(sA, sB, 0)
    out = {"n_max_normal": min(Sut / s1 if s1 > 0 else mp.inf, Suc / -s3 if s3 < 0 else mp.inf),
           "n_coulomb_mohr": 1 / (s1 / Sut - s3 / Suc)}
    # Modified Mohr: the tensile cut-off holds until the compressive stress
    # outweighs the tensile one.
    hi, lo = max(sA, sB), min(sA, sB)
    if lo >= 0 or -lo <= hi:
        out["n_modified_mohr"] = Sut / hi
    elif hi <= 0:
        out["n_modified_mohr"] = Suc / -lo
    else:
        out["n_modified_mohr"] = 1 / ((Suc - Sut) * hi / (Suc * Sut) - lo / Suc)
    return out


def principal_3d(sx, sy, sz, txy, tyz, tzx):
    values, _ = eigsy(matrix([[sx, txy, tzx], [txy, sy, tyz], [tzx, tyz, sz]]))
    return sorted(values[k] for k in range(3))


def von_mises(sx, sy, sz, txy, tyz, tzx):
    return sqrt(((sx - sy) ** 2 + (sy - sz) ** 2 + (sz - sx) ** 2) / 2 + 3 * (txy ** 2 + tyz ** 2 + tzx ** 2))


@cap("yield_criteria_safety_factor")
def _(i):
    args = [i.get(k, F(0)) for k in ("sx", "sy", "sz", "txy", "tyz", "tzx")]
    vm = von_mises(*args)
    s = principal_3d(*args)
    return {"von_mises_MPa": vm / 10 ** 6, "tresca_MPa": (s[2] - s[0]) / 10 ** 6, "n_von_mises": i["Sy"] / vm,
            "n_tresca": i["Sy"] / (s[2] - s[0])}


@cap("soderberg_fatigue_safety_factor")
def _(i):
    sa, sm, Se, Sy = i["sa"], i["sm"], i["Se"], i["Sy"]
    return {"n_fatigue": 1 / (sa / Se + sm / Sy), "sigma_ar_MPa": sa / (1 - sm / Sy) / 10 ** 6}


@cap("goodman_fatigue_safety_factor")
def _(i):
    sa, sm, Se, Sut = i["sa"], i["sm"], i["Se"], i["Sut"]
    out = {"n_fatigue": 1 / (sa / Se + sm / Sut), "sigma_ar_MPa": sa / (1 - sm / Sut) / 10 ** 6}
    if "Sy" in i:
        out["n_yield"] = i["Sy"] / (sa + sm)
    return out


@cap("gerber_fatigue_safety_factor")
def _(i):
    sa, sm, Se, Sut = i["sa"], i["sm"], i["Se"], i["Sut"]
    if sm == 0:
        n = Se / sa
    else:
        n = (Sut / sm) ** 2 * (sa / Se) / 2 * (-1 + sqrt(1 + (2 * sm * Se / (Sut * sa)) ** 2))
    return {"n_fatigue": n, "sigma_ar_MPa": sa / (1 - (sm / Sut) ** 2) / 10 ** 6}


@cap("asme_elliptic_fatigue_safety_factor")
def _(i):
    sa, sm, Se, Sy = i["sa"], i["sm"], i["Se"], i["Sy"]
    return {"n_fatigue": 1 / sqrt((sa / Se) ** 2 + (sm / Sy) ** 2), "sigma_ar_MPa": sa / sqrt(1 - (sm / Sy) ** 2) / 10 ** 6}


def sn_constants(i):
    fS = i["f"] * i["Sut"]
    return fS ** 2 / i["Se"], -log10(fS / i["Se"]) / 3


@cap("sn_fatigue_strength")
def _(i):
    a, b = sn_constants(i)
    return {"Sf_MPa": a * i["N"] ** b / 10 ** 6}


@cap("sn_fatigue_life")
def _(i):
    a, b = sn_constants(i)
    N = (i["sa"] / a) ** (1 / b)
    return {"a_MPa": a / 10 ** 6, "b": b, "N": N, "log10_N": log10(N)}


MARIN_SURFACE = {"ground": (F("1.58"), F("-0.085")), "machined": (F("4.51"), F("-0.265")),
                 "cold-drawn": (F("4.51"), F("-0.265")), "hot-rolled": (F("57.7"), F("-0.718")),
                 "as-forged": (F("272"), F("-0.995"))}


@cap("marin_endurance_limit")
def _(i):
    Sut = i["Sut"] / 10 ** 6
    a, b = MARIN_SURFACE[i["surface"]]
    ka = a * Sut ** b
    load = i["load"]
    d = i.get("d")
    if load == "axial" or d is None:
        kb = F(1)
    else:
        dmm = d * 1000
        kb = (F("1.24") * dmm ** F("-0.107")) if dmm <= 51 else (F("1.51") * dmm ** F("-0.157"))
    kc = {"bending": F(1), "axial": F("0.85"), "torsion": F("0.59")}[load]
    R = i.get("R", F("0.5"))
    z = sqrt(2) * erfinv(2 * R - 1)
    ke = 1 - F("0.08") * z
    Sep = Sut / 2 if Sut <= 1400 else F(700)
    Se = ka * kb * kc * ke * Sep
    return {"ka": ka, "kb": kb, "kc": kc, "ke": ke, "Se_prime_MPa": Sep, "Se_MPa": Se, "Se": Se * 10 ** 6}


@cap("fatigue_life_mean_stress_correction")
def _(i):
    sa, sm, sf, b = i["sa"], i["sm"], i["sf"], i["b"]
    m = i["method"]
    if m == "morrow":
        sar = sa / (1 - sm / sf)
    else:
        g = F("0.5") if m == "swt" else i["gamma"]
        sar = (sa + sm) ** (1 - g) * sa ** g
    Nf = (sar / sf) ** (1 / b) / 2
    return {"sigma_ar_MPa": sar / 10 ** 6, "Nf": Nf, "log10_Nf": log10(Nf)}


def vm_amplitudes(d, Kf, Kfs, M, T):
    return sqrt((32 * Kf * M / (pi * d ** 3)) ** 2 + 3 * (16 * Kfs * T / (pi * d ** 3)) ** 2)


@cap("shaft_fatigue_safety_factor")
def _(i):
    d, Kf, Kfs = i["d"], i["Kf"], i["Kfs"]
    sa = vm_amplitudes(d, Kf, Kfs, i["Ma"], i["Ta"])
    sm = vm_amplitudes(d, Kf, Kfs, i["Mm"], i["Tm"])
    return {"n_fatigue": 1 / (sa / i["Se"] + sm / i["Sut"]), "sigma_a_vm_MPa": sa / 10 ** 6, "sigma_m_vm_MPa": sm / 10 ** 6}


@cap("shaft_diameter_de_goodman")
def _(i):
    A = sqrt(4 * (i["Kf"] * i["Ma"]) ** 2 + 3 * (i["Kfs"] * i["Ta"]) ** 2)
    B = sqrt(4 * (i["Kf"] * i["Mm"]) ** 2 + 3 * (i["Kfs"] * i["Tm"]) ** 2)
    return {"d_mm": cbrt(16 * i["n"] / pi * (A / i["Se"] + B / i["Sut"])) * 1000}


@cap("miner_damage_sn_curve")
def _(i):
    Nc = i.get("Nc", F(2 * 10 ** 6))
    D = fsum(n / (Nc * (i["Sc"] / S) ** i["m"]) for S, n in zip(vec(i["ranges"]), vec(i["counts"])))
    return {"damage": D, "repeats_to_failure": 1 / D}


@cap("eurocode_fatigue_damage")
def _(i):
    dsc = i["dsc"]
    sD = (F(2) / 5) ** (F(1) / 3) * dsc
    sL = (F(5) / 100) ** (F(1) / 5) * sD
    D = F(0)
    for S, n in zip(vec(i["ranges"]), vec(i["counts"])):
        if S >= sD:
            D += n / (2 * 10 ** 6 * (dsc / S) ** 3)
        elif S >= sL:
            D += n / (5 * 10 ** 6 * (sD / S) ** 5)
    return {"damage": D, "delta_sigma_D": sD, "delta_sigma_L": sL, "repeats_to_failure": 1 / D}


def rainflow(history):
    # Reversals, then the three-point rule; half cycles for ranges holding the start.
    pts = []
    for x in history:
        if pts and x == pts[-1]:
            continue
        if len(pts) >= 2 and (pts[-1] - pts[-2]) * (x - pts[-1]) > 0:
            pts[-1] = x
        else:
            pts.append(x)
    cycles = []
    stack = []
    for p in pts:
        stack.append(p)
        while len(stack) >= 3:
            X, Y = abs(stack[-1] - stack[-2]), abs(stack[-2] - stack[-3])
            if X < Y:
                break
            if len(stack) == 3:
                cycles.append((Y, F("0.5")))
                stack.pop(0)
            else:
                cycles.append((Y, F(1)))
                del stack[-3:-1]
    for a, b in zip(stack, stack[1:]):
        cycles.append((abs(b - a), F("0.5")))
    return cycles


@cap("rainflow_fatigue_damage")
def _(i):
    Nc = i.get("Nc", F(2 * 10 ** 6))
    cycles = rainflow(vec(i["history"]))
    D = fsum(n * S ** i["m"] / (Nc * i["Sc"] ** i["m"]) for S, n in cycles)
    return {"damage": D, "repeats_to_failure": 1 / D, "cycles": fsum(n for _, n in cycles)}


@cap("rainflow_counting")
def _(i):
    cycles = rainflow(vec(i["history"]))
    # Ranges that agree to the 12 digits shown are one range (the scaled
    # histories give differences that part in the last bit).
    counts = defaultdict(lambda: F(0))
    for S, n in cycles:
        counts[F(float(mp.nstr(S, 12)))] += n
    ranges = sorted(counts, reverse=True)
    return {"ranges": ranges, "counts": [counts[S] for S in ranges], "total_cycles": fsum(n for _, n in cycles),
            "max_range": max(S for S, _ in cycles)}


# --- machine elements ------------------------------------------------------
def spring_factors(C):
    return (4 * C - 1) / (4 * C - 4) + F("0.615") / C, (4 * C + 2) / (4 * C - 3), 1 + F("0.5") / C


@cap("wahl_factor")
def _(i):
    C = i["D"] / i["d"]
    KW, KB, KS = spring_factors(C)
    out = {"index": C, "K_wahl": KW, "K_bergstrasser": KB, "K_s": KS}
    if "F" in i:
        out["tau_MPa"] = KW * 8 * i["F"] * i["D"] / (pi * i["d"] ** 3) / 10 ** 6
    return out


@cap("helical_compression_spring")
def _(i):
    d, D, Na, G, Fo = i["d"], i["D"], i["Na"], i["G"], i["F"]
    C = D / d
    k = G * d ** 4 / (8 * D ** 3 * Na)
    tau = 8 * Fo * D / (pi * d ** 3)
    return {"index": C, "k": k, "deflection_mm": Fo / k * 1000, "tau_torsion_MPa": tau / 10 ** 6,
            "tau_Ks_MPa": (1 + F("0.5") / C) * tau / 10 ** 6}


@cap("lewis_gear_bending_stress")
def _(i):
    s = i.get("Kv", F(1)) * i["Wt"] / (i["F"] * i["m"] * i["Y"])
    return {"sigma": s, "sigma_MPa": s / 10 ** 6}


@cap("spur_gear_contact_ratio")
def _(i):
    N1, N2, m, phi = F(int(i["N1"])), F(int(i["N2"])), i["m"], i["phi"]
    r1, r2 = N1 * m / 2, N2 * m / 2
    C = r1 + r2
    Z = sqrt((r1 + m) ** 2 - (r1 * cos(phi)) ** 2) + sqrt((r2 + m) ** 2 - (r2 * cos(phi)) ** 2) - C * sin(phi)
    pb = pi * m * cos(phi)
    return {"d1_mm": 2 * r1 * 1000, "d2_mm": 2 * r2 * 1000, "C_mm": C * 1000, "Z_mm": Z * 1000, "pb_mm": pb * 1000,
            "contact_ratio": Z / pb}


@cap("planetary_gear_train")
def _(i):
    Ns, Nr = F(int(i["Ns"])), F(int(i["Nr"]))
    ws, wr = i["ws"], i["wr"]
    wc = (Ns * ws + Nr * wr) / (Ns + Nr)
    Np = (Nr - Ns) / 2
    wp = wc - (ws - wc) * Ns / Np
    ref = max(abs(ws), abs(wr), abs(wc)) * RPM
    return ({"Np": Np, "ws_rpm": ws * RPM, "wr_rpm": wr * RPM, "wc_rpm": wc * RPM, "wp_rpm": wp * RPM},
            {k: ref for k in ("ws_rpm", "wr_rpm", "wc_rpm", "wp_rpm")})


@cap("power_screw_torque")
def _(i):
    Fo, dm, l, f = i["F"], i["dm"], i["l"], i["f"]
    sa = sec(i.get("alpha", F(0)))
    collar = Fo * i.get("fc", F(0)) * i.get("dc", F(0)) / 2
    TR = Fo * dm / 2 * (l + pi * f * dm * sa) / (pi * dm - f * l * sa) + collar
    TL = Fo * dm / 2 * (pi * f * dm * sa - l) / (pi * dm + f * l * sa) + collar
    return {"T_raise": TR, "T_lower": TL, "efficiency": Fo * l / (2 * pi * TR),
            "self_locking": "yes" if pi * f * dm * sa >= l else "no"}


@cap("slider_crank_kinematics")
def _(i):
    r, l, th, w = i["r"], i["l"], i["theta"], i["omega"]
    s, c = sin(th), cos(th)
    R = sqrt(l ** 2 - r ** 2 * s ** 2)
    d1 = -r * s - r ** 2 * s * c / R
    d2 = -r * c - r ** 2 * (c ** 2 - s ** 2) / R - r ** 4 * s ** 2 * c ** 2 / R ** 3
    return {"x": r * c + R, "v": d1 * w, "a": d2 * w ** 2, "rod_angle_deg": degrees(atan2(r * s, R))}


@cap("bearing_life_reliability")
def _(i):
    a = F(3) if i["kind"] == "ball" else F(10) / 3
    LR = i.get("LR", F(10 ** 6))
    x0, theta, b = i.get("x0", F("0.02")), i.get("theta", F("4.459")), i.get("b", F("1.483"))
    L10 = LR * (i["C"] / i["F"]) ** a
    x = x0 + (theta - x0) * log(1 / i["R"]) ** (1 / b)
    per_hour = i["n"] * 3600 / (2 * pi)
    return {"L10_rev": L10, "L10_hours": L10 / per_hour, "life_multiple": x, "L_rev": L10 * x, "L_hours": L10 * x / per_hour}


@cap("bearing_catalog_rating")
def _(i):
    a = F(3) if i["kind"] == "ball" else F(10) / 3
    LR = i.get("LR", F(10 ** 6))
    x0, theta, b = i.get("x0", F("0.02")), i.get("theta", F("4.459")), i.get("b", F("1.483"))
    xD = i["LD"] * i["n"] / (2 * pi) / LR
    x = x0 + (theta - x0) * log(1 / i["R"]) ** (1 / b)
    C10 = i.get("af", F(1)) * i["FD"] * (xD / x) ** (1 / a)
    return {"C10": C10, "C10_kN": C10 / 1000, "design_life_multiple": xD}


@cap("disc_clutch_torque")
def _(i):
    Fo, f, D, d = i["F"], i["f"], i["D"], i["d"]
    pairs = int(i.get("pairs", 1))
    if i["model"] == "uniform wear":
        T, p = Fo * f * (D + d) / 4, 2 * Fo / (pi * d * (D - d))
    else:
        T, p = Fo * f * (D ** 3 - d ** 3) / (3 * (D ** 2 - d ** 2)), 4 * Fo / (pi * (D ** 2 - d ** 2))
    return {"T": T * pairs, "p_max_MPa": p / 10 ** 6}


def friction_exponent(i):
    e = i["mu"] * i["theta"]
    return e / sin(i["beta"] / 2) if "beta" in i else e


@cap("belt_friction_capstan")
def _(i):
    e = friction_exponent(i)
    return {"T1": i["T2"] * exp(e), "ratio": exp(e), "friction_force": i["T2"] * expm1(e)}


@cap("belt_drive_power")
def _(i):
    T1, m, v = i["T1"], i["m"], i["v"]
    Tc = m * v ** 2
    T2 = Tc + (T1 - Tc) * exp(-friction_exponent(i))
    P = (T1 - Tc) * -expm1(-friction_exponent(i)) * v
    return {"Tc": Tc, "T2": T2, "P": P, "P_kW": P / 1000}


@cap("eccentric_bolt_group")
def _(i):
    bolts = mat(i["bolts"])
    n = len(bolts)
    P, e = i["P"], i["e"]
    xc = fsum(b[0] for b in bolts) / n
    yc = fsum(b[1] for b in bolts) / n
    J = fsum((b[0] - xc) ** 2 + (b[1] - yc) ** 2 for b in bolts)
    M = P * e
    forces = []
    for b in bolts:
        dx, dy = (b[0] - xc) / 1000, (b[1] - yc) / 1000
        t = M / (J / 10 ** 6)
        forces.append(sqrt((-t * dy) ** 2 + (-P / n + t * dx) ** 2))
    return {"direct_kN": P / n / 1000, "max_bolt_force_kN": max(forces) / 1000, "polar_sum_mm2": J}


def wrap_degrees(x):
    x = degrees(x) + 180
    return x - 360 * mp.floor(x / 360) - 180


@cap("four_bar_linkage_position")
def _(i):
    # Freudenstein's equation by the half-angle substitution.
    a, b, c, d, th = i["a"], i["b"], i["c"], i["d"], i["theta2"]
    K1, K2, K3 = d / a, d / c, (a ** 2 - b ** 2 + c ** 2 + d ** 2) / (2 * a * c)
    K4, K5 = d / b, (c ** 2 - d ** 2 - a ** 2 - b ** 2) / (2 * a * b)
    cs, sn = cos(th), sin(th)
    A, B, C = cs - K1 - K2 * cs + K3, -2 * sn, K1 - (K2 + 1) * cs + K3
    D, E, Fc = cs - K1 + K4 * cs + K5, -2 * sn, K1 + (K4 - 1) * cs + K5
    sigma = -1 if i["branch"] == "open" else 1
    th4 = 2 * atan2(-B + sigma * sqrt(B ** 2 - 4 * A * C), 2 * A)
    th3 = 2 * atan2(-E + sigma * sqrt(E ** 2 - 4 * D * Fc), 2 * D)
    mu = fabs(wrap_degrees(th4 - th3))
    return {"theta3_deg": wrap_degrees(th3), "theta4_deg": wrap_degrees(th4),
            "transmission_angle_deg": 180 - mu if mu > 90 else mu}


@cap("bolt_preload_torque")
def _(i):
    K, d = i["K"], i["d"]
    if "F" in i:
        Fo = i["F"]
        return {"T": K * Fo * d, "F": Fo, "F_kN": Fo / 1000}
    Fo = i["T"] / (K * d)
    return {"T": i["T"], "F": Fo, "F_kN": Fo / 1000}


# --- sections ------------------------------------------------------------
def rects_props(rects):
    # rects: (b, h, xc, yc)
    A = fsum(b * h for b, h, _, _ in rects)
    xb = fsum(b * h * x for b, h, x, _ in rects) / A
    yb = fsum(b * h * y for b, h, _, y in rects) / A
    Ix = fsum(b * h ** 3 / 12 + b * h * (y - yb) ** 2 for b, h, _, y in rects)
    Iy = fsum(h * b ** 3 / 12 + b * h * (x - xb) ** 2 for b, h, x, _ in rects)
    Ixy = fsum(b * h * (x - xb) * (y - yb) for b, h, x, y in rects)
    return A, xb, yb, Ix, Iy, Ixy


def principal(Ix, Iy, Ixy):
    c, R = (Ix + Iy) / 2, sqrt(((Ix - Iy) / 2) ** 2 + Ixy ** 2)
    return c + R, c - R


@cap("angle_section_properties")
def _(i):
    b, h, t = i["b"], i["h"], i["t"]
    A, xb, yb, Ix, Iy, Ixy = rects_props([(b, t, b / 2, t / 2), (t, h - t, t / 2, t + (h - t) / 2)])
    I1, I2 = principal(Ix, Iy, Ixy)
    ref = max(Ix, Iy)
    return ({"A": A, "x_bar": xb, "y_bar": yb, "Ix": Ix, "Iy": Iy, "Ixy": Ixy, "I1": I1, "I2": I2, "r_min": sqrt(I2 / A)},
            {"Ixy": ref})


@cap("channel_section_properties")
def _(i):
    b, h, tf, tw = i["b"], i["h"], i["tf"], i["tw"]
    A, xb, yb, Ix, Iy, _ = rects_props([(b, tf, b / 2, tf / 2), (b, tf, b / 2, h - tf / 2),
                                        (tw, h - 2 * tf, tw / 2, h / 2)])
    return {"A": A, "x_bar": xb, "Ix": Ix, "Iy": Iy, "Zx": Ix / (h / 2), "Zy_min": Iy / max(xb, b - xb),
            "rx": sqrt(Ix / A), "ry": sqrt(Iy / A)}


@cap("circular_section_properties")
def _(i):
    d = i["d"]
    return {"A": pi * d ** 2 / 4, "I": pi * d ** 4 / 64, "J": pi * d ** 4 / 32, "Z": pi * d ** 3 / 32, "Zp": d ** 3 / 6,
            "r": d / 4}


@cap("hollow_circular_section_properties")
def _(i):
    D, d = i["D"], i["d"]
    I = pi * (D ** 4 - d ** 4) / 64
    return {"A": pi * (D ** 2 - d ** 2) / 4, "I": I, "J": 2 * I, "Z": 2 * I / D, "Zp": (D ** 3 - d ** 3) / 6,
            "r": sqrt(D ** 2 + d ** 2) / 4}


@cap("hollow_rectangular_section_properties")
def _(i):
    B, H, t = i["B"], i["H"], i["t"]
    b, h = B - 2 * t, H - 2 * t
    A = B * H - b * h
    Ix, Iy = (B * H ** 3 - b * h ** 3) / 12, (H * B ** 3 - h * b ** 3) / 12
    return {"A": A, "Ix": Ix, "Iy": Iy, "Zx": Ix / (H / 2), "Zy": Iy / (B / 2), "rx": sqrt(Ix / A), "ry": sqrt(Iy / A),
            "Zpx": (B * H ** 2 - b * h ** 2) / 4}


@cap("i_section_properties")
def _(i):
    b, h, tf, tw = i["b"], i["h"], i["tf"], i["tw"]
    A, _, _, Ix, Iy, _ = rects_props([(b, tf, 0, tf / 2), (b, tf, 0, h - tf / 2), (tw, h - 2 * tf, 0, h / 2)])
    Zpx = b * tf * (h - tf) + tw * (h - 2 * tf) ** 2 / 4
    return {"A": A, "Ix": Ix, "Iy": Iy, "Zx": Ix / (h / 2), "Zy": Iy / (b / 2), "rx": sqrt(Ix / A), "ry": sqrt(Iy / A),
            "Zpx": Zpx, "Zpy": tf * b ** 2 / 2 + (h - 2 * tf) * tw ** 2 / 4, "shape_factor_x": Zpx / (Ix / (h / 2))}


@cap("rectangular_section_properties")
def _(i):
    b, h = i["b"], i["h"]
    A, Ix, Iy = b * h, b * h ** 3 / 12, h * b ** 3 / 12
    return {"A": A, "Ix": Ix, "Iy": Iy, "Zx": b * h ** 2 / 6, "Zy": h * b ** 2 / 6, "rx": sqrt(Ix / A), "ry": sqrt(Iy / A),
            "J_polar": Ix + Iy}


@cap("t_section_properties")
def _(i):
    bf, tf, h, tw = i["bf"], i["tf"], i["h"], i["tw"]
    A, _, yb, Ix, Iy, _ = rects_props([(tw, h - tf, 0, (h - tf) / 2), (bf, tf, 0, h - tf / 2)])
    return {"A": A, "y_bar": yb, "Ix": Ix, "Iy": Iy, "Z_top": Ix / (h - yb), "Z_bottom": Ix / yb, "rx": sqrt(Ix / A),
            "ry": sqrt(Iy / A)}


# --- statics -------------------------------------------------------------
@cap("two_cable_equilibrium")
def _(i):
    W, a, b = i["W"], i["alpha"], i["beta"]
    return {"T1": W * cos(b) / sin(a + b), "T2": W * cos(a) / sin(a + b)}


@cap("resultant_of_concurrent_forces")
def _(i):
    # The angles in degrees, whole turns exact.
    Fs, th = vec(i["F"]), [t / 180 for t in vec(i["theta"])]
    Rx, Ry = fsum(f * mp.cospi(t) for f, t in zip(Fs, th)), fsum(f * mp.sinpi(t) for f, t in zip(Fs, th))
    total = fsum(abs(f) for f in Fs)
    # The components are snapped at 1e-12 of the total force (the body's
    # round-off cleaning); the direction is that of the snapped components.
    Rx, Ry = (F(0) if fabs(v) <= F("1e-12") * total else v for v in (Rx, Ry))
    return ({"R": sqrt(Rx ** 2 + Ry ** 2), "Rx": Rx, "Ry": Ry, "direction_deg": degrees(atan2(Ry, Rx))},
            {"Rx": total, "Ry": total, "R": total})


@cap("moment_of_a_force")
def _(i):
    dx, dy = i["x"] - i.get("x0", F(0)), i["y"] - i.get("y0", F(0))
    M = dx * i["Fy"] - dy * i["Fx"]
    Fm = sqrt(i["Fx"] ** 2 + i["Fy"] ** 2)
    return ({"M": M, "d": abs(M) / Fm}, {"M": Fm * sqrt(dx ** 2 + dy ** 2), "d": sqrt(dx ** 2 + dy ** 2)})


# --- stress --------------------------------------------------------------
@cap("combined_axial_and_bending_stress")
def _(i):
    b, h, N, Mx, My = i["b"], i["h"], i["N"], i["Mx"], i["My"]
    A, Ix, Iy = b * h, b * h ** 3 / 12, h * b ** 3 / 12
    s = [N / A + Mx * y / Ix + My * x / Iy for x, y in ((b / 2, h / 2), (-b / 2, h / 2), (-b / 2, -h / 2), (b / 2, -h / 2))]
    return {"sigma_corners_MPa": [x / 10 ** 6 for x in s], "sigma_max_MPa": max(s) / 10 ** 6,
            "sigma_min_MPa": min(s) / 10 ** 6, "sigma_axial_MPa": N / A / 10 ** 6}


@cap("plane_stress_transformation")
def _(i):
    sx, sy, txy, th = i["sx"], i["sy"], i["txy"], i["theta"]
    c, s = cos(2 * th), sin(2 * th)
    m, d = (sx + sy) / 2, (sx - sy) / 2
    scale = max(abs(sx), abs(sy), abs(txy))
    return ({"sx_t_MPa": (m + d * c + txy * s) / 10 ** 6, "sy_t_MPa": (m - d * c - txy * s) / 10 ** 6,
             "txy_t_MPa": (-d * s + txy * c) / 10 ** 6}, {k: scale / 10 ** 6 for k in ("sx_t_MPa", "sy_t_MPa", "txy_t_MPa")})


@cap("principal_stresses_2d")
def _(i):
    sx, sy, txy = i["sx"], i["sy"], i["txy"]
    c, R = (sx + sy) / 2, sqrt(((sx - sy) / 2) ** 2 + txy ** 2)
    s1, s2 = c + R, c - R
    scale = max(abs(sx), abs(sy), abs(txy)) / 10 ** 6
    return ({"s1_MPa": s1 / 10 ** 6, "s2_MPa": s2 / 10 ** 6, "tau_max_inplane_MPa": R / 10 ** 6,
             "tau_abs_max_MPa": max(s1 - s2, abs(s1), abs(s2)) / 2 / 10 ** 6,
             "theta_p_deg": degrees(atan2(2 * txy, sx - sy)) / 2,
             "von_mises_MPa": sqrt(s1 ** 2 - s1 * s2 + s2 ** 2) / 10 ** 6},
            {"s1_MPa": scale, "s2_MPa": scale, "tau_max_inplane_MPa": scale, "von_mises_MPa": scale})


@cap("principal_stresses_3d")
def _(i):
    args = [i[k] for k in ("sx", "sy", "sz", "txy", "tyz", "tzx")]
    s3, s2, s1 = principal_3d(*args)
    vm = von_mises(*args)
    scale = max(abs(a) for a in args) / 10 ** 6
    out = {"s1_MPa": s1, "s2_MPa": s2, "s3_MPa": s3, "tau_max_MPa": (s1 - s3) / 2, "von_mises_MPa": vm,
           "hydrostatic_MPa": (args[0] + args[1] + args[2]) / 3, "tau_oct_MPa": sqrt(2) / 3 * vm}
    return {k: v / 10 ** 6 for k, v in out.items()}, {k: scale for k in out}


@cap("strain_rosette")
def _(i):
    ea, eb, ec, E, nu = i["ea"], i["eb"], i["ec"], i["E"], i["nu"]
    if i["layout"] == "rectangular":
        ex, ey, g = ea, ec, 2 * eb - ea - ec
    else:
        ex, ey, g = ea, (2 * eb + 2 * ec - ea) / 3, 2 * (eb - ec) / sqrt(3)
    C, R = (ex + ey) / 2, sqrt(((ex - ey) / 2) ** 2 + (g / 2) ** 2)
    e1, e2 = C + R, C - R
    K = E / (1 - nu ** 2) / 10 ** 12
    S = max(abs(ea), abs(eb), abs(ec))
    return ({"ex": ex, "ey": ey, "gxy": g, "e1": e1, "e2": e2, "theta_p_deg": degrees(atan2(g, ex - ey)) / 2,
             "s1_MPa": K * (e1 + nu * e2),
             "s2_MPa": K * (e2 + nu * e1)},
            {"ex": S, "ey": S, "gxy": S, "e1": S, "e2": S, "s1_MPa": S * K, "s2_MPa": S * K})


@cap("axial_bar_segments")
def _(i):
    Ls, As, Ps, E = vec(i["lengths"]), vec(i["areas"]), vec(i["loads"]), i["E"]
    N = [fsum(Ps[j:]) for j in range(len(Ps))]
    stress = [n * 1000 / a for n, a in zip(N, As)]
    el = fsum(n * 1000 * l / (a * E / 10 ** 6) for n, l, a in zip(N, Ls, As))
    return {"elongation_mm": el, "N_kN": N, "stress_MPa": stress, "max_abs_stress_MPa": max(abs(s) for s in stress)}


@cap("bar_fixed_at_both_ends")
def _(i):
    P = i["P"]
    k1, k2 = i["A1"] * i["E1"] / i["L1"], i["A2"] * i["E2"] / i["L2"]
    RA, RB = P * k1 / (k1 + k2), P * k2 / (k1 + k2)
    return {"RA": RA, "RB": RB, "stress1_MPa": RA / i["A1"] / 10 ** 6, "stress2_MPa": -RB / i["A2"] / 10 ** 6,
            "displacement_mm": RA / k1 * 1000}


@cap("generalized_hookes_law")
def _(i):
    sx, sy, sz, txy, tyz, tzx, E, nu = (i[k] for k in ("sx", "sy", "sz", "txy", "tyz", "tzx", "E", "nu"))
    G = E / (2 * (1 + nu))
    ex, ey, ez = (sx - nu * (sy + sz)) / E, (sy - nu * (sz + sx)) / E, (sz - nu * (sx + sy)) / E
    ref = max(abs(sx), abs(sy), abs(sz), abs(txy), abs(tyz), abs(tzx)) / E * 10 ** 6
    out = {"ex": ex, "ey": ey, "ez": ez, "gxy": txy / G, "gyz": tyz / G, "gzx": tzx / G, "volumetric": ex + ey + ez}
    return {k: v * 10 ** 6 for k, v in out.items()}, {k: ref for k in out}


# --- torsion -------------------------------------------------------------
@cap("solid_shaft_torsion")
def _(i):
    T, d, L, G = i["T"], i["d"], i["L"], i["G"]
    J = pi * d ** 4 / 32
    return {"tau_max_MPa": 16 * T / (pi * d ** 3) / 10 ** 6, "tau_inner_MPa": F(0), "twist_rad": T * L / (G * J),
            "twist_deg": degrees(T * L / (G * J)), "J": J}


@cap("hollow_shaft_torsion")
def _(i):
    T, D, d, L, G = i["T"], i["D"], i["d"], i["L"], i["G"]
    J = pi * (D ** 4 - d ** 4) / 32
    tau = T * (D / 2) / J
    return {"tau_max_MPa": tau / 10 ** 6, "tau_inner_MPa": tau * d / D / 10 ** 6, "twist_rad": T * L / (G * J),
            "twist_deg": degrees(T * L / (G * J)), "J": J}


@cap("shaft_power_transmission")
def _(i):
    T = i["P"] / i["n"]
    return {"T": T, "d_min_mm": cbrt(16 * T / (pi * i["tau_allow"])) * 1000, "frequency_Hz": i["n"] / (2 * pi)}


@cap("stepped_shaft_twist")
def _(i):
    T, G = i["T"], i["G"]
    Ls = [l / 1000 for l in vec(i["lengths"])]
    ds = [d / 1000 for d in vec(i["diameters"])]
    phi = fsum(T * l / (G * pi * d ** 4 / 32) for l, d in zip(Ls, ds))
    return {"twist_rad": phi, "twist_deg": degrees(phi), "tau_max_MPa": max(16 * T / (pi * d ** 3) for d in ds) / 10 ** 6}


@cap("statically_indeterminate_shaft")
def _(i):
    T0, a, b, d1, d2, G = (i[k] for k in ("T0", "a", "b", "d1", "d2", "G"))
    J1, J2 = pi * d1 ** 4 / 32, pi * d2 ** 4 / 32
    TA = T0 * b * J1 / (a * J2 + b * J1)
    TB = T0 * a * J2 / (a * J2 + b * J1)
    return {"TA": TA, "TB": TB, "tau1_MPa": 16 * TA / (pi * d1 ** 3) / 10 ** 6, "tau2_MPa": 16 * TB / (pi * d2 ** 3) / 10 ** 6,
            "twist_at_load_deg": degrees(TA * a / (G * J1))}


# --- vessels -------------------------------------------------------------
# The thin-walled vessel's formulas are those of the vessel scaling oracle,
# which hold for any exact number type.
cap("thin_walled_pressure_vessel")(vessel_scaling.thin)


@cap("thick_walled_cylinder")
def _(i):
    p_i, po, a, b = i["pi"], i["po"], i["a"], i["b"]
    r = i.get("r", a)
    A = (p_i * a ** 2 - po * b ** 2) / (b ** 2 - a ** 2)
    B = (p_i - po) * a ** 2 * b ** 2 / (b ** 2 - a ** 2)
    M = 10 ** 6
    out = {"sr_MPa": (A - B / r ** 2) / M, "st_MPa": (A + B / r ** 2) / M, "st_inner_MPa": (A + B / a ** 2) / M,
           "st_outer_MPa": (A + B / b ** 2) / M, "tau_max_inner_MPa": (B / a ** 2) / M, "sz_closed_MPa": A / M}
    return out, {k: max(p_i, po) / M for k in out}


@cap("shrink_fit_pressure")
def _(i):
    delta, R, ro, E = i["delta"], i["R"], i["ro"], i["E"]
    ri = i.get("ri", F(0))
    p = E * delta / (2 * R ** 3) * (ro ** 2 - R ** 2) * (R ** 2 - ri ** 2) / (ro ** 2 - ri ** 2)
    return {"p_MPa": p / 10 ** 6, "hub_hoop_MPa": p * (ro ** 2 + R ** 2) / (ro ** 2 - R ** 2) / 10 ** 6,
            "shaft_hoop_MPa": -p * (R ** 2 + ri ** 2) / (R ** 2 - ri ** 2) / 10 ** 6}


@cap("rotating_disk_stresses")
def _(i):
    rho, w, nu, ro = i["rho"], i["omega"], i["nu"], i["ro"]
    ri = i.get("ri", F(0))
    q = rho * w ** 2
    M = 10 ** 6
    if ri == 0:
        s = (3 + nu) / 8 * q * ro ** 2
        return {"hoop_max_MPa": s / M, "radial_max_MPa": s / M, "r_radial_max": F(0),
                "hoop_rim_MPa": (1 - nu) / 4 * q * ro ** 2 / M}
    return {"hoop_max_MPa": (3 + nu) / 4 * q * (ro ** 2 + (1 - nu) / (3 + nu) * ri ** 2) / M,
            "radial_max_MPa": (3 + nu) / 8 * q * (ro - ri) ** 2 / M, "r_radial_max": sqrt(ri * ro),
            "hoop_rim_MPa": (3 + nu) / 4 * q * (ri ** 2 + (1 - nu) / (3 + nu) * ro ** 2) / M}


# --- vibrations ----------------------------------------------------------
@cap("sdof_natural_frequency")
def _(i):
    m, k = i["m"], i["k"]
    wn = sqrt(k / m)
    return {"omega_n": wn, "f_n": wn / (2 * pi), "period": 2 * pi / wn, "static_deflection_mm": m * G0 / k * 1000}


@cap("damped_sdof_parameters")
def _(i):
    m, c, k = i["m"], i["c"], i["k"]
    wn = sqrt(k / m)
    z = c / (2 * sqrt(k * m))
    out = {"omega_n": wn, "zeta": z, "c_critical": 2 * sqrt(k * m)}
    if z < 1:
        wd = wn * sqrt(1 - z ** 2)
        out.update({"omega_d": wd, "f_d": wd / (2 * pi), "log_decrement": 2 * pi * z / sqrt(1 - z ** 2)})
    return out


@cap("sdof_free_response")
def _(i):
    m, c, k, x0, v0, t = (i[s] for s in ("m", "c", "k", "x0", "v0", "t"))
    wn = sqrt(k / m)
    z = c / (2 * sqrt(k * m))
    if z < 1:
        wd = wn * sqrt(1 - z ** 2)
        B = (v0 + z * wn * x0) / wd
        e = exp(-z * wn * t)
        x = e * (x0 * cos(wd * t) + B * sin(wd * t))
        v = -z * wn * x + e * (-x0 * wd * sin(wd * t) + B * wd * cos(wd * t))
    elif z == 1:
        e = exp(-wn * t)
        B = v0 + wn * x0
        x = (x0 + B * t) * e
        v = (B - wn * (x0 + B * t)) * e
    else:
        s = wn * sqrt(z ** 2 - 1)
        r1, r2 = -z * wn + s, -z * wn - s
        A1, A2 = (v0 - r2 * x0) / (r1 - r2), (r1 * x0 - v0) / (r1 - r2)
        x = A1 * exp(r1 * t) + A2 * exp(r2 * t)
        v = A1 * r1 * exp(r1 * t) + A2 * r2 * exp(r2 * t)
    return {"x": x, "x_mm": x * 1000, "v": v}


@cap("forced_vibration_amplitude")
def _(i):
    m, c, k, F0, w = (i[s] for s in ("m", "c", "k", "F0", "omega"))
    re, im = k - m * w ** 2, c * w
    X = F0 / sqrt(re ** 2 + im ** 2)
    return {"X": X, "X_mm": X * 1000, "phase_deg": degrees(atan2(im, re)), "magnification": k * X / F0,
            "r": w / sqrt(k / m)}


@cap("rotating_unbalance_response")
def _(i):
    M, mu, e, k, c, w = (i[s] for s in ("M", "mu", "e", "k", "c", "omega"))
    X = mu * e * w ** 2 / sqrt((k - M * w ** 2) ** 2 + (c * w) ** 2)
    return {"X": X, "X_mm": X * 1000, "F_transmitted": X * sqrt(k ** 2 + (c * w) ** 2), "F_unbalance": mu * e * w ** 2}


@cap("vibration_transmissibility")
def _(i):
    z, r = i["zeta"], i["r"]
    TR = sqrt((1 + (2 * z * r) ** 2) / ((1 - r ** 2) ** 2 + (2 * z * r) ** 2))
    return {"TR": TR, "isolation_percent": (1 - TR) * 100 if TR < 1 else F(0)}


@cap("vibration_isolator_design")
def _(i):
    m, w, TR = i["m"], i["omega"], i["TR"]
    r = sqrt(1 + 1 / TR)
    k = m * (w / r) ** 2
    return {"k": k, "f_n": w / r / (2 * pi), "r": r, "static_deflection_mm": m * G0 / k * 1000}


@cap("two_rotor_torsional_vibration")
def _(i):
    J1, J2, kt = i["J1"], i["J2"], i["kt"]
    w = sqrt(kt * (J1 + J2) / (J1 * J2))
    out = {"omega": w, "f": w / (2 * pi), "amplitude_ratio": -J1 / J2}
    if "L" in i:
        out["node_from_rotor1"] = i["L"] * J2 / (J1 + J2)
    return out


@cap("shaft_critical_speed_single_disk")
def _(i):
    m, E, I, L, a = i["m"], i["E"], i["I"], i["L"], i["a"]
    b = L - a
    k = 3 * E * I * L / (a ** 2 * b ** 2)
    w = sqrt(k / m)
    return {"k": k, "omega_cr": w, "N_cr_rpm": w * RPM, "static_deflection_mm": m * G0 / k * 1000}


def influence(x, s, L, EI):
    # Deflection at x from a unit load at s on a simply supported span.
    a, b = (x, s) if x <= s else (s, x)
    return a * (L - b) * (L ** 2 - a ** 2 - (L - b) ** 2) / (6 * EI * L)


@cap("dunkerley_critical_speed")
def _(i):
    ms, xs, L, EI = vec(i["masses"]), vec(i["positions"]), i["L"], i["E"] * i["I"]
    w = 1 / sqrt(fsum(m * influence(x, x, L, EI) for m, x in zip(ms, xs)))
    return {"omega_cr": w, "N_cr_rpm": w * RPM}


@cap("rayleigh_critical_speed")
def _(i):
    ms, xs, L, EI = vec(i["masses"]), vec(i["positions"]), i["L"], i["E"] * i["I"]
    y = [fsum(influence(x, s, L, EI) * m * G0 for s, m in zip(xs, ms)) for x in xs]
    w = sqrt(G0 * fsum(m * yi for m, yi in zip(ms, y)) / fsum(m * yi ** 2 for m, yi in zip(ms, y)))
    return {"omega_cr": w, "N_cr_rpm": w * RPM, "deflections_mm": [yi * 1000 for yi in y]}


@cap("shaft_whirling_speeds")
def _(i):
    ms, xs, L, EI = vec(i["masses"]), vec(i["positions"]), i["L"], i["E"] * i["I"]
    n = len(ms)
    A = matrix(n, n)
    for p in range(n):
        for q in range(n):
            A[p, q] = sqrt(ms[p]) * influence(xs[p], xs[q], L, EI) * sqrt(ms[q])
    values, _ = eigsy(A)
    w = sorted(1 / sqrt(values[k]) for k in range(n))
    return {"omega": w, "N_rpm": [x * RPM for x in w]}


@cap("mdof_spring_mass_chain")
def _(i):
    ms, ks = vec(i["masses"]), vec(i["springs"])
    n = len(ms)
    K = matrix(n, n)
    ends = i["ends"]
    # fixed-free: spring j joins mass j-1 (the wall for j = 0) and mass j.
    springs = [(j - 1, j, k) for j, k in enumerate(ks[:n])]
    if ends == "fixed-fixed":
        springs.append((n - 1, n, ks[n]))
    for a, b, k in springs:
        for p in (a, b):
            if 0 <= p < n:
                K[p, p] += k
        if a >= 0 and b < n:
            K[a, b] -= k
            K[b, a] -= k
    for p in range(n):
        for q in range(n):
            K[p, q] /= sqrt(ms[p] * ms[q])
    values, _ = eigsy(K)
    w = sorted(sqrt(values[k]) for k in range(n))
    return {"omega": w, "f_Hz": [x / (2 * pi) for x in w]}


@cap("beam_natural_frequency")
def _(i):
    E, I, rho, A, L = i["E"], i["I"], i["rho"], i["A"], i["L"]
    n = int(i.get("n", 1))
    ends = i["ends"]
    if ends == "simply-supported":
        bL = n * pi
    elif ends == "cantilever":
        bL = findroot(lambda x: cos(x) * cosh(x) + 1, (2 * n - 1) * pi / 2 + (F("0.3") if n == 1 else 0))
    elif ends in ("fixed-fixed", "free-free"):
        bL = findroot(lambda x: cos(x) * cosh(x) - 1, (2 * n + 1) * pi / 2)
    else:
        bL = findroot(lambda x: tan(x) - mp.tanh(x), (4 * n + 1) * pi / 4)
    w = bL ** 2 * sqrt(E * I / (rho * A * L ** 4))
    return {"beta_L": bL, "omega": w, "f": w / (2 * pi)}


# --- structures ----------------------------------------------------------
@cap("continuous_beam_three_moment")
def _(i):
    Ls, ws = vec(i["spans"]), vec(i["w"])
    n = len(Ls)
    # Unknown moments at the inner supports 1..n-1; the end supports free.
    m = n - 1
    if m == 0:
        M = [F(0), F(0)]
    else:
        A = matrix(m, m)
        rhs = matrix(m, 1)
        for r in range(m):
            A[r, r] = 2 * (Ls[r] + Ls[r + 1])
            if r > 0:
                A[r, r - 1] = Ls[r]
            if r < m - 1:
                A[r, r + 1] = Ls[r + 1]
            rhs[r] = -(ws[r] * Ls[r] ** 3 + ws[r + 1] * Ls[r + 1] ** 3) / 4
        sol = mp.lu_solve(A, rhs)
        M = [F(0)] + [sol[r] for r in range(m)] + [F(0)]
    R = [F(0)] * (n + 1)
    for s in range(n):
        left = ws[s] * Ls[s] / 2 + (M[s + 1] - M[s]) / Ls[s]
        R[s] += left
        R[s + 1] += ws[s] * Ls[s] - left
    return {"support_moments_kNm": M, "reactions_kN": R}


# --- the check -----------------------------------------------------------
def inputs_of(line):
    si = {name: F(value) for name, value in line.get("si", [])}
    out = {}
    for name, text in line["inputs"].items():
        out[name] = si[name] if name in si else text
    return out


def number_of(value):
    if isinstance(value, bool) or value is None:
        return None
    if isinstance(value, (int, float)):
        return F(value)
    return None


def off_values(line, evaluator):
    """The (output, got, exact) of each covered value more than 1e-9 off."""
    result = evaluator(inputs_of(line))
    exact, refs = result if isinstance(result, tuple) else (result, {})
    got = {entry[0]: entry[1] for entry in line.get("values", [])}
    checked, off = 0, []
    for name, want in exact.items():
        if name not in got:
            continue
        have = got[name]
        if isinstance(want, str):
            checked += 1
            if have != want:
                off.append((name, have, want))
            continue
        haves = have if isinstance(have, list) else [have]
        wants = want if isinstance(want, list) else [want]
        if len(haves) != len(wants):
            off.append((name, have, "length %d" % len(wants)))
            continue
        for h, w in zip(haves, wants):
            checked += 1
            h = number_of(h)
            if h is None:
                off.append((name, have, mp.nstr(w, 15)))
                continue
            if fabs(w) <= UNDERFLOW:
                w = F(0)
            err = fabs(h - w)
            if err <= TOL * fabs(w):
                continue
            if h == 0 and name in refs and fabs(w) <= SNAP_FLOOR * fabs(refs[name]):
                continue
            off.append((name, have, mp.nstr(w, 15)))
    return checked, off


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    text = subprocess.run([sys.argv[1], "--json"], check=True, capture_output=True, text=True).stdout
    known = {}
    if len(sys.argv) > 2:
        for raw in open(sys.argv[2]):
            raw = raw.split("#", 1)[0].strip()
            if raw:
                key, output, reason = raw.split(None, 2)
                known[(key, output)] = reason
    counts = defaultdict(lambda: [0, 0, 0, 0])  # solved requests, checked values, values off, uncovered requests
    offs = []
    for raw in text.splitlines():
        line = json.loads(raw)
        if line["outcome"] != "SOLVED":
            continue
        key = line["key"]
        counts[key][0] += 1
        evaluator = EVALUATORS.get(key)
        if evaluator is None:
            counts[key][3] += 1
            continue
        checked, off = off_values(line, evaluator)
        counts[key][1] += checked
        counts[key][2] += len(off)
        for name, have, want in off:
            offs.append((key, name, line["inputs"], have, want))
    print("%-40s %7s %7s %5s" % ("capability", "solved", "checked", "off"))
    for key in sorted(counts):
        solved, checked, n_off, uncovered = counts[key]
        print("%-40s %7d %7s %5s" % (key, solved, checked if not uncovered else "-", n_off if not uncovered else "-"))
    print("total: %d solved requests, %d values checked, %d off; not covered: %s" % (
        sum(c[0] for c in counts.values()), sum(c[1] for c in counts.values()), len(offs),
        ", ".join(sorted(k for k, c in counts.items() if c[3])) or "none"))
    failed = False
    seen = set()
    for key, name, inputs, have, want in offs:
        reason = known.get((key, name))
        seen.add((key, name))
        scaled = " ".join("%s=%s" % kv for kv in inputs.items())
        print("%s %s: %s, exact %s   [%s]%s" % (key, name, have, want, scaled,
                                                 "  known: " + reason if reason else "  NEW"))
        failed = failed or reason is None
    for key, name in sorted(set(known) - seen):
        print("exception no longer needed: %s %s" % (key, name))
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
