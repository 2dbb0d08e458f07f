// Torsion of circular shafts: tau = T r/J and phi = T L/(G J), with
// J = pi (D^4 - d^4)/32. Stresses are computed in Pa and reported in MPa,
// angles in radians and degrees.
#include "model/procedures/torsion.hpp"

#include <span>

namespace me {

namespace {

using ov::rt::each;
using ov::rt::len;
using ov::rt::max_of;
using ov::rt::slice;
using ov::rt::truthy;

}  // namespace

ScriptResult circular_shaft_torsion(const Val& T, const Val& D, const Val& L, const Val& G, const Val& d) {
  // The label names the outer diameter "d", the solid shaft's symbol, for
  // both capabilities.
  OV_TRY_VOID(require_positive("T, d, L and G", {T, D, L, G}));
  OV_TRY_VOID(require_nonnegative("the inner diameter", {d}));
  if (OV_TRY(truthy(D <= d))) return fail(value_error("the inner diameter must be smaller than the outer diameter"));

  // D^4 - d^4 = (D - d)(D + d)(D^2 + d^2): D - d is exact for a thin wall,
  // so a thin tube keeps its digits.
  const Val J = (Val(pi) * (((D - d) * (D + d)) * ((D * D) + (d * d)))) / Val(32);
  const Val tau = (T * (D / Val(2))) / J;
  const Val twist = (T * L) / (G * J);
  return finish_outputs({
      {"tau_max_MPa", tau / Val(1e6)},
      // The stress grows linearly with the radius: tau_max scaled by d/D.
      {"tau_inner_MPa", ((tau * d) / D) / Val(1e6)},
      {"twist_rad", twist},
      {"twist_deg", math("degrees", twist)},
      {"J", J},
  });
}

// A solid shaft is the hollow one with no bore.
ScriptResult solid_shaft_torsion(Val T, Val d, Val L, Val G) { return circular_shaft_torsion(T, d, L, G, Val(0.0)); }

ScriptResult hollow_shaft_torsion(Val T, Val D, Val d, Val L, Val G) {
  OV_TRY_VOID(require_positive("the inner diameter d (use the solid shaft for d = 0)", {d}));
  return circular_shaft_torsion(T, D, L, G, d);
}

// The torque a shaft transmits at power P and speed n (rad/s), and the
// smallest solid shaft that carries it within the allowable shear stress:
// d = (16 T/(pi tau))^(1/3).
ScriptResult shaft_power_transmission(Val P, Val n, Val tau_allow) {
  OV_TRY_VOID(require_positive("P, n and the allowable shear stress", {P, n, tau_allow}));
  const Val T = P / n;
  const Val x = (Val(16) * T) / (Val(pi) * tau_allow);
  const Val d_min = pow(x, Val(1) / Val(3));
  return finish_outputs({
      {"T", T},
      {"d_min_mm", d_min * Val(1000.0)},
      {"frequency_Hz", n / (Val(2) * Val(pi))},
  });
}

// Solid segments in series under one torque: the twists add up, and the
// largest stress is at the surface of the thinnest segment. Lengths and
// diameters are lists in mm.
ScriptResult stepped_shaft_twist(Val T, Val lengths, Val diameters, Val G) {
  OV_TRY_VOID(require_positive("T and G", {T, G}));
  if (OV_TRY(truthy(len(lengths) != len(diameters)))) {
    return fail(value_error("lengths and diameters must have the same number of entries"));
  }
  // Every length first, then every diameter; the message names no entry.
  for (const Val& value : OV_TRY(each(slice(lengths) + slice(diameters)))) {
    OV_TRY_VOID(require_positive("every length and diameter", {value}));
  }

  Val phi = 0.0;
  Val tau = 0.0;
  for (const auto& [L_i, d_i] : OV_TRY(ov::rt::zipped(lengths, diameters))) {
    const Val J_i = (Val(pi) * pow(d_i * Val(0.001), Val(4))) / Val(32);
    // phi += ...: phi is a float, for which += is +.
    phi = phi + (((T * L_i) * Val(0.001)) / (G * J_i));
    tau = max_of({tau, (((T * d_i) * Val(0.001)) / Val(2)) / J_i});
  }
  return finish_outputs({
      {"twist_rad", phi},
      {"twist_deg", math("degrees", phi)},
      {"tau_max_MPa", tau / Val(1000000.0)},
  });
}

// A torque T0 applied between two built-in ends: the two parts turn the
// loaded section by the same angle (TA f1 = TB f2) and the reactions add up
// to T0.
ScriptResult statically_indeterminate_shaft(Val T0, Val a, Val b, Val d1, Val d2, Val G) {
  OV_TRY_VOID(require_positive("T0, a, b, d1, d2 and G", {T0, a, b, d1, d2, G}));
  const Val J1 = (Val(pi) * pow(d1, Val(4))) / Val(32);
  const Val J2 = (Val(pi) * pow(d2, Val(4))) / Val(32);
  // The torsional flexibilities of the two parts.
  const Val f1 = a / (G * J1);
  const Val f2 = b / (G * J2);
  // Each reaction is its own share of T0, so that a part far stiffer than
  // the other leaves the smaller reaction its digits (T0 - TA would keep
  // only the rounding of TA).
  const Val TA = (T0 * f2) / (f1 + f2);
  const Val TB = (T0 * f1) / (f1 + f2);
  const Val phi = TA * f1;
  return finish_outputs({
      {"TA", TA},
      {"TB", TB},
      {"tau1_MPa", (((TA * d1) / Val(2)) / J1) / Val(1000000.0)},
      {"tau2_MPa", (((TB * d2) / Val(2)) / J2) / Val(1000000.0)},
      {"twist_at_load_deg", math("degrees", phi)},
  });
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(solid_shaft_torsion, "T d L G"),
    OV_PROCEDURE(hollow_shaft_torsion, "T D d L G"),
    OV_PROCEDURE(shaft_power_transmission, "P n tau_allow"),
    OV_PROCEDURE(stepped_shaft_twist, "T lengths diameters G"),
    OV_PROCEDURE(statically_indeterminate_shaft, "T0 a b d1 d2 G"),
};

std::span<const DispatchRow> torsion_procedures() { return procedures; }

}  // namespace me
