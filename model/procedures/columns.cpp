// Columns: ideal elastic buckling by Euler's formula, the Johnson parabola
// below the transition slenderness, and the secant formula for a pinned
// column under an eccentric load. Inputs are in SI; loads are reported in N
// or kN and stresses in MPa.
#include "model/procedures/columns.hpp"

#include <span>
#include <string_view>

#include "engine/runtime/equality.hpp"

namespace me {

namespace {

using ov::rt::equals_text;
using ov::rt::truthy;

Val text(const char* s) { return ov::rt::new_str(s); }

}  // namespace

ScriptResult effective_length_factor(const Val& ends) {
  if (OV_TRY(equals_text(ends, "pinned-pinned"))) return ScriptValue::from_float(1.0);
  if (OV_TRY(equals_text(ends, "fixed-free"))) return ScriptValue::from_float(2.0);
  if (OV_TRY(equals_text(ends, "fixed-fixed"))) return ScriptValue::from_float(0.5);
  // Fixed-pinned: the first positive root of tan x = x past pi, by 200
  // halvings of its bracket; tan x - x is negative just past pi and grows
  // without bound toward 1.5 pi.
  Val lo = Val(pi) + Val(1e-9);
  Val hi = (Val(1.5) * Val(pi)) - Val(1e-9);
  for (int halving = 0; halving < 200; ++halving) {
    const Val mid = (lo + hi) / Val(2);
    if (OV_TRY(truthy(Val(0) < (math("tan", mid) - mid)))) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  const Val x = (lo + hi) / Val(2);
  return (Val(pi) / x).result();
}

// The critical load of an ideal straight elastic column, P_cr = pi^2 E I / (K L)^2,
// and with the area its critical stress and slenderness ratio.
ScriptResult euler_buckling(Val E, Val I, Val L, Val ends, Val A) {
  OV_TRY_VOID(require_positive("E, I and L", {E, I, L}));
  const Val K = effective_length_factor(ends);
  const Val Le = K * L;
  const Val P_cr = ((pow(Val(pi), Val(2)) * E) * I) / pow(Le, Val(2));
  const Val P_cr_kN = P_cr / Val(1000.0);
  if (OV_TRY(is_none(A))) return finish_outputs({{"P_cr", P_cr}, {"P_cr_kN", P_cr_kN}, {"K", K}, {"Le", Le}});
  OV_TRY_VOID(require_positive("A", {A}));
  return finish_outputs({
      {"P_cr", P_cr},
      {"P_cr_kN", P_cr_kN},
      {"K", K},
      {"Le", Le},
      {"sigma_cr_MPa", (P_cr / A) / Val(1000000.0)},
      {"slenderness", Le / math("sqrt", I / A)},
  });
}

// The critical stress of a centrically loaded column: the Johnson parabola
// below the transition slenderness C_c = sqrt(2 pi^2 E / Sy), Euler's formula
// from it on; the two meet at Sy / 2.
ScriptResult johnson_column(Val Sy, Val E, Val L, Val r, Val ends, Val A) {
  OV_TRY_VOID(require_positive("Sy, E, L and r", {Sy, E, L, r}));
  const Val K = effective_length_factor(ends);
  const Val slenderness = (K * L) / r;
  const Val C_c = math("sqrt", ((Val(2) * pow(Val(pi), Val(2))) * E) / Sy);
  const bool johnson = OV_TRY(truthy(slenderness < C_c));
  const Val sigma_cr = johnson ? Sy - (pow((Sy * slenderness) / (Val(2) * Val(pi)), Val(2)) / E)
                               : (pow(Val(pi), Val(2)) * E) / pow(slenderness, Val(2));
  const Val regime = text(johnson ? "Johnson" : "Euler");
  const Val sigma_cr_MPa = sigma_cr / Val(1000000.0);
  if (OV_TRY(is_none(A))) {
    return finish_outputs({
        {"slenderness", slenderness},
        {"transition_slenderness", C_c},
        {"regime", regime},
        {"sigma_cr_MPa", sigma_cr_MPa},
    });
  }
  OV_TRY_VOID(require_positive("A", {A}));
  return finish_outputs({
      {"slenderness", slenderness},
      {"transition_slenderness", C_c},
      {"regime", regime},
      {"sigma_cr_MPa", sigma_cr_MPa},
      {"P_cr_kN", (sigma_cr * A) / Val(1000.0)},
  });
}

// A pinned column under a load P at eccentricity e: by the secant formula
// sigma_max = P/A (1 + e c / r^2 sec(k L / 2)), k = sqrt(P / (E I)).
ScriptResult secant_column(Val P, Val e, Val L, Val A, Val I, Val c, Val E) {
  OV_TRY_VOID(require_positive("P, L, A, I, c and E", {P, L, A, I, c, E}));
  OV_TRY_VOID(require_nonnegative("the eccentricity e", {e}));
  constexpr std::string_view no_equilibrium = "the load reaches the Euler load of the pinned column: no equilibrium";
  const Val P_cr = ((pow(Val(pi), Val(2)) * E) * I) / pow(L, Val(2));
  if (OV_TRY(truthy(P_cr <= P))) return fail(value_error(no_equilibrium));

  const Val k = math("sqrt", P / (E * I));
  const Val half = (k * L) / Val(2);
  const Val cos_half = math("cos", half);
  // Just below the Euler load k L / 2 rounds to pi / 2 or past it: the
  // cosine is zero or negative, and the load is refused as at the Euler load.
  if (OV_TRY(truthy(cos_half <= Val(0)))) return fail(value_error(no_equilibrium));
  // Within a relative 2.6e-10 below P_cr, the few units of rounding in P_cr
  // leave sec(k L / 2) fewer than 6 correct digits (and may put the load past
  // the true Euler load): such a load is refused as at the Euler load.
  if (OV_TRY(truthy((P_cr - P) <= Val(2.6e-10) * P_cr))) {
    return fail(value_error(
        "the load is within a relative 2.6e-10 of the Euler load of the pinned column: too close to buckling for "
        "the secant formula to give a reliable stress"));
  }
  const Val sec = Val(1) / cos_half;
  const Val sigma_max = (P / A) * (Val(1) + (((e * c) / (I / A)) * sec));
  // sec x - 1 as 2 sin^2(x/2) / cos x: the difference itself would keep only
  // the rounding of sec x for a column far shorter than its Euler length.
  const Val sec_minus_1 = (Val(2) * pow(math("sin", half / Val(2)), Val(2))) / cos_half;

  return finish_outputs({
      {"sigma_max_MPa", sigma_max / Val(1000000.0)},
      {"deflection_mm", (e * sec_minus_1) * Val(1000.0)},
      {"M_max", (P * e) * sec},
      {"P_over_Pcr", P / P_cr},
  });
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(euler_buckling, "E I L ends A=None"),
    OV_PROCEDURE(johnson_column, "Sy E L r ends A=None"),
    OV_PROCEDURE(secant_column, "P e L A I c E"),
};

std::span<const DispatchRow> columns_procedures() { return procedures; }

}  // namespace me
