// Vibrations of a spring-mass system with one degree of freedom: its natural
// frequency and damping, its free response, its steady response to a harmonic
// or an unbalance force, and the isolation of its mounts.
#include "model/procedures/vibrations.hpp"

namespace me {

namespace {

using ov::rt::new_str;
using ov::rt::truthy;

// 2 pi, the int 2 times the float pi, formed afresh where a formula has it.
Val two_pi() { return Val(2) * Val(pi); }

}  // namespace

Val standard_gravity() { return 9.80665; }

// omega_n = sqrt(k/m), f_n = omega_n/(2 pi), T = 2 pi/omega_n and the static
// deflection m g/k in mm.
ScriptResult sdof_natural_frequency(Val m, Val k) {
  OV_TRY_VOID(require_positive("m and k", {m, k}));

  const Val omega_n = math("sqrt", k / m);
  const Val f_n = omega_n / two_pi();
  const Val period = two_pi() / omega_n;
  const Val static_deflection_mm = ((m * standard_gravity()) / k) * Val(1000.0);

  return finish_outputs({
      {"omega_n", omega_n},
      {"f_n", f_n},
      {"period", period},
      {"static_deflection_mm", static_deflection_mm},
  });
}

// zeta = c/c_c with c_c = 2 sqrt(k m); below critical damping the damped
// frequency omega_n sqrt(1 - zeta^2) and the logarithmic decrement.
ScriptResult damped_sdof_parameters(Val m, Val c, Val k) {
  OV_TRY_VOID(require_positive("m and k", {m, k}));
  OV_TRY_VOID(require_nonnegative("c", {c}));

  const Val omega_n = math("sqrt", k / m);
  const Val c_critical = Val(2) * math("sqrt", k * m);
  const Val zeta = c / c_critical;
  Val omega_d = 0.0;
  Val log_decrement = 0.0;
  Val regime = new_str("underdamped");
  if (OV_TRY(truthy(zeta < Val(1)))) {
    omega_d = omega_n * math("sqrt", Val(1) - zeta * zeta);
    log_decrement = (two_pi() * zeta) / math("sqrt", Val(1) - zeta * zeta);
  } else {
    // Exactly critical only at zeta == 1: no tolerance.
    regime = new_str(OV_TRY(truthy(zeta == Val(1))) ? "critically damped" : "overdamped");
  }
  const Val f_d = omega_d / two_pi();

  return finish_outputs({
      {"omega_n", omega_n},
      {"zeta", zeta},
      {"omega_d", omega_d},
      {"f_d", f_d},
      {"c_critical", c_critical},
      {"log_decrement", log_decrement},
      {"regime", regime},
  });
}

// The displacement and velocity at t of a system released from x0 with v0:
// critically damped within 1e-9 of zeta = 1, else under- or overdamped.
ScriptResult sdof_free_response(Val m, Val c, Val k, Val x0, Val v0, Val t) {
  OV_TRY_VOID(require_positive("m and k", {m, k}));
  OV_TRY_VOID(require_nonnegative("c and t", {c, t}));
  OV_TRY_VOID(require_finite("x0 and v0", {x0, v0}));

  const Val omega_n = math("sqrt", k / m);
  const Val c_c = Val(2) * math("sqrt", k * m);
  const Val zeta = c / c_c;

  Val x = 0.0;
  Val v = 0.0;
  if (OV_TRY(truthy(abs(zeta - Val(1)) < Val(1e-9)))) {
    // x = (x0 + (v0 + wn x0) t) e^(-wn t)
    const Val E = math("exp", (-omega_n) * t);
    x = (x0 + (v0 + omega_n * x0) * t) * E;
    v = (v0 - (omega_n * (v0 + omega_n * x0)) * t) * E;
  } else if (OV_TRY(truthy(zeta < Val(1)))) {
    // x = e^(-zeta wn t) (x0 cos wd t + B sin wd t), B = (v0 + zeta wn x0)/wd
    const Val omega_d = omega_n * math("sqrt", Val(1) - zeta * zeta);
    const Val B = (v0 + (zeta * omega_n) * x0) / omega_d;
    const Val E = math("exp", ((-zeta) * omega_n) * t);
    const Val cs = math("cos", omega_d * t);
    const Val sn = math("sin", omega_d * t);
    x = E * (x0 * cs + B * sn);
    v = E * ((((-zeta) * omega_n) * (x0 * cs + B * sn)) + (omega_d * ((-x0) * sn + B * cs)));
  } else {
    // x = A1 e^(r1 t) + A2 e^(r2 t) with the two negative rates r1, r2.
    const Val s = omega_n * math("sqrt", zeta * zeta - Val(1));
    const Val r1 = (-zeta) * omega_n + s;
    const Val r2 = (-zeta) * omega_n - s;
    const Val A1 = (v0 - r2 * x0) / (r1 - r2);
    const Val A2 = (r1 * x0 - v0) / (r1 - r2);
    x = A1 * math("exp", r1 * t) + A2 * math("exp", r2 * t);
    v = (A1 * r1) * math("exp", r1 * t) + (A2 * r2) * math("exp", r2 * t);
  }

  return finish_outputs({{"x", x}, {"x_mm", x * Val(1000.0)}, {"v", v}});
}

// X = F0/sqrt((k - m w^2)^2 + (c w)^2), the phase lag atan2(c w, k - m w^2).
ScriptResult forced_vibration_amplitude(Val m, Val c, Val k, Val F0, Val omega) {
  OV_TRY_VOID(require_positive("m, k, F0 and omega", {m, k, F0, omega}));
  OV_TRY_VOID(require_nonnegative("c", {c}));

  const Val re = k - (m * pow(omega, Val(2)));
  Val im = c * omega;
  if (OV_TRY(truthy(re == Val(0))) && OV_TRY(truthy(im == Val(0)))) {
    return fail(value_error("undamped resonance: the amplitude grows without bound"));
  }
  // A damping of -0.0 passes the check and would turn the phase of 180
  // degrees above resonance into -180: the lag of no damping is +0.0.
  if (OV_TRY(truthy(im == Val(0)))) im = 0.0;
  const Val X = F0 / hypot(re, im);
  const Val omega_n = math("sqrt", k / m);

  return finish_outputs({
      {"X", X},
      {"X_mm", X * Val(1000.0)},
      {"phase_deg", math("degrees", atan2(im, re))},
      {"magnification", (k * X) / F0},
      {"r", omega / omega_n},
  });
}

// X = mu e w^2/sqrt((k - M w^2)^2 + (c w)^2) and the force through the mounts
// F_T = X sqrt(k^2 + (c w)^2).
ScriptResult rotating_unbalance_response(Val M, Val mu, Val e, Val k, Val c, Val omega) {
  OV_TRY_VOID(require_positive("M, mu, e, k and omega", {M, mu, e, k, omega}));
  OV_TRY_VOID(require_nonnegative("c", {c}));
  if (OV_TRY(truthy(M <= mu))) return fail(value_error("the unbalanced mass must be part of the total mass M"));

  const Val re = k - (M * pow(omega, Val(2)));
  const Val im = c * omega;
  const Val den = hypot(re, im);
  if (OV_TRY(truthy(den == Val(0)))) return fail(value_error("undamped resonance"));
  const Val X = ((mu * e) * pow(omega, Val(2))) / den;
  const Val F_T = X * hypot(k, c * omega);

  return finish_outputs({
      {"X", X},
      {"X_mm", X * Val(1000.0)},
      {"F_transmitted", F_T},
      {"F_unbalance", (mu * e) * pow(omega, Val(2))},
  });
}

// TR = sqrt((1 + (2 zeta r)^2)/((1 - r^2)^2 + (2 zeta r)^2)) and the isolation
// 1 - TR in percent where TR < 1.
ScriptResult vibration_transmissibility(Val zeta, Val r) {
  OV_TRY_VOID(require_nonnegative("zeta", {zeta}));
  OV_TRY_VOID(require_positive("the frequency ratio r", {r}));

  const Val num = Val(1) + pow((Val(2) * zeta) * r, Val(2));
  const Val first = pow(Val(1) - (r * r), Val(2));
  const Val den = first + pow((Val(2) * zeta) * r, Val(2));
  if (OV_TRY(truthy(den == Val(0)))) {
    return fail(value_error("undamped resonance: the transmissibility is unbounded"));
  }
  const Val TR = math("sqrt", num / den);
  const Val isolation_percent = OV_TRY(truthy(TR < Val(1))) ? (Val(1) - TR) * Val(100) : Val(0.0);

  return finish_outputs({{"TR", TR}, {"isolation_percent", isolation_percent}});
}

// The undamped isolator with TR = 1/(r^2 - 1): r = sqrt(1 + 1/TR) and the
// stiffness k = m (omega/r)^2 that puts omega_n = omega/r.
ScriptResult vibration_isolator_design(Val m, Val omega, Val TR) {
  OV_TRY_VOID(require_positive("m and omega", {m, omega}));
  if (!(OV_TRY(truthy(Val(0) < TR)) && OV_TRY(truthy(TR < Val(1))))) {
    return fail(value_error("the target transmissibility must lie strictly between 0 and 1"));
  }

  const Val r = math("sqrt", Val(1) + (Val(1) / TR));
  const Val omega_n = omega / r;
  const Val k = m * pow(omega_n, Val(2));

  return finish_outputs({
      {"k", k},
      {"f_n", omega_n / two_pi()},
      {"r", r},
      {"static_deflection_mm", ((m * standard_gravity()) / k) * Val(1000.0)},
  });
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(sdof_natural_frequency, "m k"),
    OV_PROCEDURE(damped_sdof_parameters, "m c k"),
    OV_PROCEDURE(sdof_free_response, "m c k x0 v0 t"),
    OV_PROCEDURE(forced_vibration_amplitude, "m c k F0 omega"),
    OV_PROCEDURE(rotating_unbalance_response, "M mu e k c omega"),
    OV_PROCEDURE(vibration_transmissibility, "zeta r"),
    OV_PROCEDURE(vibration_isolator_design, "m omega TR"),
};

std::span<const DispatchRow> vibrations_procedures() { return procedures; }

}  // namespace me
