// Failure theories: the von Mises and Tresca factors of safety of a ductile
// material under a general stress state, and the maximum-normal-stress,
// brittle Coulomb-Mohr and modified-Mohr factors of a brittle material under
// plane stress and proportional loading.
#include "model/procedures/failure.hpp"

#include <limits>
#include <span>

#include "model/procedures/stress.hpp"

namespace me {

namespace {

using ov::rt::item;
using ov::rt::max_of;
using ov::rt::min_of;
using ov::rt::truthy;

}  // namespace

// The von Mises stress comes as it is reported (in MPa, to 12 digits), so it
// is what the user can check; the Tresca stress s1 - s3 is taken of the
// unrounded principal stresses, whose 12-digit values would cancel next to a
// hydrostatic state.
ScriptResult yield_criteria_safety_factor(Val Sy, Val sx, Val sy, Val sz, Val txy, Val tyz, Val tzx) {
  OV_TRY_VOID(require_positive("the yield strength Sy", {Sy}));
  Val s1 = 0.0;
  Val s3 = 0.0;
  const Val p = principal_stresses_3d_with_extremes(sx, sy, sz, txy, tyz, tzx, s1, s3);
  if (!p.ok()) return fail(p.error());
  const Val sigma_vm = item(p, ov::rt::new_str("von_mises_MPa")) * Val(1e6);
  const Val sigma_T = s1 - s3;
  // A hydrostatic state (equal principal stresses) has no Tresca stress
  // either, even when its von Mises stress escaped the snap to zero.
  if (OV_TRY(truthy(sigma_vm <= Val(0))) || OV_TRY(truthy(sigma_T <= Val(0)))) {
    return fail(value_error("the stress state is purely hydrostatic: neither criterion predicts yielding"));
  }
  return finish_outputs({
      {"von_mises_MPa", sigma_vm / Val(1e6)},
      {"tresca_MPa", sigma_T / Val(1e6)},
      {"n_von_mises", Sy / sigma_vm},
      {"n_tresca", Sy / sigma_T},
  });
}

ScriptResult brittle_failure_mohr(Val sA, Val sB, Val Sut, Val Suc) {
  OV_TRY_VOID(require_positive("Sut and Suc", {Sut, Suc}));
  OV_TRY_VOID(require_finite("sA and sB", {sA, sB}));
  // Only the larger and the smaller stress matter, whichever is given first.
  const Val hi = max_of({sA, sB});
  const Val lo = min_of({sA, sB});
  if (OV_TRY(truthy(hi == Val(0))) && OV_TRY(truthy(lo == Val(0)))) {
    return fail(value_error("the stress state is zero"));
  }

  const Val infinity = std::numeric_limits<double>::infinity();
  const Val tensile = OV_TRY(truthy(Val(0) < hi)) ? Sut / hi : infinity;
  const Val compressive = OV_TRY(truthy(lo < Val(0))) ? Suc / (-lo) : infinity;
  const Val n_max_normal = min_of({tensile, compressive});

  const Val s1 = max_of({hi, Val(0.0)});
  const Val s3 = min_of({lo, Val(0.0)});
  const Val n_coulomb_mohr = Val(1.0) / ((s1 / Sut) - (s3 / Suc));

  // Modified Mohr: the tensile cut-off holds until the compressive stress
  // outweighs the tensile one.
  Val n_modified_mohr = 0.0;
  if (OV_TRY(truthy(Val(0) <= lo))) {
    n_modified_mohr = Sut / hi;
  } else if (OV_TRY(truthy(hi <= Val(0)))) {
    n_modified_mohr = Suc / (-lo);
  } else if (OV_TRY(truthy((-lo) <= hi))) {
    n_modified_mohr = Sut / hi;
  } else {
    n_modified_mohr = Val(1.0) / ((((Suc - Sut) * hi) / (Suc * Sut)) - (lo / Suc));
  }
  return finish_outputs({
      {"n_max_normal", n_max_normal},
      {"n_coulomb_mohr", n_coulomb_mohr},
      {"n_modified_mohr", n_modified_mohr},
  });
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(brittle_failure_mohr, "sA sB Sut Suc"),
    OV_PROCEDURE(yield_criteria_safety_factor, "Sy sx sy=0.0 sz=0.0 txy=0.0 tyz=0.0 tzx=0.0"),
};

std::span<const DispatchRow> failure_procedures() { return procedures; }

}  // namespace me
