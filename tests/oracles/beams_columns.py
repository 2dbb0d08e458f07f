#!/usr/bin/env python3
"""Expected rows of the beam and column tests (model/tests/beams_test.cpp and
columns_test.cpp), computed by CPython running each body step for step: the
same float operations in the same order, the checks in the same order, and
the outputs rounded to 12 significant digits as the bodies finish them.

usage: beams_columns.py beams|columns                      the body tables
       beams_columns.py beams-units|columns-units          worked examples in other units
       beams_columns.py beams-refusals|columns-refusals    the refusals, in the order of the checks
       beams_columns.py beams-scaled|columns-scaled        examples scaled by 1e100 and 1e-100

Each prints C++ table rows for the test of that name.
"""
import json
import math
import pathlib
import sys

inf = math.inf
nan = math.nan
pi = 3.141592653589793

class Refusal(Exception):
    """A validation failure: the body's Value error."""

def require_positive(label, vals):
    for v in vals:
        if not (isinstance(v, (bool, int, float)) and math.isfinite(v) and 0 < v):
            raise Refusal(label + " must be a positive number")
def require_nonnegative(label, vals):
    for v in vals:
        if not (isinstance(v, (bool, int, float)) and math.isfinite(v) and 0 <= v):
            raise Refusal(label + " must be zero or positive")
def snap(x, ref):
    return 0.0 if abs(x) <= 1e-12 * abs(ref) else x
def round_output(v):
    if isinstance(v, (bool, int, str)): return v
    if v == 0: return 0.0
    if not math.isfinite(v): return v
    return float('%.12g' % v) + 0.0
def finish_outputs(d):
    return {k: round_output(v) for k, v in d.items()}
def require_e_and_i(E, I): require_positive("E and I", (E, I))

def ss_udl(L, w, E, I):
    require_positive("L and w", (L, w)); require_e_and_i(E, I)
    RA = w*L/2; RB = w*L/2; M = w*L*L/8; V_ = w*L/2
    dm = 5*w*L**4/(384*E*I); te = w*L**3/(24*E*I)
    return finish_outputs(dict(RA=RA, RB=RB, M_max=M, V_max=V_, max_deflection_mm=dm*1000.0, end_slope_deg=math.degrees(te)))

def ss_pl(L, P, a, E, I):
    require_positive("L and P", (L, P)); require_e_and_i(E, I)
    if not (0 < a < L): raise Refusal("the load position a must lie strictly between the supports (0 < a < L)")
    b = L - a; EI = E*I
    RA = P*b/L; RB = P*a/L; M = P*a*b/L
    dl = P*a*a*b*b/(3*EI*L)
    if b <= a:
        x = math.sqrt((L*L - b*b)/3); dm = P*b*(L*L - b*b)**1.5/(9*math.sqrt(3)*EI*L)
    else:
        x = L - math.sqrt((L*L - a*a)/3); dm = P*a*(L*L - a*a)**1.5/(9*math.sqrt(3)*EI*L)
    return finish_outputs(dict(RA=RA, RB=RB, M_max=M, V_max=max(RA, RB), deflection_at_load_mm=dl*1000.0, max_deflection_mm=dm*1000.0, x_max=x))

def ss_pls(L, x, P, mend=True):
    """mend=False leaves round-off reactions and moments unsnapped."""
    require_positive("the span L", (L,))
    if len(x) != len(P): raise Refusal("x and P must have the same number of entries")
    bad = [not (0 <= xi <= L) for xi in x]
    if any(bad): raise Refusal("every load position must lie on the span (0 <= x <= L)")
    bad = [not (math.isfinite(p) and 0 < p) for p in P]
    if any(bad): raise Refusal("every load must be positive (downward)")
    RB = math.fsum([p*xi for p, xi in zip(P, x)])/L
    tot = math.fsum(P)
    RA = tot - RB
    if mend:
        RB = snap(RB, tot); RA = snap(RA, tot)
    M_max = 0.0; xm = 0.0
    for c in sorted(set(x)):
        M = RA*c - math.fsum([p*(c - xi) for p, xi in zip(P, x) if xi < c])
        if mend: M = snap(M, tot * c)
        if M_max*(1 + 1e-9) < M:
            M_max = M; xm = c
    return finish_outputs(dict(RA=RA, RB=RB, M_max=M_max, x_Mmax=xm, V_max=max(abs(RA), abs(RB))))

def c_udl(L, w, E, I):
    require_positive("L and w", (L, w)); require_e_and_i(E, I)
    return finish_outputs(dict(R=w*L, M_fixed=w*L*L/2, tip_deflection_mm=w*L**4/(8*E*I)*1000.0, tip_slope_deg=math.degrees(w*L**3/(6*E*I))))

def c_tri(L, w, E, I):
    require_positive("L and w", (L, w)); require_e_and_i(E, I)
    return finish_outputs(dict(R=w*L/2, M_fixed=w*L*L/6, tip_deflection_mm=w*L**4/(30*E*I)*1000.0, tip_slope_deg=math.degrees(w*L**3/(24*E*I))))

def c_pl(L, P, E, I, a=None):
    require_positive("L and P", (L, P)); require_e_and_i(E, I)
    if a is None: a = L
    if not (0 < a <= L): raise Refusal("the load position a (from the fixed end) must satisfy 0 < a <= L")
    EI = E*I
    da = P*a**3/(3*EI); th = P*a*a/(2*EI); dt = da + th*(L - a)
    return finish_outputs(dict(R=P, M_fixed=P*a, deflection_at_load_mm=da*1000.0, tip_deflection_mm=dt*1000.0, tip_slope_deg=math.degrees(th)))

def p_udl(L, w, E, I):
    require_positive("L and w", (L, w)); require_e_and_i(E, I)
    xm = L*(15 - math.sqrt(33))/16
    dm = (39 + 55*math.sqrt(33))/65536*w*L**4/(E*I)
    return finish_outputs(dict(RA=5*w*L/8, RB=3*w*L/8, MA=w*L*L/8, M_span=9*w*L*L/128, x_M_span=5*L/8, max_deflection_mm=dm*1000.0, x_max=xm))

def p_pl(L, P, a, E, I):
    require_positive("L and P", (L, P)); require_e_and_i(E, I)
    if not (0 < a < L): raise Refusal("the load position a must lie strictly between the fixed end and the prop (0 < a < L)")
    b = L - a
    RB = P*a*a*(3*L - a)/(2*L**3); RA = P - RB
    MA = P*a*b*(L + b)/(2*L*L); Ml = RB*b
    EI = E*I; dl = P*a**3*b*b*(3*L + b)/(12*EI*L**3)
    return finish_outputs(dict(RA=RA, RB=RB, MA=MA, M_load=Ml, deflection_at_load_mm=dl*1000.0))

def f_udl(L, w, E, I):
    require_positive("L and w", (L, w)); require_e_and_i(E, I)
    dm = w*L**4/(384*E*I)
    return finish_outputs(dict(RA=w*L/2, RB=w*L/2, M_end=w*L*L/12, M_mid=w*L*L/24, max_deflection_mm=dm*1000.0))

def f_pl(L, P, a, E, I):
    require_positive("L and P", (L, P)); require_e_and_i(E, I)
    if not (0 < a < L): raise Refusal("the load position a must lie strictly between the ends (0 < a < L)")
    b = L - a; L2 = L*L; L3 = L**3
    return finish_outputs(dict(RA=P*b*b*(3*a + b)/L3, RB=P*a*a*(a + 3*b)/L3, MA=P*a*b*b/L2, MB=P*a*a*b/L2,
                    M_load=2*P*a*a*b*b/L3, deflection_at_load_mm=P*a**3*b**3/(3*E*I*L3)*1000.0))

def K_of(ends):
    if ends == "pinned-pinned": return 1.0
    if ends == "fixed-free": return 2.0
    if ends == "fixed-fixed": return 0.5
    lo = pi + 1e-9; hi = 1.5*pi - 1e-9
    for _ in range(200):
        mid = (lo + hi)/2
        if 0 < math.tan(mid) - mid: hi = mid
        else: lo = mid
    x = (lo + hi)/2
    return pi/x

def euler(E, I, L, ends, A=None):
    require_positive("E, I and L", (E, I, L))
    K = K_of(ends); Le = K*L; Pcr = pi**2*E*I/Le**2
    d = dict(P_cr=Pcr, P_cr_kN=Pcr/1000.0, K=K, Le=Le)
    if A is None: return finish_outputs(d)
    require_positive("A", (A,))
    d["sigma_cr_MPa"] = Pcr/A/1000000.0
    d["slenderness"] = Le/math.sqrt(I/A)
    return finish_outputs(d)

def johnson(Sy, E, L, r, ends, A=None):
    require_positive("Sy, E, L and r", (Sy, E, L, r))
    K = K_of(ends); s = K*L/r; Cc = math.sqrt(2*pi**2*E/Sy)
    if s < Cc: sig = Sy - (Sy*s/(2*pi))**2/E; reg = "Johnson"
    else: sig = pi**2*E/s**2; reg = "Euler"
    d = dict(slenderness=s, transition_slenderness=Cc, regime=reg, sigma_cr_MPa=sig/1000000.0)
    if A is None: return finish_outputs(d)
    require_positive("A", (A,))
    d["P_cr_kN"] = sig*A/1000.0
    return finish_outputs(d)

def secant(P, e, L, A, I, c, E, mend=True):
    """mend=False omits the refusals of a cosine that is not positive and of a
    load within a relative 2.6e-10 of Pcr."""
    require_positive("P, L, A, I, c and E", (P, L, A, I, c, E))
    require_nonnegative("the eccentricity e", (e,))
    Pcr = pi**2*E*I/L**2
    msg = "the load reaches the Euler load of the pinned column: no equilibrium"
    if Pcr <= P: raise Refusal(msg)
    k = math.sqrt(P/(E*I))
    co = math.cos(k*L/2)
    if mend and co <= 0: raise Refusal(msg)
    if mend and Pcr - P <= 2.6e-10*Pcr:
        raise Refusal("the load is within a relative 2.6e-10 of the Euler load of the pinned column: too close to "
                      "buckling for the secant formula to give a reliable stress")
    sec = 1/co
    sm = P/A*(1 + e*c/(I/A)*sec)
    return finish_outputs(dict(sigma_max_MPa=sm/1000000.0, deflection_mm=e*(sec - 1)*1000.0, M_max=P*e*sec, P_over_Pcr=P/Pcr))

def outcome(f, *args, **kw):
    """The outcome as the C++ tests print it: compact JSON or the error."""
    try:
        d = f(*args, **kw)
    except Refusal as ex:
        return 'Value("%s")' % ex
    except ZeroDivisionError:
        return "ZeroDivision"
    except OverflowError:
        return "Overflow"
    parts = []
    for k, v in d.items():
        if isinstance(v, str): t = '"%s"' % v
        else: t = repr(v)
        parts.append('"%s":%s' % (k, t))
    return "{" + ",".join(parts) + "}"

def lit(v):
    if v is None: return "none"
    if isinstance(v, str): return f'text("{v}")'
    if isinstance(v, list): return "list({" + ", ".join(lit(x) for x in v) + "})"
    if isinstance(v, float):
        if math.isnan(v): return "nan"
        if math.isinf(v): return "inf" if v > 0 else "-inf"
        return short(v)
    return repr(float(v))

def short(v):
    """The shortest text of v, in exponent form when that is shorter: 2e11, 8e-05 -> 8e-5."""
    plain = repr(v)
    if 1e-3 <= abs(v) < 1e6:
        return plain
    for digits in range(17):
        text = "%.*e" % (digits, v)
        if float(text) == v:
            mantissa, exponent = text.split("e")
            text = mantissa + "e" + str(int(exponent))
            return text if len(text) < len(plain) else plain
    return plain

def rows(key, fn, cases):
    """The test of one body: its table of cases, run by check_cases."""
    camel = "".join(word.capitalize() for word in key.split("_"))
    print(f"TEST({camel}, OutputsAndRefusals) {{")
    print(f"  const ProcedureCase<{len(cases[0][1])}> cases[] = {{")
    for name, args in cases:
        exp = outcome(fn, *args)
        assert "inf" not in exp and "nan" not in exp, (name, exp)
        argtext = ", ".join(lit(a) for a in args)
        if exp.startswith('Value("'):
            exp_text = "refusal(" + exp[len("Value("):-1] + ")"
        elif exp.startswith("{"):
            exp_text = f'R"({exp})"'
        else:
            exp_text = f'"{exp}"'
        print(f'      {{"{name}", {{{argtext}}},\n       {exp_text}}},')
    print("  };")
    print(f"  check_cases(me::{key}, cases);")
    print("}\n")


def body_rows(which):
    if which == "beams":
        rows("simply_supported_beam_udl", ss_udl, [
            ("worked example", (5.0, 10000.0, 2e11, 4e-5)),
            ("negative span", (-5.0, 10000.0, 2e11, 4e-5)),
            ("upward load", (5.0, -1.0, 2e11, 4e-5)),
            ("infinite load", (5.0, inf, 2e11, 4e-5)),
            ("zero I", (5.0, 10000.0, 2e11, 0.0)),
            ("NaN E", (5.0, 10000.0, nan, 4e-5)),
            ("span checked before E and I", (0.0, 10000.0, 0.0, 0.0)),
            ("L ** 4 beyond the doubles", (1e80, 10000.0, 2e11, 4e-5)),
            ("(384 E) I underflows to zero", (5.0, 10000.0, 1e-300, 1e-300)),
        ])
        rows("simply_supported_beam_point_load", ss_pl, [
            ("worked example: the load in the left part", (6.0, 20000.0, 2.0, 2e11, 8e-5)),
            ("mirrored load", (6.0, 20000.0, 4.0, 2e11, 8e-5)),
            ("load at midspan", (6.0, 20000.0, 3.0, 2e11, 8e-5)),
            ("a = 0", (6.0, 20000.0, 0.0, 2e11, 8e-5)),
            ("a = L", (6.0, 20000.0, 6.0, 2e11, 8e-5)),
            ("a beyond the span", (6.0, 20000.0, 7.0, 2e11, 8e-5)),
            ("negative a", (6.0, 20000.0, -1.0, 2e11, 8e-5)),
            ("NaN a", (6.0, 20000.0, nan, 2e11, 8e-5)),
            ("zero load", (6.0, 0.0, 2.0, 2e11, 8e-5)),
            ("zero E", (6.0, 20000.0, 2.0, 0.0, 8e-5)),
            ("span checked before the position", (0.0, 20000.0, 7.0, 2e11, 8e-5)),
            ("E and I checked before the position", (6.0, 20000.0, 7.0, 0.0, 8e-5)),
            ("E I underflows to zero", (6.0, 20000.0, 2.0, 1e-300, 1e-300)),
        ])
        rows("simply_supported_beam_point_loads", ss_pls, [
            ("worked example", (8.0, [2.0, 5.0], [10.0, 20.0])),
            ("the same loads in another order", (8.0, [5.0, 2.0], [20.0, 10.0])),
            ("two equal largest moments: the first", (4.0, [1.0, 3.0], [10.0, 10.0])),
            ("two loads at one position", (6.0, [3.0, 3.0], [5.0, 5.0])),
            ("loads only at the supports", (8.0, [0.0, 8.0], [10.0, 20.0])),
            ("a load on the roller leaves no reaction at A", (3.0, [3.0], [0.7])),
            ("a load on the roller: no downward reaction at A", (3.0, [3.0], [0.1])),
            ("loads on both supports: no moment", (3.0, [0.0, 3.0], [0.1, 0.7])),
            ("a load on the pin", (3.0, [0.0], [0.3])),
            ("a span far longer than the loaded part: its moments are not round-off", (1e160, [2.0, 5.0], [10.0, 20.0])),
            ("no loads", (8.0, [], [])),
            ("a position beyond the span", (8.0, [2.0, 9.0], [10.0, 20.0])),
            ("a negative position", (8.0, [-1.0, 5.0], [10.0, 20.0])),
            ("a NaN position", (8.0, [nan, 5.0], [10.0, 20.0])),
            ("a zero load", (8.0, [2.0, 5.0], [0.0, 20.0])),
            ("a negative load", (8.0, [2.0, 5.0], [10.0, -20.0])),
            ("an infinite load", (8.0, [2.0, 5.0], [inf, 20.0])),
            ("lists of different lengths", (8.0, [2.0, 5.0], [10.0])),
            ("span checked before the lengths", (-8.0, [2.0, 5.0], [10.0])),
            ("positions checked before the loads", (8.0, [2.0, 9.0], [10.0, -20.0])),
            ("NaN span", (nan, [2.0], [10.0])),
            ("loads whose sum overflows", (8.0, [2.0, 5.0], [1e308, 1e308])),
        ])
        rows("cantilever_udl", c_udl, [
            ("worked example", (3.0, 2000.0, 2e11, 1e-5)),
            ("upward load", (3.0, -2000.0, 2e11, 1e-5)),
            ("zero I", (3.0, 2000.0, 2e11, 0.0)),
            ("L ** 4 beyond the doubles", (1e80, 2000.0, 2e11, 1e-5)),
        ])
        rows("cantilever_triangular_load", c_tri, [
            ("worked example", (3.0, 6000.0, 2e11, 2e-5)),
            ("zero span", (0.0, 6000.0, 2e11, 2e-5)),
            ("infinite E", (3.0, 6000.0, inf, 2e-5)),
            ("(30 E) I underflows to zero", (3.0, 6000.0, 1e-300, 1e-300)),
        ])
        rows("cantilever_point_load", c_pl, [
            ("worked example: a absent is the free end", (2.0, 5000.0, 2e11, 8e-6, None)),
            ("load inside the span", (3.0, 4000.0, 7e10, 2e-5, 2.0)),
            ("a = L given", (3.0, 4000.0, 7e10, 2e-5, 3.0)),
            ("a absent on the same beam", (3.0, 4000.0, 7e10, 2e-5, None)),
            ("a beyond the free end", (3.0, 4000.0, 7e10, 2e-5, 4.0)),
            ("a = 0", (3.0, 4000.0, 7e10, 2e-5, 0.0)),
            ("negative a", (3.0, 4000.0, 7e10, 2e-5, -1.0)),
            ("NaN a", (3.0, 4000.0, 7e10, 2e-5, nan)),
            ("zero I", (2.0, 5000.0, 2e11, 0.0, None)),
            ("upward load", (2.0, -5000.0, 2e11, 8e-6, None)),
            ("span checked before the position", (0.0, 5000.0, 2e11, 8e-6, 4.0)),
            ("E and I checked before the position", (3.0, 5000.0, 0.0, 8e-6, 4.0)),
            ("a ** 3 beyond the doubles", (1e110, 5000.0, 2e11, 8e-6, None)),
        ])
        rows("propped_cantilever_udl", p_udl, [
            ("worked example", (8.0, 10000.0, 2e11, 1e-4)),
            ("zero load", (8.0, 0.0, 2e11, 1e-4)),
            ("NaN I", (8.0, 10000.0, 2e11, nan)),
            ("L ** 4 beyond the doubles", (2e77, 10000.0, 2e11, 1e-4)),
        ])
        rows("propped_cantilever_point_load", p_pl, [
            ("worked example", (4.0, 16000.0, 2.0, 2e11, 2e-5)),
            ("a just past the fixed end", (4.0, 16000.0, 1e-9, 2e11, 2e-5)),
            ("a just short of the prop", (4.0, 16000.0, 3.999999999, 2e11, 2e-5)),
            ("a = 0", (4.0, 16000.0, 0.0, 2e11, 2e-5)),
            ("a = L", (4.0, 16000.0, 4.0, 2e11, 2e-5)),
            ("negative a", (4.0, 16000.0, -2.0, 2e11, 2e-5)),
            ("a beyond the prop", (4.0, 16000.0, 5.0, 2e11, 2e-5)),
            ("zero load", (4.0, 0.0, 2.0, 2e11, 2e-5)),
            ("E and I checked before the position", (4.0, 16000.0, 5.0, 0.0, 2e-5)),
            ("span checked first", (0.0, 16000.0, 5.0, 0.0, 2e-5)),
            ("L ** 3 beyond the doubles", (1e103, 16000.0, 5e102, 2e11, 2e-5)),
        ])
        rows("fixed_fixed_beam_udl", f_udl, [
            ("worked example", (6.0, 12000.0, 2e11, 6e-5)),
            ("negative load", (6.0, -12000.0, 2e11, 6e-5)),
            ("zero E", (6.0, 12000.0, 0.0, 6e-5)),
            ("(384 E) I underflows to zero", (6.0, 12000.0, 1e-300, 1e-300)),
        ])
        rows("fixed_fixed_beam_point_load", f_pl, [
            ("worked example", (6.0, 30000.0, 2.0, 2e11, 5e-5)),
            ("mirrored load", (6.0, 30000.0, 4.0, 2e11, 5e-5)),
            ("load at midspan", (6.0, 30000.0, 3.0, 2e11, 5e-5)),
            ("a = 0", (6.0, 30000.0, 0.0, 2e11, 5e-5)),
            ("a = L", (6.0, 30000.0, 6.0, 2e11, 5e-5)),
            ("negative a", (6.0, 30000.0, -1.0, 2e11, 5e-5)),
            ("NaN a", (6.0, 30000.0, nan, 2e11, 5e-5)),
            ("zero load", (6.0, 0.0, 2.0, 2e11, 5e-5)),
            ("E and I checked before the position", (6.0, 30000.0, 0.0, 0.0, 5e-5)),
            ("L ** 3 beyond the doubles", (1e103, 30000.0, 5e102, 2e11, 5e-5)),
        ])
    else:
        L_cc = 125.66370614359172
        rows("euler_buckling", euler, [
            ("worked example: A absent, four outputs", (2e11, 8e-6, 4.0, "pinned-pinned", None)),
            ("fixed-fixed with the area", (2e11, 8e-6, 4.0, "fixed-fixed", 0.005)),
            ("fixed-pinned", (2e11, 8e-6, 4.0, "fixed-pinned", None)),
            ("fixed-free with the area", (2e11, 8e-6, 4.0, "fixed-free", 0.005)),
            ("an unknown end condition takes the fixed-pinned factor", (2e11, 8e-6, 4.0, "hinged", None)),
            ("a number for the end conditions takes it too", (2e11, 8e-6, 4.0, 3.0, None)),
            ("zero area", (2e11, 8e-6, 4.0, "pinned-pinned", 0.0)),
            ("negative area", (2e11, 8e-6, 4.0, "pinned-pinned", -0.005)),
            ("NaN area", (2e11, 8e-6, 4.0, "pinned-pinned", nan)),
            ("E, I and L checked before A", (0.0, 8e-6, 4.0, "pinned-pinned", -1.0)),
            ("negative length", (2e11, 8e-6, -4.0, "fixed-free", None)),
            ("infinite I", (2e11, inf, 4.0, "fixed-free", None)),
            ("(K L) ** 2 beyond the doubles", (2e11, 8e-6, 1e160, "pinned-pinned", None)),
            ("a radius of gyration that underflows to zero", (2e11, 5e-324, 4.0, "pinned-pinned", 1e300)),
        ])
        rows("johnson_column", johnson, [
            ("worked example: Johnson, A absent", (250e6, 200e9, 1.5, 0.02, "pinned-pinned", None)),
            ("with the area", (250e6, 200e9, 1.5, 0.02, "pinned-pinned", 0.005)),
            ("slender: Euler", (250e6, 200e9, 4.0, 0.02, "pinned-pinned", 0.005)),
            ("fixed-free doubles the slenderness", (250e6, 200e9, 1.5, 0.02, "fixed-free", None)),
            ("fixed-pinned", (250e6, 200e9, 1.5, 0.02, "fixed-pinned", None)),
            ("slenderness equal to C_c: Euler", (250e6, 200e9, L_cc, 1.0, "pinned-pinned", None)),
            ("just below C_c: Johnson", (250e6, 200e9, math.nextafter(L_cc, 0), 1.0, "pinned-pinned", None)),
            ("zero area", (250e6, 200e9, 1.5, 0.02, "pinned-pinned", 0.0)),
            ("negative area", (250e6, 200e9, 1.5, 0.02, "pinned-pinned", -1.0)),
            ("zero radius of gyration", (250e6, 200e9, 1.5, 0.0, "pinned-pinned", None)),
            ("negative yield strength", (-250e6, 200e9, 1.5, 0.02, "pinned-pinned", None)),
            ("Sy, E, L and r checked before A", (250e6, nan, 1.5, 0.02, "pinned-pinned", 0.0)),
            ("slenderness ** 2 beyond the doubles", (250e6, 200e9, 1.0, 1e-160, "pinned-pinned", None)),
        ])
        rows("secant_column", secant, [
            ("worked example", (200000.0, 0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11)),
            ("no eccentricity", (200000.0, 0.0, 3.0, 0.004, 1.2e-5, 0.075, 2e11)),
            ("above the Euler load", (5000000.0, 0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11)),
            ("the Euler load itself", (273829.69008175004, 0.01, 8.7, 0.004, 1e-5, 0.075, 210e9)),
            ("one step below the Euler load: the cosine is negative", (273829.69008175, 0.01, 8.7, 0.004, 1e-5, 0.075, 210e9)),
            ("past the exact Euler load, below the computed one",
             (418412.03900735156, 0.01, 3.4002266789207862, 0.004, 5.346092845262755e-07, 0.075, 916819139431.4696)),
            ("1e-10 below the Euler load", (2631894.5066939727, 0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11)),
            ("negative eccentricity", (200000.0, -0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11)),
            ("NaN eccentricity", (200000.0, nan, 3.0, 0.004, 1.2e-5, 0.075, 2e11)),
            ("P, L, A, I, c and E checked before e", (0.0, -0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11)),
            ("zero c", (200000.0, 0.01, 3.0, 0.004, 1.2e-5, 0.0, 2e11)),
            ("infinite area", (200000.0, 0.01, 3.0, inf, 1.2e-5, 0.075, 2e11)),
            ("L ** 2 beyond the doubles", (200000.0, 0.01, 1e160, 0.004, 1.2e-5, 0.075, 2e11)),
        ])


ROOT = pathlib.Path(__file__).resolve().parents[2] / "model" / "data" / "capabilities"
def units(key):
    d = json.loads((ROOT / (key + ".json")).read_text(encoding="utf-8"))
    return {o["symbol"]: o["unit"] for o in d["outputs"]}, d["name"]

def solved(key, fn, si_args, inputs):
    res = fn(*si_args)
    u, _ = units(key)
    vals = []
    for k, v in res.items():
        vals.append([k, v, u[k]])
    text = json.dumps(vals, separators=(",", ":"), ensure_ascii=False)
    req = json.dumps({"key": key, "inputs": inputs}, ensure_ascii=False)
    print(f'      {{R"({req})",\n       R"(SOLVED {text})"}},')

def refused(key, inputs, message):
    _, name = units(key)
    req = json.dumps({"key": key, "inputs": inputs}, ensure_ascii=False)
    print(f'      {{R"({req})",\n       "INVALID_INPUT {name}: {message}."}},')


def si(v):
    return repr(v) if not isinstance(v, list) else ", ".join(repr(x) for x in v)

def scaled(key, fn, names, args, factors):
    """The worked example with each input multiplied by its factor."""
    new = [a if fk is None else ([x * fk for x in a] if isinstance(a, list) else a * fk) for a, fk in zip(args, factors)]
    inputs = {n_: (si(v) if not isinstance(v, str) else v) for n_, v in zip(names, new)}
    try:
        solved(key, fn, new, inputs)
    except Refusal as ex:
        refused(key, inputs, str(ex))


def request_rows(which):
    if which == "beams-units":
        solved("simply_supported_beam_udl", ss_udl, (5.0, 10000.0, 2e11, 4e-5),
               {"L": "5000 mm", "w": "10 N/mm", "E": "200000 MPa", "I": "4000 cm^4"})
        solved("simply_supported_beam_point_load", ss_pl, (6.0, 20000.0, 2.0, 2e11, 8e-5),
               {"L": "6 m", "P": "20 kN", "a": "2000 mm", "E": "200 GPa", "I": "80000000 mm^4"})
        solved("simply_supported_beam_point_loads", ss_pls, (8.0, [2.0, 5.0], [10.0, 20.0]),
               {"L": "8000 mm", "x": "2, 5", "P": "10, 20"})
        solved("cantilever_udl", c_udl, (3.0, 2000.0, 2e11, 1e-5),
               {"L": "300 cm", "w": "2 kN/m", "E": "200 GPa", "I": "1000 cm^4"})
        solved("cantilever_triangular_load", c_tri, (3.0, 6000.0, 2e11, 2e-5),
               {"L": "3000 mm", "w": "6 N/mm", "E": "200000 N/mm^2", "I": "2e-5 m^4"})
        solved("cantilever_point_load", c_pl, (2.0, 5000.0, 2e11, 8e-6),
               {"L": "2 m", "P": "5 kN", "E": "200 GPa", "I": "800 cm^4"})
        solved("cantilever_point_load", c_pl, (3.0, 4000.0, 7e10, 2e-5, 2.0),
               {"L": "3 m", "P": "4 kN", "E": "70 GPa", "I": "2e-5 m^4", "a": "2000 mm"})
        solved("propped_cantilever_udl", p_udl, (8.0, 10000.0, 2e11, 1e-4),
               {"L": "8 m", "w": "10 kN/m", "E": "200 GPa", "I": "100000000 mm^4"})
        solved("propped_cantilever_point_load", p_pl, (4.0, 16000.0, 2.0, 2e11, 2e-5),
               {"L": "4000 mm", "P": "16 kN", "a": "200 cm", "E": "200 GPa", "I": "2000 cm^4"})
        solved("fixed_fixed_beam_udl", f_udl, (6.0, 12000.0, 2e11, 6e-5),
               {"L": "6 m", "w": "12 kN/m", "E": "200000000 kPa", "I": "6000 cm^4"})
        solved("fixed_fixed_beam_point_load", f_pl, (6.0, 30000.0, 2.0, 2e11, 5e-5),
               {"L": "6 m", "P": "30000 N", "a": "2 m", "E": "200 GPa", "I": "50000000 mm^4"})
    elif which == "beams-refusals":
        ex = {"L": "5 m", "w": "10 kN/m", "E": "200 GPa", "I": "4e-5 m^4"}
        refused("simply_supported_beam_udl", dict(ex, L="-5 m"), "L and w must be a positive number")
        refused("simply_supported_beam_udl", dict(ex, I="0 m^4"), "E and I must be a positive number")
        ex = {"L": "6 m", "P": "20 kN", "a": "2 m", "E": "200 GPa", "I": "8e-5 m^4"}
        refused("simply_supported_beam_point_load", dict(ex, P="0 kN", a="7 m"), "L and P must be a positive number")
        refused("simply_supported_beam_point_load", dict(ex, E="0 GPa", a="7 m"), "E and I must be a positive number")
        refused("simply_supported_beam_point_load", dict(ex, a="6 m"),
                "the load position a must lie strictly between the supports (0 < a < L)")
        ex = {"L": "8 m", "x": "2, 5", "P": "10, 20"}
        refused("simply_supported_beam_point_loads", dict(ex, L="0 m", P="10"), "the span L must be a positive number")
        refused("simply_supported_beam_point_loads", dict(ex, P="10"), "x and P must have the same number of entries")
        refused("simply_supported_beam_point_loads", dict(ex, x="2, 9", P="10, -20"),
                "every load position must lie on the span (0 <= x <= L)")
        refused("simply_supported_beam_point_loads", dict(ex, P="10, 0"), "every load must be positive (downward)")
        ex = {"L": "3 m", "w": "2 kN/m", "E": "200 GPa", "I": "1e-5 m^4"}
        refused("cantilever_udl", dict(ex, w="-2 kN/m"), "L and w must be a positive number")
        refused("cantilever_udl", dict(ex, E="-200 GPa"), "E and I must be a positive number")
        ex = {"L": "3 m", "w": "6 kN/m", "E": "200 GPa", "I": "2e-5 m^4"}
        refused("cantilever_triangular_load", dict(ex, L="0 m"), "L and w must be a positive number")
        refused("cantilever_triangular_load", dict(ex, E="0 GPa"), "E and I must be a positive number")
        ex = {"L": "3 m", "P": "4 kN", "E": "70 GPa", "I": "2e-5 m^4", "a": "2 m"}
        refused("cantilever_point_load", dict(ex, L="0 m", a="4 m"), "L and P must be a positive number")
        refused("cantilever_point_load", dict(ex, I="0 m^4", a="4 m"), "E and I must be a positive number")
        refused("cantilever_point_load", dict(ex, a="4 m"), "the load position a (from the fixed end) must satisfy 0 < a <= L")
        ex = {"L": "8 m", "w": "10 kN/m", "E": "200 GPa", "I": "1e-4 m^4"}
        refused("propped_cantilever_udl", dict(ex, w="0 kN/m"), "L and w must be a positive number")
        refused("propped_cantilever_udl", dict(ex, I="-1e-4 m^4"), "E and I must be a positive number")
        ex = {"L": "4 m", "P": "16 kN", "a": "2 m", "E": "200 GPa", "I": "2e-5 m^4"}
        refused("propped_cantilever_point_load", dict(ex, L="0 m", E="0 GPa", a="5 m"), "L and P must be a positive number")
        refused("propped_cantilever_point_load", dict(ex, E="0 GPa", a="5 m"), "E and I must be a positive number")
        refused("propped_cantilever_point_load", dict(ex, a="4 m"),
                "the load position a must lie strictly between the fixed end and the prop (0 < a < L)")
        ex = {"L": "6 m", "w": "12 kN/m", "E": "200 GPa", "I": "6e-5 m^4"}
        refused("fixed_fixed_beam_udl", dict(ex, L="0 m"), "L and w must be a positive number")
        refused("fixed_fixed_beam_udl", dict(ex, E="0 GPa"), "E and I must be a positive number")
        ex = {"L": "6 m", "P": "30 kN", "a": "2 m", "E": "200 GPa", "I": "5e-5 m^4"}
        refused("fixed_fixed_beam_point_load", dict(ex, P="-30 kN", a="0 m"), "L and P must be a positive number")
        refused("fixed_fixed_beam_point_load", dict(ex, E="0 GPa", a="0 m"), "E and I must be a positive number")
        refused("fixed_fixed_beam_point_load", dict(ex, a="0 m"),
                "the load position a must lie strictly between the ends (0 < a < L)")
    elif which == "columns-units":
        solved("euler_buckling", euler, (2e11, 8e-6, 4.0, "pinned-pinned"),
               {"E": "200000 MPa", "I": "800 cm^4", "L": "4000 mm", "ends": "pinned-pinned"})
        solved("euler_buckling", euler, (2e11, 8e-6, 4.0, "fixed-free", 0.005),
               {"E": "200 GPa", "I": "8000000 mm^4", "L": "4 m", "ends": "fixed-free", "A": "5000 mm^2"})
        solved("johnson_column", johnson, (250e6, 200e9, 1.5, 0.02, "pinned-pinned"),
               {"Sy": "250 N/mm^2", "E": "200 GPa", "L": "1500 mm", "r": "2 cm", "ends": "pinned-pinned"})
        solved("johnson_column", johnson, (250e6, 200e9, 4.0, 0.02, "pinned-pinned", 0.005),
               {"Sy": "250 MPa", "E": "200000 MPa", "L": "4 m", "r": "20 mm", "ends": "pinned-pinned", "A": "50 cm^2"})
        solved("secant_column", secant, (200000.0, 0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11),
               {"P": "200 kN", "e": "10 mm", "L": "3000 mm", "A": "40 cm^2", "I": "1200 cm^4", "c": "7.5 cm", "E": "200 GPa"})
    elif which == "columns-refusals":
        ex = {"E": "200 GPa", "I": "8e-6 m^4", "L": "4 m", "ends": "pinned-pinned", "A": "5000 mm^2"}
        refused("euler_buckling", dict(ex, L="0 m", A="0 mm^2"), "E, I and L must be a positive number")
        refused("euler_buckling", dict(ex, A="0 mm^2"), "A must be a positive number")
        ex = {"Sy": "250 MPa", "E": "200 GPa", "L": "1.5 m", "r": "20 mm", "ends": "pinned-pinned", "A": "5000 mm^2"}
        refused("johnson_column", dict(ex, r="0 mm", A="-1 mm^2"), "Sy, E, L and r must be a positive number")
        refused("johnson_column", dict(ex, A="-1 mm^2"), "A must be a positive number")
        ex = {"P": "200 kN", "e": "10 mm", "L": "3 m", "A": "4000 mm^2", "I": "1.2e-5 m^4", "c": "75 mm", "E": "200 GPa"}
        refused("secant_column", dict(ex, c="0 mm", e="-10 mm"), "P, L, A, I, c and E must be a positive number")
        refused("secant_column", dict(ex, e="-10 mm", P="5000 kN"), "the eccentricity e must be zero or positive")
        refused("secant_column", dict(ex, P="5000 kN"), "the load reaches the Euler load of the pinned column: no equilibrium")
        refused("secant_column", {"P": "273829.69008175 N", "e": "10 mm", "L": "8.7 m", "A": "4000 mm^2", "I": "1e-5 m^4",
                                  "c": "75 mm", "E": "210 GPa"},
                "the load reaches the Euler load of the pinned column: no equilibrium")
    if which in ("beams-scaled", "columns-scaled"):
        for f in (1e100, 1e-100):
            if which == "beams-scaled":
                scaled("simply_supported_beam_udl", ss_udl, "L w E I".split(), (5.0, 10000.0, 2e11, 4e-5), (None, f, f, None))
                scaled("simply_supported_beam_point_load", ss_pl, "L P a E I".split(), (6.0, 20000.0, 2.0, 2e11, 8e-5), (None, f, None, f, None))
                scaled("simply_supported_beam_point_loads", ss_pls, "L x P".split(), (8.0, [2.0, 5.0], [10.0, 20.0]), (f, f, f))
                scaled("cantilever_udl", c_udl, "L w E I".split(), (3.0, 2000.0, 2e11, 1e-5), (None, f, f, None))
                scaled("cantilever_triangular_load", c_tri, "L w E I".split(), (3.0, 6000.0, 2e11, 2e-5), (None, f, f, None))
                scaled("cantilever_point_load", c_pl, "L P E I a".split(), (3.0, 4000.0, 7e10, 2e-5, 2.0), (None, f, f, None, None))
                scaled("propped_cantilever_udl", p_udl, "L w E I".split(), (8.0, 10000.0, 2e11, 1e-4), (None, f, f, None))
                scaled("propped_cantilever_point_load", p_pl, "L P a E I".split(), (4.0, 16000.0, 2.0, 2e11, 2e-5), (None, f, None, f, None))
                scaled("fixed_fixed_beam_udl", f_udl, "L w E I".split(), (6.0, 12000.0, 2e11, 6e-5), (None, f, f, None))
                scaled("fixed_fixed_beam_point_load", f_pl, "L P a E I".split(), (6.0, 30000.0, 2.0, 2e11, 5e-5), (None, f, None, f, None))
            else:
                scaled("euler_buckling", euler, "E I L ends A".split(), (2e11, 8e-6, 4.0, "fixed-free", 0.005), (f, None, None, None, None))
                scaled("johnson_column", johnson, "Sy E L r ends A".split(), (250e6, 200e9, 1.5, 0.02, "pinned-pinned", 0.005), (f, f, None, None, None, None))
                scaled("johnson_column", johnson, "Sy E L r ends A".split(), (250e6, 200e9, 1.5, 0.02, "pinned-pinned", 0.005), (None, None, f, f, None, f * f))
                scaled("secant_column", secant, "P e L A I c E".split(), (200000.0, 0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11), (f, None, None, None, None, None, f))


if __name__ == "__main__":
    if sys.argv[1] in ("beams", "columns"):
        body_rows(sys.argv[1])
    else:
        request_rows(sys.argv[1])
