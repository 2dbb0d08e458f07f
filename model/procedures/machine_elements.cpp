// Machine elements: springs, gears, screws and mechanisms, bearings, clutches,
// belts and bolts. Each body checks its inputs in a fixed order, computes its
// formula straight through and returns its outputs rounded to 12 digits.
#include "model/procedures/machine_elements.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "engine/runtime/math_kernels.hpp"

namespace me {

namespace {

using ov::rt::each;
using ov::rt::equals_text;
using ov::rt::fsum;
using ov::rt::ListBuilder;
using ov::rt::new_str;
using ov::rt::sum;
using ov::rt::to_tuple;
using ov::rt::truthy;

constexpr double inf = std::numeric_limits<double>::infinity();

// A positive value below the normal doubles has lost its digits (at 0, all of
// them): the computation is refused with the message rather than finished
// with wrong numbers.
Fallible<void> require_normal(const Val& x, const char* message) {
  if (OV_TRY(truthy(x < Val(std::numeric_limits<double>::min())))) return fail(value_error(message));
  return {};
}

// 2 pi, the int 2 times the float pi.
Val two_pi() { return Val(2) * Val(pi); }

const char* const spring_index_message = "the spring index D/d must exceed 2";

}  // namespace

// ---------------------------------------------------------------------------
// Helical springs

// K_W = (4C - 1)/(4C - 4) + 0.615/C with C = D/d; with a load, the corrected
// shear stress K_W 8 F D/(pi d^3).
ScriptResult wahl_factor(Val d, Val D, Val F) {
  OV_TRY_VOID(require_positive("d and D", {d, D}));
  const Val C = D / d;
  if (OV_TRY(truthy(C <= Val(2)))) return fail(value_error(spring_index_message));

  const Val K_W = (Val(4) * C - Val(1)) / (Val(4) * C - Val(4)) + Val(0.615) / C;
  const Val K_bergstrasser = (Val(4) * C + Val(2)) / (Val(4) * C - Val(3));
  const Val K_s = Val(1) + Val(0.5) / C;
  if (OV_TRY(is_none(F))) {
    return finish_outputs({{"index", C}, {"K_wahl", K_W}, {"K_bergstrasser", K_bergstrasser}, {"K_s", K_s}});
  }
  OV_TRY_VOID(require_positive("F", {F}));
  const Val d3 = pow(d, Val(3));
  const Val tau_MPa = ((((K_W * Val(8)) * F) * D) / (Val(pi) * d3)) / Val(1000000.0);
  return finish_outputs(
      {{"index", C}, {"K_wahl", K_W}, {"K_bergstrasser", K_bergstrasser}, {"K_s", K_s}, {"tau_MPa", tau_MPa}});
}

// k = G d^4/(8 D^3 Na), the deflection F/k and the shear stress 8 F D/(pi d^3),
// alone and with the direct-shear factor Ks = 1 + 0.5/C.
ScriptResult helical_compression_spring(Val d, Val D, Val Na, Val G, Val F) {
  OV_TRY_VOID(require_positive("d, D, Na, G and F", {d, D, Na, G, F}));
  const Val C = D / d;
  if (OV_TRY(truthy(C <= Val(2)))) return fail(value_error(spring_index_message));

  const Val d4 = pow(d, Val(4));
  const Val k = (G * d4) / ((Val(8) * pow(D, Val(3))) * Na);
  const Val tau = ((Val(8) * F) * D) / (Val(pi) * pow(d, Val(3)));
  return finish_outputs({
      {"index", C},
      {"k", k},
      {"deflection_mm", (F / k) * Val(1000.0)},
      {"tau_torsion_MPa", tau / Val(1000000.0)},
      {"tau_Ks_MPa", (tau * (Val(1) + Val(0.5) / C)) / Val(1000000.0)},
  });
}

// ---------------------------------------------------------------------------
// Spur gears

// The Lewis equation sigma = Kv Wt/(F m Y), the form factor based on the module.
ScriptResult lewis_gear_bending_stress(Val Wt, Val F, Val m, Val Y, Val Kv) {
  OV_TRY_VOID(require_positive("Wt, F, m and Y", {Wt, F, m, Y}));
  if (!(OV_TRY(truthy(math("isfinite", Kv))) && OV_TRY(truthy(Val(1) <= Kv)))) {
    return fail(value_error("the velocity factor Kv must be at least 1"));
  }
  if (OV_TRY(truthy(Val(1) < Y))) {
    return fail(value_error("the Lewis form factor Y must be at most 1 (based on the module)"));
  }
  const Val sigma = (Kv * Wt) / ((F * m) * Y);
  return finish_outputs({{"sigma", sigma}, {"sigma_MPa", sigma / Val(1000000.0)}});
}

// Standard full-depth teeth (addendum one module) at the standard centre
// distance: the path of contact Z = sqrt(ra1^2 - rb1^2) + sqrt(ra2^2 - rb2^2)
// - C sin(phi) over the base pitch pi m cos(phi).
ScriptResult spur_gear_contact_ratio(Val N1, Val N2, Val m, Val phi) {
  if (OV_TRY(truthy(N1 < Val(1))) || OV_TRY(truthy(N2 < Val(1)))) {
    return fail(value_error("tooth numbers must be positive"));
  }
  OV_TRY_VOID(require_positive("the module", {m}));
  if (!(OV_TRY(truthy(to_radians(Val(10)) <= phi)) && OV_TRY(truthy(phi <= to_radians(Val(30)))))) {
    return fail(value_error("the pressure angle must lie between 10 and 30 degrees"));
  }

  const Val r1 = (N1 * m) / Val(2);
  const Val r2 = (N2 * m) / Val(2);
  const Val C = r1 + r2;
  // With the addendum radius ra = r + m, ra^2 - rb^2 = (r sin(phi))^2 +
  // m (2r + m): a sum, so the addendum keeps its digits when r is many times m
  // (r + m would lose them).
  const Val part1 = math("sqrt", pow(r1 * math("sin", phi), Val(2)) + m * (Val(2) * r1 + m));
  const Val part2 = math("sqrt", pow(r2 * math("sin", phi), Val(2)) + m * (Val(2) * r2 + m));
  if (OV_TRY(truthy(C * math("sin", phi) < part1)) || OV_TRY(truthy(C * math("sin", phi) < part2))) {
    return fail(
        value_error("involute interference: an addendum passes the other gear's base-circle tangency (too few teeth)"));
  }
  // Z = (part1 - r1 sin(phi)) + (part2 - r2 sin(phi)), each difference
  // taken as m (2r + m) / (part + r sin(phi)), which does not cancel.
  const Val Z = ((m * (Val(2) * r1 + m)) / (part1 + r1 * math("sin", phi))) +
                ((m * (Val(2) * r2 + m)) / (part2 + r2 * math("sin", phi)));
  const Val pb = (Val(pi) * m) * math("cos", phi);
  return finish_outputs({
      {"d1_mm", (Val(2) * r1) * Val(1000.0)},
      {"d2_mm", (Val(2) * r2) * Val(1000.0)},
      {"C_mm", C * Val(1000.0)},
      {"Z_mm", Z * Val(1000.0)},
      {"pb_mm", pb * Val(1000.0)},
      {"contact_ratio", Z / pb},
  });
}

// ---------------------------------------------------------------------------
// Planetary gear train

// Willis: (ws - wc)/(wr - wc) = -Nr/Ns gives the missing one of the three
// speeds; each planet turns at wc - (ws - wc) Ns/Np with Np = (Nr - Ns)/2.
ScriptResult planetary_gear_train(Val Ns, Val Nr, Val ws, Val wr, Val wc) {
  if (!(OV_TRY(truthy(Val(0) < Ns)) && OV_TRY(truthy(Ns < Nr)) && OV_TRY(truthy((Nr - Ns) % Val(2) == Val(0))))) {
    return fail(value_error("need Nr > Ns > 0 with Nr - Ns even (the planets have (Nr - Ns)/2 teeth)"));
  }
  const bool ws_none = OV_TRY(is_none(ws));
  const bool wr_none = OV_TRY(is_none(wr));
  const bool wc_none = OV_TRY(is_none(wc));
  const Val given = sum(list_of({Val::boolean(!ws_none), Val::boolean(!wr_none), Val::boolean(!wc_none)}));
  if (!OV_TRY(truthy(given == Val(2)))) return fail(value_error("give exactly two of the three speeds ws, wr, wc"));
  for (const Val* speed : {&ws, &wr, &wc}) {
    if (!OV_TRY(is_none(*speed))) OV_TRY_VOID(require_finite("every speed", {*speed}));
  }

  const Val R = Nr / Ns;
  if (ws_none) {
    ws = wc - R * (wr - wc);
  } else if (wr_none) {
    wr = wc - (ws - wc) / R;
  } else {
    wc = (ws + R * wr) / (Val(1) + R);
  }
  const Val Np = floordiv(Nr - Ns, Val(2));
  const Val wp = wc - ((ws - wc) * Ns) / Np;
  const Val ref = max_of({abs(ws), abs(wr), abs(wc)});
  return finish_outputs({
      {"ws_rpm", snap_to_zero(ws, ref) * Val(rpm_per_rad_s())},
      {"wr_rpm", snap_to_zero(wr, ref) * Val(rpm_per_rad_s())},
      {"wc_rpm", snap_to_zero(wc, ref) * Val(rpm_per_rad_s())},
      {"wp_rpm", snap_to_zero(wp, ref) * Val(rpm_per_rad_s())},
      {"Np", Np},
  });
}

// ---------------------------------------------------------------------------
// Power screw

// Square (alpha = 0) or Acme thread with friction f and an optional thrust
// collar (fc, dc): the raising and lowering torques, the raising efficiency,
// and whether the thread alone holds the load.
ScriptResult power_screw_torque(Val F, Val dm, Val l, Val f, Val alpha, Val fc, Val dc) {
  OV_TRY_VOID(require_positive("F, dm, l and f", {F, dm, l, f}));
  OV_TRY_VOID(require_nonnegative("alpha and fc", {alpha, fc}));
  if (OV_TRY(truthy(Val(pi) / Val(4) <= alpha))) {
    return fail(value_error("the thread half-angle must be below 45 degrees"));
  }
  const bool no_collar_diameter = OV_TRY(is_none(dc));
  if (OV_TRY(truthy(Val(0) < fc)) && no_collar_diameter) {
    return fail(value_error("a collar friction coefficient needs the collar mean diameter dc"));
  }
  // A collar of zero or negative diameter would lower the torques and could
  // make the raising torque zero, so a given diameter must be positive.
  if (!no_collar_diameter) OV_TRY_VOID(require_positive("the collar mean diameter dc", {dc}));

  const Val sec = Val(1) / math("cos", alpha);
  const Val collar = OV_TRY(truthy(dc)) ? dc : Val(0.0);
  const Val Tc = ((F * fc) * collar) / Val(2);
  const Val D = (Val(pi) * dm) - ((f * l) * sec);
  if (OV_TRY(truthy(D <= Val(0)))) {
    return fail(value_error("the lead is too steep for this friction: the screw cannot raise the load"));
  }
  const Val raise_numerator = ((F * dm) / Val(2)) * (l + ((Val(pi) * f) * dm) * sec);
  const Val T_raise = (raise_numerator / D) + Tc;
  const Val TL = (((F * dm) / Val(2)) * ((((Val(pi) * f) * dm) * sec) - l)) / ((Val(pi) * dm) + ((f * l) * sec));
  const Val T_lower = TL + Tc;
  const Val efficiency = (F * l) / ((Val(2) * Val(pi)) * T_raise);
  const Val self_locking = new_str(OV_TRY(truthy(Val(0) < TL)) ? "yes" : "no");
  return finish_outputs({
      {"T_raise", T_raise},
      {"T_lower", T_lower},
      {"efficiency", efficiency},
      {"self_locking", self_locking},
  });
}

// ---------------------------------------------------------------------------
// Slider-crank and four-bar linkage

// In-line slider-crank: x = r cos(theta) + sqrt(l^2 - r^2 sin^2(theta)), its
// first and second derivatives in theta times omega and omega^2, and the rod
// angle asin(r sin(theta)/l).
ScriptResult slider_crank_kinematics(Val r, Val l, Val theta, Val omega) {
  OV_TRY_VOID(require_positive("r and l", {r, l}));
  OV_TRY_VOID(require_finite("theta and omega", {theta, omega}));
  if (OV_TRY(truthy(l <= r))) return fail(value_error("the connecting rod must be longer than the crank"));

  const Val s = math("sin", theta);
  const Val c = math("cos", theta);
  // l^2 - r^2 sin^2(theta) = (l - r |sin|)(l + r |sin|), with
  // l - r |sin| = (l - r) + r (1 - |sin|) a sum of two exact differences, so
  // a rod barely longer than the crank keeps its digits.
  const Val root = math("sqrt", ((l - r) + r * (Val(1) - abs(s))) * (l + r * abs(s)));
  const Val x = r * c + root;
  const Val dx = (-r) * s - (((r * r) * s) * c) / root;
  const Val d2x = ((-r) * c - ((r * r) * (c * c - s * s)) / root) -
                  (((((pow(r, Val(4)) * s) * s) * c) * c) / pow(root, Val(3)));
  const Val aref = r * pow(abs(omega), Val(2));
  return finish_outputs({
      {"x", x},
      {"v", snap_to_zero(dx * omega, r * abs(omega))},
      {"a", snap_to_zero((d2x * omega) * omega, aref)},
      // asin(r sin(theta) / l) as atan2(r sin(theta), root): next to 90
      // degrees the quotient's rounding would cost the angle its digits.
      {"rod_angle_deg", snap_to_zero(math("degrees", atan2_of(r * s, root)), Val(90.0))},
  });
}

namespace {

// The steps of wrap_degrees' closure, which the four-bar body calls directly.
Val wrapped_degrees(const Val& x) { return ((math("degrees", x) + Val(180.0)) % Val(360.0)) - Val(180.0); }

}  // namespace

ScriptValue wrap_degrees() {
  return ScriptValue::from_function([](std::span<const ScriptValue> arguments) -> ScriptResult {
    return wrapped_degrees(arguments.empty() ? ScriptValue::none() : arguments[0]).result();
  });
}

// Freudenstein's equation K1 cos(th4) - K2 cos(th2) + K3 = cos(th2 - th4) and
// its coupler counterpart, solved by the half-angle substitution: th4 =
// 2 atan2(-B -+ sqrt(B^2 - 4AC), 2A), the minus sign on the open branch.
ScriptResult four_bar_linkage_position(Val a, Val b, Val c, Val d, Val theta2, Val branch) {
  OV_TRY_VOID(require_positive("a, b, c and d", {a, b, c, d}));
  OV_TRY_VOID(require_finite("theta2", {theta2}));

  const Val K1 = d / a;
  const Val K2 = d / c;
  const Val K3 = (((a * a - b * b) + c * c) + d * d) / ((Val(2) * a) * c);
  const Val K4 = d / b;
  const Val K5 = (((c * c - d * d) - a * a) - b * b) / ((Val(2) * a) * b);
  const Val cos2 = math("cos", theta2);
  const Val sin2 = math("sin", theta2);
  const Val A = ((cos2 - K1) - K2 * cos2) + K3;
  const Val B = (-Val(2)) * sin2;
  const Val C = (K1 - (K2 + Val(1)) * cos2) + K3;
  const Val D = ((cos2 - K1) + K4 * cos2) + K5;
  const Val E = (-Val(2)) * sin2;
  const Val F = (K1 + (K4 - Val(1)) * cos2) + K5;
  const Val disc4 = B * B - (Val(4) * A) * C;
  const Val disc3 = E * E - (Val(4) * D) * F;
  if (OV_TRY(truthy(disc4 < Val(0))) || OV_TRY(truthy(disc3 < Val(0)))) {
    return fail(value_error("the linkage cannot be assembled at this input angle"));
  }
  // Links so unequal that a product overflows: an infinite positive
  // discriminant would pass as an assembly and give the angles of the
  // overflow instead of the linkage's.
  for (const Val* discriminant : {&disc4, &disc3}) {
    if (OV_TRY(truthy(*discriminant == Val(inf)))) return fail(ScriptError::overflow());
  }
  const Val sigma = OV_TRY(equals_text(branch, "open")) ? -Val(1) : Val(1);
  const Val theta4 = Val(2) * atan2(-B + sigma * math("sqrt", disc4), Val(2) * A);
  const Val theta3 = Val(2) * atan2(-E + sigma * math("sqrt", disc3), Val(2) * D);

  // wrap = wrap_degrees(), its calls made here without the function value.
  Val mu = abs(wrapped_degrees(theta4 - theta3));
  if (OV_TRY(truthy(Val(90) < mu))) mu = Val(180) - mu;
  return finish_outputs({
      {"theta3_deg", wrapped_degrees(theta3)},
      {"theta4_deg", wrapped_degrees(theta4)},
      {"transmission_angle_deg", mu},
  });
}

// ---------------------------------------------------------------------------
// Rolling bearings

ScriptValue weibull_defaults() {
  thread_local const ScriptValue defaults = [] {
    const auto entry = [](std::string_view name, double value) {
      return std::pair{new_str(name), ScriptValue::from_float(value)};
    };
    return ov::rt::new_dict({entry("x0", 0.02), entry("theta", 4.459), entry("b", 1.483)});
  }();
  return defaults;
}

namespace {

// The values of weibull_parameters, before they are made a tuple.
Fallible<std::array<Val, 3>> weibull_values(const Val& x0, const Val& theta, const Val& b) {
  // The defaults are read at each call (the dict may have been changed);
  // their keys are made once per thread.
  thread_local const ScriptValue keys[] = {new_str("x0"), new_str("theta"), new_str("b")};
  const Val defaults = weibull_defaults();
  const Val x0_ = OV_TRY(is_none(x0)) ? item(defaults, keys[0]) : x0;
  const Val theta_ = OV_TRY(is_none(theta)) ? item(defaults, keys[1]) : theta;
  const Val b_ = OV_TRY(is_none(b)) ? item(defaults, keys[2]) : b;
  if (!(OV_TRY(truthy(Val(0) <= x0_)) && OV_TRY(truthy(x0_ < theta_)) && OV_TRY(truthy(Val(0) < b_)))) {
    return fail(value_error("Weibull parameters need 0 <= x0 < theta and b > 0"));
  }
  return std::array<Val, 3>{x0_, theta_, b_};
}

}  // namespace

ScriptResult weibull_parameters(const Val& x0, const Val& theta, const Val& b) {
  const auto [x0_, theta_, b_] = OV_TRY(weibull_values(x0, theta, b));
  return tuple_of({x0_, theta_, b_}).result();
}

namespace {

Fallible<void> require_reliability(const Val& R) {
  if (!(OV_TRY(truthy(Val(0) < R)) && OV_TRY(truthy(R < Val(1))))) {
    return fail(value_error("the reliability must lie strictly between 0 and 1"));
  }
  return {};
}

// The load-life exponent: 3.0 for a ball bearing, 10/3 for a roller bearing.
Fallible<Val> life_exponent(const Val& kind) {
  return OV_TRY(equals_text(kind, "ball")) ? Val(3.0) : Val(10) / Val(3);
}

// x0 + (theta - x0) (ln 1/R)^(1/b): the life at reliability R as a multiple
// of the rating life.
Fallible<Val> weibull_life_multiple(const Val& R, const Val& x0, const Val& theta, const Val& b) {
  // ln(1/R) without forming 1/R, which would round away the digits of a
  // reliability such as 0.9999999. From one half up R - 1 is exact, so
  // -ln(1 + (R - 1)) keeps every digit next to 1; below one half R - 1
  // rounds (to -1 itself for R up to 2^-54, where ln 0 has no value) and
  // -ln R, at least ln 2 there, is as exact as the logarithm.
  const Val spread = theta - x0;
  const Val log_inverse = OV_TRY(truthy(R < Val(0.5))) ? -math("log", R) : -math("log1p", R - Val(1));
  return x0 + spread * pow(log_inverse, Val(1) / b);
}

}  // namespace

// L10 = LR (C/F)^a; the life at reliability R is x L10 with the Weibull
// multiple x; both in revolutions and in hours at the speed n.
ScriptResult bearing_life_reliability(Val C, Val F, Val n, Val R, Val kind, Val LR, Val x0, Val theta, Val b) {
  OV_TRY_VOID(require_positive("C, F and n", {C, F, n}));
  // A negative rating life would give negative lives.
  OV_TRY_VOID(require_nonnegative("the rating life LR", {LR}));
  OV_TRY_VOID(require_reliability(R));
  const auto [x0_, theta_, b_] = OV_TRY(weibull_values(x0, theta, b));
  const Val a = OV_TRY(life_exponent(kind));

  const Val L10 = LR * pow(C / F, a);
  const Val x = OV_TRY(weibull_life_multiple(R, x0_, theta_, b_));
  const Val rev_per_hour = (n * Val(3600)) / two_pi();
  return finish_outputs({
      {"L10_rev", L10},
      {"L10_hours", L10 / rev_per_hour},
      {"life_multiple", x},
      {"L_rev", L10 * x},
      {"L_hours", (L10 * x) / rev_per_hour},
  });
}

// C10 = af FD (xD/x)^(1/a): the rating a bearing needs for the design life xD
// (in multiples of LR) at reliability R.
ScriptResult bearing_catalog_rating(Val FD, Val LD, Val n, Val R, Val kind, Val af, Val LR, Val x0, Val theta,
                                    Val b) {
  OV_TRY_VOID(require_positive("FD, LD, n and af", {FD, LD, n, af}));
  // The design life is counted in multiples of LR: a zero or negative LR has
  // no rating.
  OV_TRY_VOID(require_positive("the rating life LR", {LR}));
  OV_TRY_VOID(require_reliability(R));
  const auto [x0_, theta_, b_] = OV_TRY(weibull_values(x0, theta, b));
  const Val a = OV_TRY(life_exponent(kind));

  const Val xD = ((LD * n) / two_pi()) / LR;
  const Val load = af * FD;
  const Val x = OV_TRY(weibull_life_multiple(R, x0_, theta_, b_));
  const Val C10 = load * pow(xD / x, Val(1) / a);
  return finish_outputs({{"C10", C10}, {"C10_kN", C10 / Val(1000.0)}, {"design_life_multiple", xD}});
}

// ---------------------------------------------------------------------------
// Disc clutch

// Uniform wear: T = F f (D + d)/4, p_max = 2F/(pi d (D - d)); uniform
// pressure: T = F f (D^3 - d^3)/(3 (D^2 - d^2)), p = 4F/(pi (D^2 - d^2)); the
// torque times the number of friction pairs.
ScriptResult disc_clutch_torque(Val F, Val f, Val D, Val d, Val model, Val pairs) {
  OV_TRY_VOID(require_positive("F, f, D and d", {F, f, D, d}));
  if (OV_TRY(truthy(D <= d))) return fail(value_error("the inner diameter must be smaller than the outer diameter"));
  const ScriptValue count = OV_TRY(pairs.result());
  const bool whole = count.is_bool() || count.is_int() || count.is_big_int();
  if (!(whole && OV_TRY(truthy(Val(1) <= pairs)))) {
    return fail(value_error("the number of friction pairs must be a whole number >= 1"));
  }

  Val T1 = 0.0;
  Val p = 0.0;
  if (OV_TRY(equals_text(model, "uniform wear"))) {
    T1 = ((F * f) * (D + d)) / Val(4);
    const Val face = (Val(pi) * d) * (D - d);
    // A face so large that its size overflows would show no pressure at all.
    if (OV_TRY(truthy(face == Val(inf)))) return fail(ScriptError::overflow());
    p = (Val(2) * F) / face;
  } else {
    // (D^3 - d^3)/(D^2 - d^2) = (D^2 + D d + d^2)/(D + d), and
    // D^2 - d^2 = (D - d)(D + d): no difference of nearly equal powers.
    T1 = ((F * f) * (((D * D) + (D * d)) + (d * d))) / (Val(3) * (D + d));
    p = (Val(4) * F) / (Val(pi) * ((D - d) * (D + d)));
  }
  return finish_outputs({{"T", T1 * pairs}, {"p_max_MPa", p / Val(1000000.0)}});
}

// ---------------------------------------------------------------------------
// Belts

ScriptResult effective_friction(const Val& mu, const Val& theta, const Val& beta) {
  OV_TRY_VOID(require_positive("mu and the wrap angle", {mu, theta}));
  const bool flat = OV_TRY(is_none(beta));
  if (!flat && !(OV_TRY(truthy(Val(0) < beta)) && OV_TRY(truthy(beta < Val(pi))))) {
    return fail(value_error("the groove angle must lie between 0 and 180 degrees"));
  }
  const Val mu_eff = flat ? mu : mu / math("sin", beta / Val(2));
  if (OV_TRY(truthy(Val(50) < mu_eff * theta))) return fail(value_error("mu*theta is unrealistically large (> 50)"));
  return mu_eff.result();
}

// The capstan equation T1 = T2 exp(mu theta), exp(mu theta/sin(beta/2)) for a
// V-belt.
ScriptResult belt_friction_capstan(Val T2, Val mu, Val theta, Val beta) {
  OV_TRY_VOID(require_positive("the slack-side tension T2", {T2}));
  const Val mu_eff = OV_TRY(effective_friction(mu, theta, beta));
  const Val ratio = math("exp", mu_eff * theta);
  // ratio - 1 as expm1(mu theta): a small mu theta keeps its digits.
  return finish_outputs(
      {{"T1", T2 * ratio}, {"ratio", ratio}, {"friction_force", T2 * math("expm1", mu_eff * theta)}});
}

// A belt at its allowable tension T1 with the centrifugal tension Tc = m v^2:
// (T1 - Tc)/(T2 - Tc) = exp(mu theta), and the power (T1 - T2) v.
ScriptResult belt_drive_power(Val T1, Val m, Val v, Val mu, Val theta, Val beta) {
  OV_TRY_VOID(require_positive("T1, m and v", {T1, m, v}));
  const Val mu_eff = OV_TRY(effective_friction(mu, theta, beta));
  const Val Tc = (m * v) * v;
  if (OV_TRY(truthy(T1 <= Tc))) {
    return fail(value_error("the centrifugal tension m v^2 reaches the allowable tension: the belt transmits nothing"));
  }
  const Val T2 = Tc + (T1 - Tc) / math("exp", mu_eff * theta);
  // T1 - T2 = (T1 - Tc)(1 - exp(-mu theta)) = -(T1 - Tc) expm1(-mu theta):
  // a small mu theta keeps its digits.
  const Val P = ((T1 - Tc) * (-math("expm1", (-mu_eff) * theta))) * v;
  return finish_outputs({{"Tc", Tc}, {"T2", T2}, {"P", P}, {"P_kW", P / Val(1000.0)}});
}

// ---------------------------------------------------------------------------
// Bolted joints

namespace {

// The outputs of a bolt group, as the steps of eccentric_bolt_group compute
// them, on doubles: when bolts is a list of 2 to 40 rows (lists or tuples) of
// two Floats, P and e are Floats that pass the checks, and no step fails (a
// square or fsum that overflows, bolts that coincide or a polar sum that
// underflows, no bolt at the largest force). The count is stored once, at
// the end; with no answer nothing is counted and the steps run from the
// start.
struct BoltGroupResults {
  double direct_kN, max_bolt_force_kN;
  std::int64_t critical_bolt;
  double polar_sum_mm2;
};

std::optional<BoltGroupResults> bolt_group_on_doubles(const Val& bolts, const Val& P, const Val& e) {
  ov::rt::RangeNoteUndo undo;  // kept when the doubles give the answer
  constexpr std::size_t most_bolts = 40;
  if (!bolts.ok() || !P.ok() || !e.ok() || !P.value().is_float() || !e.value().is_float()) return std::nullopt;
  if (!bolts.value().is_list() || !bolts.value().list().borrow.readable()) return std::nullopt;
  const Items& rows = bolts.value().list().items;
  const std::size_t n = rows.size();
  if (n < 2 || n > most_bolts) return std::nullopt;
  std::array<double, most_bolts> xs;
  std::array<double, most_bolts> ys;
  for (std::size_t i = 0; i < n; ++i) {
    const ScriptValue& row = rows[i];
    if (row.is_list() && !row.list().borrow.readable()) return std::nullopt;
    if (!row.is_list() && !row.is_tuple()) return std::nullopt;
    const Items& xy = row.is_list() ? row.list().items : row.tuple().items;
    if (xy.size() != 2 || !xy[0].is_float() || !xy[1].is_float()) return std::nullopt;
    xs[i] = xy[0].as_float();
    ys[i] = xy[1].as_float();
  }
  const double load = P.value().as_float();
  const double eccentricity = e.value().as_float();
  // 2 <= n <= 40; P positive; e finite.
  if (!std::isfinite(load) || !(0.0 < load) || !std::isfinite(eccentricity)) return std::nullopt;
  std::uint64_t counter = ov::rt::work_state.counter + 3;

  const auto count = static_cast<double>(n);
  const ov::rt::MathResult x_sum = ov::rt::fsum_f64(std::span(xs.data(), n));
  const ov::rt::MathResult y_sum = ov::rt::fsum_f64(std::span(ys.data(), n));
  if (!x_sum || !y_sum) return std::nullopt;
  const double xc = ov::rt::noted_quotient(*x_sum, count);
  const double yc = ov::rt::noted_quotient(*y_sum, count);
  counter += 2;
  // (x - xc) ** 2 + (y - yc) ** 2 for each bolt; a square raises on overflow.
  std::array<double, most_bolts> squares;
  for (std::size_t i = 0; i < n; ++i) {
    const double dx = xs[i] - xc;
    const double dy = ys[i] - yc;
    const double x_square = ov::rt::note_range(dx, 2.0, ov::rt::detail::library_pow(dx, 2.0));
    const double y_square = ov::rt::note_range(dy, 2.0, ov::rt::detail::library_pow(dy, 2.0));
    if ((std::isinf(x_square) && std::isfinite(dx)) || (std::isinf(y_square) && std::isfinite(dy))) {
      return std::nullopt;
    }
    squares[i] = x_square + y_square;
  }
  counter += 3 * n;
  const ov::rt::MathResult polar_sum = ov::rt::fsum_f64(std::span(squares.data(), n));
  // J <= 0, then J < the least normal double
  if (!polar_sum || !(*polar_sum > 0.0) || !(*polar_sum >= std::numeric_limits<double>::min())) return std::nullopt;
  const double J = *polar_sum;
  counter += 2;

  const double M = ov::rt::noted_product(load, ov::rt::noted_product(eccentricity, 1000.0));
  counter += 2;
  std::array<double, most_bolts> forces;
  for (std::size_t i = 0; i < n; ++i) {
    const double fx = ov::rt::noted_quotient(ov::rt::noted_product(M, ys[i] - yc), J);
    const double fy = ov::rt::noted_quotient(-load, count) - ov::rt::noted_quotient(ov::rt::noted_product(M, xs[i] - xc), J);
    forces[i] = ov::rt::euclidean_norm_f64(fx, fy);
  }
  counter += 8 * n;
  // max(forces): the first largest, by best < f.
  double F_max = forces[0];
  for (std::size_t i = 1; i < n; ++i) F_max = F_max < forces[i] ? forces[i] : F_max;
  counter += n - 1;
  const double threshold = ov::rt::noted_product(F_max, 1.0 - 1e-9);
  counter += 2;
  std::size_t critical = 0;
  while (critical < n && !(threshold <= forces[critical])) ++critical;
  if (critical == n) return std::nullopt;  // StopIteration
  counter += critical + 1;
  // (P / n) / 1000.0, F_max / 1000.0, 1 + i
  counter += 4;

  if (counter > ov::rt::work_state.limit) return std::nullopt;
  ov::rt::work_state.counter = counter;
  undo.keep();
  return BoltGroupResults{ov::rt::noted_quotient(ov::rt::noted_quotient(load, count), 1000.0), ov::rt::noted_quotient(F_max, 1000.0), static_cast<std::int64_t>(critical) + 1, J};
}

}  // namespace

// The elastic method: each bolt carries P/n downward and M r/J perpendicular
// to its radius from the centroid, M = P e, J = sum of r^2.
ScriptResult eccentric_bolt_group(Val bolts, Val P, Val e) {
  if (const std::optional<BoltGroupResults> results = bolt_group_on_doubles(bolts, P, e)) {
    return finish_outputs({
        {"direct_kN", results->direct_kN},
        {"max_bolt_force_kN", results->max_bolt_force_kN},
        {"critical_bolt", Val(results->critical_bolt)},
        {"polar_sum_mm2", results->polar_sum_mm2},
    });
  }
  return detail::eccentric_bolt_group_steps(bolts, P, e);
}

ScriptResult detail::eccentric_bolt_group_steps(const Val& bolts, const Val& P, const Val& e) {
  // bolt_list = [tuple(row) for row in bolts]. A list or tuple row is read in
  // place (nothing here changes it, so it reads as its tuple would); another
  // iterable is collected into a tuple.
  Items bolt_list;
  bolt_list.reserve(40);  // room for the most bolts a group may have
  for (const Val& row : OV_TRY(each(bolts))) {
    const ScriptValue& r = row.value();
    bolt_list.push_back(r.is_list() || r.is_tuple() ? r : OV_TRY(to_tuple(row).result()));
  }
  const auto coordinates = [](const ScriptValue& bolt) -> const Items& {
    return bolt.is_list() ? bolt.list().items : bolt.tuple().items;
  };
  // all(len(bolt) == 2 for bolt in bolt_list) and 2 <= len(bolt_list) <= 40
  bool shaped = std::ranges::all_of(bolt_list, [&](const ScriptValue& bolt) { return coordinates(bolt).size() == 2; });
  const Val n = Val(static_cast<std::int64_t>(bolt_list.size()));
  if (shaped) shaped = OV_TRY(truthy(Val(2) <= n)) && OV_TRY(truthy(n <= Val(40)));
  if (!shaped) return fail(value_error("give 2 to 40 bolts as rows 'x y' (mm)"));
  OV_TRY_VOID(require_positive("the load P", {P}));
  OV_TRY_VOID(require_finite("the eccentricity e", {e}));

  // x, y = bolt
  const auto x_of = [&](const ScriptValue& bolt) { return Val(coordinates(bolt)[0]); };
  const auto y_of = [&](const ScriptValue& bolt) { return Val(coordinates(bolt)[1]); };
  ListBuilder xs(bolt_list.size());
  ListBuilder ys(bolt_list.size());
  for (const ScriptValue& bolt : bolt_list) {
    OV_TRY_VOID(xs.append(x_of(bolt)));
    OV_TRY_VOID(ys.append(y_of(bolt)));
  }
  const Val xc = fsum(std::move(xs).list()) / n;
  const Val yc = fsum(std::move(ys).list()) / n;
  ListBuilder squares(bolt_list.size());
  for (const ScriptValue& bolt : bolt_list) {
    OV_TRY_VOID(squares.append(pow(x_of(bolt) - xc, Val(2)) + pow(y_of(bolt) - yc, Val(2))));
  }
  const Val J = fsum(std::move(squares).list());
  if (OV_TRY(truthy(J <= Val(0)))) return fail(value_error("the bolts must not all coincide"));
  OV_TRY_VOID(require_normal(J, "the bolts are too close together to compute (the polar sum underflows)"));

  const Val e_mm = e * Val(1000.0);
  const Val M = P * e_mm;
  ListBuilder resultants(bolt_list.size());
  for (const ScriptValue& bolt : bolt_list) {
    const Val fx = (M * (y_of(bolt) - yc)) / J;
    const Val fy = (-P) / n - (M * (x_of(bolt) - xc)) / J;
    OV_TRY_VOID(resultants.append(hypot(fx, fy)));
  }
  const Val forces = std::move(resultants).list();
  const Val F_max = max_of({forces});
  // The first bolt within a relative 1e-9 of the largest resultant:
  //   next(i + 1 for i, f in enumerate(forces) if f >= threshold)
  const Val threshold = F_max * (Val(1) - Val(1e-9));
  std::optional<Val> critical;
  const Items& force_items = forces.value().list().items;
  for (std::size_t i = 0; i < force_items.size(); ++i) {
    if (OV_TRY(truthy(threshold <= force_items[i]))) {
      critical = Val(1) + Val(static_cast<std::int64_t>(i));
      break;
    }
  }
  if (!critical) critical = Val(ScriptError::other("StopIteration"));
  return finish_outputs({
      {"direct_kN", (P / n) / Val(1000.0)},
      {"max_bolt_force_kN", F_max / Val(1000.0)},
      {"critical_bolt", *critical},
      {"polar_sum_mm2", J},
  });
}

// T = K F d from the preload, or F = T/(K d) from the torque.
ScriptResult bolt_preload_torque(Val K, Val d, Val F, Val T) {
  if (!(OV_TRY(truthy(math("isfinite", K))) && OV_TRY(truthy(Val(0.05) <= K)) && OV_TRY(truthy(K <= Val(0.5))))) {
    return fail(value_error("the nut (torque) factor K must lie between 0.05 and 0.5 (typically 0.2)"));
  }
  OV_TRY_VOID(require_positive("d", {d}));
  const bool F_none = OV_TRY(is_none(F));
  if (F_none == OV_TRY(is_none(T))) return fail(value_error("give exactly one of the preload F and the torque T"));
  if (!F_none) {
    OV_TRY_VOID(require_positive("F", {F}));
    T = (K * F) * d;
  } else {
    OV_TRY_VOID(require_positive("T", {T}));
    F = T / (K * d);
  }
  return finish_outputs({{"T", T}, {"F", F}, {"F_kN", F / Val(1000.0)}});
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(wahl_factor, "d D F=None"),
    OV_PROCEDURE(helical_compression_spring, "d D Na G F"),
    OV_PROCEDURE(lewis_gear_bending_stress, "Wt F m Y Kv=1.0"),
    OV_PROCEDURE(spur_gear_contact_ratio, "N1 N2 m phi"),
    OV_PROCEDURE(planetary_gear_train, "Ns Nr ws=None wr=None wc=None"),
    OV_PROCEDURE(power_screw_torque, "F dm l f alpha=0.0 fc=0.0 dc=None"),
    OV_PROCEDURE(slider_crank_kinematics, "r l theta omega"),
    OV_PROCEDURE(four_bar_linkage_position, "a b c d theta2 branch"),
    OV_PROCEDURE(bearing_life_reliability, "C F n R kind LR=1e6 x0=None theta=None b=None"),
    OV_PROCEDURE(bearing_catalog_rating, "FD LD n R kind af=1.0 LR=1e6 x0=None theta=None b=None"),
    OV_PROCEDURE(disc_clutch_torque, "F f D d model pairs=1"),
    OV_PROCEDURE(belt_friction_capstan, "T2 mu theta beta=None"),
    OV_PROCEDURE(belt_drive_power, "T1 m v mu theta beta=None"),
    OV_PROCEDURE(eccentric_bolt_group, "bolts P e"),
    OV_PROCEDURE(bolt_preload_torque, "K d F=None T=None"),
};

std::span<const DispatchRow> machine_elements_procedures() { return procedures; }

}  // namespace me
