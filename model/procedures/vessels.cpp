// Pressure vessels: membrane stresses of thin vessels, the Lame solution of a
// thick cylinder, the contact pressure of a shrink fit and the stresses of a
// spinning disk. Stresses are computed in Pa and reported in MPa.
#include "model/procedures/vessels.hpp"

#include <cmath>
#include <span>

namespace me {

namespace {

using ov::rt::max_of;
using ov::rt::truthy;

// A Lame stress at the radius x over the constants (A, B): A - B/(x*x) for
// the radial stress, A + B/(x*x) for the hoop stress.
template <bool Hoop>
Val lame_at(const Val& A, const Val& B, const Val& x) {
  const Val q = x * x;
  const Val t = B / q;
  if constexpr (Hoop) {
    return A + t;
  } else {
    return A - t;
  }
}

// The same as a function value. Called with one radius; a missing radius is
// None, for which the product fails; extra arguments are ignored.
template <bool Hoop>
ScriptValue lame_stress(const ScriptValue& A, const ScriptValue& B) {
  return ScriptValue::from_function([A, B](std::span<const ScriptValue> arguments) -> ScriptResult {
    const Val x = arguments.empty() ? ScriptValue::none() : arguments[0];
    return lame_at<Hoop>(A, B, x).result();
  });
}

}  // namespace

ScriptValue lame_radial_stress(const ScriptValue& A, const ScriptValue& B) { return lame_stress<false>(A, B); }
ScriptValue lame_hoop_stress(const ScriptValue& A, const ScriptValue& B) { return lame_stress<true>(A, B); }

// Membrane stresses of a closed thin vessel under internal pressure:
// cylinder sigma_h = pr/t, sigma_l = pr/(2t); sphere sigma = pr/(2t).
ScriptResult thin_walled_pressure_vessel(Val p, Val r, Val t, Val shape) {
  OV_TRY_VOID(require_positive("p, r and t", {p, r, t}));
  if (OV_TRY(truthy((r / t) < Val(10)))) {
    return fail(value_error("r/t is below 10: the wall is not thin (use the thick-walled cylinder)"));
  }

  const bool cylinder = OV_TRY(truthy(shape == Val(ov::rt::new_str("cylinder"))));
  const Val sigma_h = cylinder ? (p * r) / t : (p * r) / (Val(2) * t);
  const Val sigma_l = cylinder ? (p * r) / (Val(2) * t) : sigma_h;

  return finish_outputs({
      {"hoop_MPa", sigma_h / Val(1e6)},
      {"longitudinal_MPa", sigma_l / Val(1e6)},
      {"tau_inplane_MPa", ((sigma_h - sigma_l) / Val(2)) / Val(1e6)},
      {"tau_abs_MPa", (sigma_h / Val(2)) / Val(1e6)},
  });
}

// The Lame solution of a thick cylinder under internal and external pressure:
// sigma_r = A - B/r^2, sigma_t = A + B/r^2, closed-end axial stress A.
ScriptResult thick_walled_cylinder(Val p_inner, Val p_outer, Val a, Val b, Val r) {
  OV_TRY_VOID(require_nonnegative("the pressures", {p_inner, p_outer}));
  OV_TRY_VOID(require_positive("a and b", {a, b}));
  if (OV_TRY(truthy(b <= a))) {
    return fail(value_error("the inner radius a must be smaller than the outer radius b"));
  }
  if (OV_TRY(truthy(p_inner == Val(0))) && OV_TRY(truthy(p_outer == Val(0)))) {
    return fail(value_error("at least one pressure must be positive"));
  }
  // Without a radius the stresses are evaluated at the bore.
  if (OV_TRY(is_none(r))) r = a;
  if (!(OV_TRY(truthy(a <= r)) && OV_TRY(truthy(r <= b)))) {
    return fail(value_error("the radius r must lie in the wall (a <= r <= b)"));
  }

  const Val A = OV_TRY(((((p_inner * a) * a) - ((p_outer * b) * b)) / ((b * b) - (a * a))).result());
  const Val B = OV_TRY(((((((p_inner - p_outer) * a) * a) * b) * b) / ((b * b) - (a * a))).result());
  // sigma_r = lame_radial_stress(A, B) and sigma_t = lame_hoop_stress(A, B),
  // each called with one radius: the same steps without a function value.
  const auto sigma_r = [&](const Val& x) { return lame_at<false>(A, B, x); };
  const auto sigma_t = [&](const Val& x) { return lame_at<true>(A, B, x); };

  // A stress of at most 1e-12 times the larger pressure is round-off: it reads 0.
  const Val pref = max_of({p_inner, p_outer});
  // The largest shear at the bore, half the difference of hoop and radial
  // stress there (the hoop stress evaluated first); the axial stress does not
  // enter.
  const auto shear_at_bore = [&] {
    const Val hoop = sigma_t(a);
    const Val radial = sigma_r(a);
    return (hoop - radial) / Val(2);
  };
  return finish_outputs({
      {"sr_MPa", snap_to_zero(sigma_r(r), pref) / Val(1e6)},
      {"st_MPa", snap_to_zero(sigma_t(r), pref) / Val(1e6)},
      {"st_inner_MPa", snap_to_zero(sigma_t(a), pref) / Val(1e6)},
      {"st_outer_MPa", snap_to_zero(sigma_t(b), pref) / Val(1e6)},
      {"tau_max_inner_MPa", snap_to_zero(shear_at_bore(), pref) / Val(1e6)},
      {"sz_closed_MPa", snap_to_zero(A, pref) / Val(1e6)},
  });
}

// The contact pressure of an interference fit between a hub and a solid or
// hollow shaft of one material, and the hoop stresses at the interface.
ScriptResult shrink_fit_pressure(Val delta, Val R, Val ro, Val E, Val ri) {
  OV_TRY_VOID(require_positive("delta, R, ro and E", {delta, R, ro, E}));
  OV_TRY_VOID(require_nonnegative("ri", {ri}));
  if (!(OV_TRY(truthy(ri < R)) && OV_TRY(truthy(R < ro)))) {
    return fail(value_error("need ri < R < ro (shaft bore < interface < hub outer radius)"));
  }

  const Val p = ((((E * delta) / (Val(2) * pow(R, Val(3)))) * ((ro * ro) - (R * R))) * ((R * R) - (ri * ri))) /
                ((ro * ro) - (ri * ri));
  const Val sigma_hub = (p * ((ro * ro) + (R * R))) / ((ro * ro) - (R * R));
  const Val sigma_shaft = ((-p) * ((R * R) + (ri * ri))) / ((R * R) - (ri * ri));

  return finish_outputs({
      {"p_MPa", p / Val(1e6)},
      {"hub_hoop_MPa", sigma_hub / Val(1e6)},
      {"shaft_hoop_MPa", sigma_shaft / Val(1e6)},
  });
}

// The largest stresses of a thin disk of uniform thickness spinning freely,
// solid (ri = 0) or with a central hole of any size.
ScriptResult rotating_disk_stresses(Val rho, Val omega, Val nu, Val ro, Val ri) {
  OV_TRY_VOID(require_positive("rho, omega and ro", {rho, omega, ro}));
  OV_TRY_VOID(require_nonnegative("ri", {ri}));
  if (!(OV_TRY(truthy(Val(0) <= nu)) && OV_TRY(truthy(nu < Val(0.5))))) {
    return fail(value_error("Poisson's ratio must lie in [0, 0.5)"));
  }
  if (OV_TRY(truthy(ro <= ri))) {
    return fail(value_error("the bore radius must be smaller than the outer radius"));
  }

  const Val k = (((Val(3) + nu) / Val(8)) * rho) * pow(omega, Val(2));
  // A solid disk has its largest stresses at the centre, where hoop and radial
  // stress are equal; a hole, however small, doubles the hoop stress at its
  // edge and moves the largest radial stress to sqrt(ri ro).
  const bool solid = OV_TRY(truthy(ri == Val(0)));
  Val hoop_max = 0.0;
  Val radial_max = 0.0;
  Val r_radial_max = 0.0;
  if (solid) {
    const Val s0 = (k * ro) * ro;
    hoop_max = s0;
    radial_max = s0;
  } else {
    hoop_max = ((((Val(3) + nu) / Val(4)) * rho) * pow(omega, Val(2))) *
               ((ro * ro) + ((((Val(1) - nu) / (Val(3) + nu)) * ri) * ri));
    radial_max = k * pow(ro - ri, Val(2));
    r_radial_max = math("sqrt", ri * ro);
  }
  const Val hoop_rim = ((((Val(3) + nu) / Val(4)) * rho) * pow(omega, Val(2))) *
                       ((ri * ri) + ((((Val(1) - nu) / (Val(3) + nu)) * ro) * ro));

  return finish_outputs({
      {"hoop_max_MPa", hoop_max / Val(1e6)},
      {"radial_max_MPa", radial_max / Val(1e6)},
      {"r_radial_max", r_radial_max},
      {"hoop_rim_MPa", hoop_rim / Val(1e6)},
  });
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(thin_walled_pressure_vessel, "p r t shape"),
    OV_PROCEDURE(thick_walled_cylinder, "pi po a b r=None"),
    OV_PROCEDURE(shrink_fit_pressure, "delta R ro E ri=0.0"),
    OV_PROCEDURE(rotating_disk_stresses, "rho omega nu ro ri=0.0"),
};

std::span<const DispatchRow> vessels_procedures() { return procedures; }

}  // namespace me
