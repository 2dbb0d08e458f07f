#include "model/procedures/statics.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "engine/runtime/containers.hpp"
#include "engine/runtime/equality.hpp"

namespace me {

namespace rt = ov::rt;

namespace {

// The function of an angle in degrees: the exact value of a sine or cosine
// when theta is a whole number of quarter turns, else f of theta in radians,
//   {0.0: at[0], 90.0: at[1], 180.0: at[2], 270.0: at[3]}.get(theta % 360.0, f(radians))
// The fallback is computed on every call, from theta itself (not from the
// reduced angle), so off the quarter turns the value is the plain one. The
// table is looked up without building it: its keys are floats, so the value
// is the first whose key equals the reduced angle.
Val in_degrees(const Val& theta, ov::rt::MathName f, const std::array<double, 4>& at) {
  const Val reduced = theta % Val(360.0);
  if (!reduced.ok()) return reduced;
  const Val fallback = math(f, to_radians(theta));
  if (!fallback.ok()) return fallback;
  for (std::size_t quarter = 0; quarter < at.size(); ++quarter) {
    const ScriptValue key = ScriptValue::from_float(90.0 * static_cast<double>(quarter));
    if (rt::values_equal(reduced.value(), key)) return at[quarter];
  }
  return fallback;
}

// [f * component(t) for f, t in zip(F, theta)], formed in input order.
ScriptResult resolved(const Items& forces, const Items& angles, Val (*component)(const Val&)) {
  Items products;
  for (std::size_t i = 0; i < forces.size() && i < angles.size(); ++i) {
    products.push_back(OV_TRY((Val(forces[i]) * component(angles[i])).result()));
  }
  return rt::new_list(std::move(products));
}

}  // namespace

Val sin_degrees(const Val& theta) { return in_degrees(theta, "sin", {0.0, 1.0, 0.0, -1.0}); }

Val cos_degrees(const Val& theta) { return in_degrees(theta, "cos", {1.0, 0.0, -1.0, 0.0}); }

// Lami's theorem for a weight W hung from two cables rising at alpha (to the
// left) and beta (to the right) above the horizontal.
ScriptResult two_cable_equilibrium(Val W, Val alpha, Val beta) {
  OV_TRY_VOID(require_positive("the weight W", {W}));
  const std::pair<std::string_view, const Val&> angles[] = {{"alpha", alpha}, {"beta", beta}};
  for (const auto& [name, angle] : angles) {
    // 0 < angle < pi / 2, the upper bound computed only when the lower holds.
    if (!OV_TRY(truthy(Val(0) < angle)) || !OV_TRY(truthy(angle < Val(pi) / Val(2)))) {
      return fail(value_error(std::string(name) +
                                      " must lie strictly between 0 and 90 degrees (measured from the horizontal)"));
    }
  }
  const Val s = math("sin", alpha + beta);
  const Val T1 = (W * math("cos", beta)) / s;
  const Val T2 = (W * math("cos", alpha)) / s;
  return finish_outputs({{"T1", T1}, {"T2", T2}});
}

// The resultant of forces F[i] acting through one point at directions
// theta[i] (degrees, counterclockwise from +x).
ScriptResult resultant_of_concurrent_forces(Val F, Val theta) {
  if (OV_TRY(truthy(len(F) != len(theta)))) {
    return fail(value_error("F and theta must have the same number of entries"));
  }
  OV_TRY_VOID(require_finite("each force and angle", OV_TRY((F + theta).result())));
  const Items forces = OV_TRY(rt::collect_items(F.value()));
  const Items angles = OV_TRY(rt::collect_items(theta.value()));
  // Every magnitude is compared before the answer is used.
  bool any_negative = false;
  for (const ScriptValue& f : forces) {
    if (OV_TRY(truthy(Val(f) < Val(0)))) any_negative = true;
  }
  if (any_negative) {
    return fail(value_error("force magnitudes must be zero or positive (give the direction by the angle)"));
  }
  const Val total = rt::lift([](const ScriptValue& items) { return rt::builtin_sum(items); }, F);
  if (OV_TRY(truthy(total <= Val(0)))) {
    return fail(value_error("at least one force must be non-zero"));
  }

  // The quarter-turn values are exact, so forces along the axes leave no
  // round-off; what the sums leave is cleaned relative to the total force.
  const Val Rx = snap_to_zero(fsum(resolved(forces, angles, cos_degrees)), total);
  const Val Ry = snap_to_zero(fsum(resolved(forces, angles, sin_degrees)), total);
  const Val R = hypot(Rx, Ry);
  // A total that overflowed gives an infinite bound, below which every
  // resultant would count as cancelled; then nothing cancels.
  const Val cancel_bound = tolerance(Val(1e-12), total);
  const bool bound_overflowed = cancel_bound.ok() && cancel_bound.value().is_float() &&
                                std::isinf(cancel_bound.value().as_float());
  if (!bound_overflowed && OV_TRY(truthy(R <= cancel_bound))) {
    // Forces that cancel: reported as a zero resultant with direction 0.
    return finish_outputs({{"R", Val(0.0)}, {"Rx", Val(0.0)}, {"Ry", Val(0.0)}, {"direction_deg", Val(0.0)}});
  }
  // A snapped component is +0.0, so a resultant along -x points at 180, not -180.
  return finish_outputs({{"R", R}, {"Rx", Rx}, {"Ry", Ry}, {"direction_deg", math("degrees", atan2(Ry, Rx))}});
}

// M = (x - x0) Fy - (y - y0) Fx, counterclockwise positive, and the distance
// d = |M| / |F| from the centre (x0, y0) to the line of action.
ScriptResult moment_of_a_force(Val Fx, Val Fy, Val x, Val y, Val x0, Val y0) {
  OV_TRY_VOID(require_finite("every component and coordinate", {Fx, Fy, x, y, x0, y0}));
  const Val F = hypot(Fx, Fy);
  if (OV_TRY(truthy(F == Val(0)))) return fail(value_error("the force must not be zero"));
  const Val dx = x - x0;
  const Val dy = y - y0;
  Val M = dx * Fy - dy * Fx;
  // A residue of M within round-off of F times the lever distance is zero:
  // the line of action passes through the centre.
  M = snap_to_zero(M, F * hypot(dx, dy));
  const Val d = rt::abs(M) / F;
  return finish_outputs({{"M", M}, {"d", d}});
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(two_cable_equilibrium, "W alpha beta"),
    OV_PROCEDURE(resultant_of_concurrent_forces, "F theta"),
    OV_PROCEDURE(moment_of_a_force, "Fx Fy x y x0=0.0 y0=0.0"),
};

std::span<const DispatchRow> statics_procedures() { return procedures; }

}  // namespace me
