// Failure theories: the maximum-normal-stress, brittle Coulomb-Mohr and
// modified-Mohr factors of safety of a brittle material under plane stress
// and proportional loading.
#include "model/procedures/failure.hpp"

#include <limits>
#include <span>

namespace me {

namespace {

using ov::rt::max_of;
using ov::rt::min_of;
using ov::rt::truthy;

}  // namespace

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
};

std::span<const DispatchRow> failure_procedures() { return procedures; }

}  // namespace me
