// Beams: reactions, moments, shear, slopes and deflections of single prismatic
// spans under downward loads, as Euler-Bernoulli beams with small, linear
// elastic deflections. Inputs are in SI; every output is a magnitude (loads
// and deflections downward, reactions upward, hogging and sagging moments
// both positive), deflections in mm and slopes in degrees. The span with
// several point loads works in kN and m throughout.
#include "model/procedures/beams.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/runtime/equality.hpp"
#include "engine/runtime/math_kernels.hpp"

namespace me {

namespace {

using ov::rt::each;
using ov::rt::item;
using ov::rt::ListBuilder;
using ov::rt::max_of;
using ov::rt::range;
using ov::rt::set_of;
using ov::rt::sorted;
using ov::rt::truthy;

// The chained comparison 0 < a < L (closed_end: 0 < a <= L), the upper test
// only when the lower one holds.
Fallible<bool> load_position_inside(const Val& a, const Val& L, bool closed_end = false) {
  if (!OV_TRY(truthy(Val(0) < a))) return false;
  return OV_TRY(truthy(closed_end ? a <= L : a < L));
}

// sorted(set(x)). For a list of Floats, none of them NaN, the same list is
// made without the set: the distinct values in increasing order, each the
// first of its equals in x (set() keeps the first, sorted() is stable).
void sort_distinct(std::vector<double>& values) {
  std::ranges::stable_sort(values);
  const auto repeats = std::ranges::unique(values);
  values.erase(repeats.begin(), repeats.end());
}

Val sorted_distinct(const Val& x) {
  if (x.ok() && x.value().is_list() && x.value().list().borrow.readable()) {
    std::vector<double> values;
    values.reserve(x.value().list().items.size());
    for (const ScriptValue& v : x.value().list().items) {
      if (!v.is_float() || std::isnan(v.as_float())) return sorted(set_of(x));
      values.push_back(v.as_float());
    }
    sort_distinct(values);
    return ov::rt::float_list_value(values);
  }
  return sorted(set_of(x));
}

// The Floats of a list that is free to read, or nothing when it holds
// anything else.
std::optional<std::vector<double>> float_items(const Val& v) {
  if (!v.ok() || !v.value().is_list() || !v.value().list().borrow.readable()) return std::nullopt;
  const Items& items = v.value().list().items;
  std::vector<double> values(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].is_float()) return std::nullopt;
    values[i] = items[i].as_float();
  }
  return values;
}

// The outputs of a span under several point loads, as the steps of
// simply_supported_beam_point_loads compute them, on doubles: when L is a
// Float, x and P lists of Floats of one length that pass the checks, and no
// fsum fails. The count is stored once, at the end; with no answer nothing
// is counted and the steps run from the start.
struct PointLoadsResults {
  double RA, RB, M_max, x_Mmax, V_max;
};

std::optional<PointLoadsResults> point_loads_on_doubles(const Val& L, const Val& x, const Val& P) {
  ov::rt::RangeNoteUndo undo;  // kept when the doubles give the answer
  if (!L.ok() || !L.value().is_float()) return std::nullopt;
  const double span = L.value().as_float();
  std::optional<std::vector<double>> positions = float_items(x);
  const std::optional<std::vector<double>> loads = float_items(P);
  if (!positions || !loads || positions->size() != loads->size()) return std::nullopt;
  const std::size_t count = loads->size();
  const std::vector<double>& xs = *positions;
  const std::vector<double>& Ps = *loads;
  // 0 < L; 0 <= xi <= L for every position; 0 < Pi for every load.
  if (!std::isfinite(span) || !(0.0 < span)) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    if (!(0.0 <= xs[i] && xs[i] <= span) || !std::isfinite(Ps[i]) || !(0.0 < Ps[i])) return std::nullopt;
  }
  std::uint64_t counter = ov::rt::work_state.counter + 1 + 3 * count;

  // snap_to_zero(v, reference)
  const auto snapped = [&](double v, double reference) {
    const double bound = 1e-12 * std::fabs(reference);
    counter += std::isinf(bound) ? 1 : 2;
    return !std::isinf(bound) && std::fabs(v) <= bound ? 0.0 : v;
  };
  std::vector<double> terms(count);
  for (std::size_t i = 0; i < count; ++i) terms[i] = ov::rt::noted_product(Ps[i], xs[i]);
  const ov::rt::MathResult moment_sum = ov::rt::fsum_f64(terms);
  const ov::rt::MathResult total = ov::rt::fsum_f64(Ps);
  if (!moment_sum || !total) return std::nullopt;
  double RB = ov::rt::noted_quotient(*moment_sum, span);
  double RA = *total - RB;
  counter += count + 2;
  RB = snapped(RB, *total);
  RA = snapped(RA, *total);

  double M_max = 0.0;
  double x_Mmax = 0.0;
  std::vector<double> cuts = xs;
  sort_distinct(cuts);
  for (const double c : cuts) {
    terms.clear();
    for (std::size_t i = 0; i < count; ++i) {
      if (xs[i] < c) terms.push_back(ov::rt::noted_product(Ps[i], c - xs[i]));
    }
    counter += count + 2 * terms.size();
    const ov::rt::MathResult left_sum = ov::rt::fsum_f64(terms);
    if (!left_sum) return std::nullopt;
    const double M = ov::rt::noted_product(RA, c) - *left_sum;
    counter += 3;
    const double reference = ov::rt::noted_product(*total, c);
    const double snapped_M = snapped(M, reference);
    // (M_max * (1 + 1e-9)) < M
    counter += 3;
    if (ov::rt::noted_product(M_max, 1.0 + 1e-9) < snapped_M) {
      M_max = snapped_M;
      x_Mmax = c;
    }
  }
  // max(abs(RA), abs(RB))
  const double V_max = std::fabs(RA) < std::fabs(RB) ? std::fabs(RB) : std::fabs(RA);
  counter += 1;

  if (counter > ov::rt::work_state.limit) return std::nullopt;
  ov::rt::work_state.counter = counter;
  undo.keep();
  return PointLoadsResults{RA, RB, M_max, x_Mmax, V_max};
}

}  // namespace

Fallible<void> require_e_and_i(const Val& E, const Val& I) { return require_positive("E and I", {E, I}); }

// A simply supported span under a uniform load w over its whole length.
ScriptResult simply_supported_beam_udl(Val L, Val w, Val E, Val I) {
  OV_TRY_VOID(require_positive("L and w", {L, w}));
  OV_TRY_VOID(require_e_and_i(E, I));

  const Val RA = (w * L) / Val(2);
  const Val RB = (w * L) / Val(2);
  const Val M_max = ((w * L) * L) / Val(8);
  const Val V_max = (w * L) / Val(2);
  const Val delta_max = ((Val(5) * w) * pow(L, Val(4))) / ((Val(384) * E) * I);
  const Val max_deflection_mm = delta_max * Val(1000.0);
  const Val theta_end = (w * pow(L, Val(3))) / ((Val(24) * E) * I);
  const Val end_slope_deg = math("degrees", theta_end);

  return finish_outputs({
      {"RA", RA},
      {"RB", RB},
      {"M_max", M_max},
      {"V_max", V_max},
      {"max_deflection_mm", max_deflection_mm},
      {"end_slope_deg", end_slope_deg},
  });
}

// A simply supported span under one point load P at a from the left support;
// the largest deflection lies in the longer part of the span.
ScriptResult simply_supported_beam_point_load(Val L, Val P, Val a, Val E, Val I) {
  OV_TRY_VOID(require_positive("L and P", {L, P}));
  OV_TRY_VOID(require_e_and_i(E, I));
  if (!OV_TRY(load_position_inside(a, L))) {
    return fail(value_error("the load position a must lie strictly between the supports (0 < a < L)"));
  }

  const Val b = L - a;
  const Val EI = E * I;
  const Val RA = (P * b) / L;
  const Val RB = (P * a) / L;
  const Val M_max = ((P * a) * b) / L;
  const Val delta_load = ((((P * a) * a) * b) * b) / ((Val(3) * EI) * L);
  // The largest deflection lies in the longer part of the span; near is the
  // shorter part: b when the load sits at midspan or right of it, else a.
  const bool right_half = OV_TRY(truthy(b <= a));
  const Val& near = right_half ? b : a;
  const Val x = math("sqrt", ((L * L) - (near * near)) / Val(3));
  const Val x_max = right_half ? x : L - x;
  const Val delta_max =
      ((P * near) * pow((L * L) - (near * near), Val(1.5))) / (((Val(9) * math("sqrt", Val(3))) * EI) * L);
  const Val V_max = max_of({RA, RB});

  return finish_outputs({
      {"RA", RA},
      {"RB", RB},
      {"M_max", M_max},
      {"V_max", V_max},
      {"deflection_at_load_mm", delta_load * Val(1000.0)},
      {"max_deflection_mm", delta_max * Val(1000.0)},
      {"x_max", x_max},
  });
}

// A simply supported span under several point loads, positions in m and loads
// in kN: the reactions by moments about A, and the largest moment searched
// over the load positions (the moment is linear between loads).
ScriptResult simply_supported_beam_point_loads(Val L, Val x, Val P) {
  if (const std::optional<PointLoadsResults> results = point_loads_on_doubles(L, x, P)) {
    return finish_outputs({
        {"RA", results->RA},
        {"RB", results->RB},
        {"M_max", results->M_max},
        {"x_Mmax", results->x_Mmax},
        {"V_max", results->V_max},
    });
  }
  return detail::simply_supported_beam_point_loads_steps(L, x, P);
}

ScriptResult detail::simply_supported_beam_point_loads_steps(const Val& L, const Val& x, const Val& P) {
  OV_TRY_VOID(require_positive("the span L", {L}));
  if (OV_TRY(truthy(len(x) != len(P)))) return fail(value_error("x and P must have the same number of entries"));
  // Every entry is tested before the message is given.
  bool off_span = false;
  for (const Val& xi : OV_TRY(each(x))) {
    const bool on = OV_TRY(truthy(Val(0) <= xi)) && OV_TRY(truthy(xi <= L));
    off_span = off_span || !on;
  }
  if (off_span) return fail(value_error("every load position must lie on the span (0 <= x <= L)"));
  bool not_downward = false;
  for (const Val& Pi : OV_TRY(each(P))) {
    const bool downward = OV_TRY(truthy(math("isfinite", Pi))) && OV_TRY(truthy(Val(0) < Pi));
    not_downward = not_downward || !downward;
  }
  if (not_downward) return fail(value_error("every load must be positive (downward)"));

  // The loads pair with their positions by index, as zip(P, x) pairs them;
  // the two lists have the same length.
  const Val loads = len(P);
  ListBuilder moments_about_A;
  for (const Val& i : OV_TRY(range(loads))) OV_TRY_VOID(moments_about_A.append(item(P, i) * item(x, i)));
  Val RB = fsum(std::move(moments_about_A).list()) / L;
  const Val total = fsum(P);
  Val RA = total - RB;
  // A reaction within 1e-12 of the total load, or a moment at c within 1e-12
  // of the total load times c, is round-off and reads as 0.0, so a load
  // standing on a support leaves nothing at the other.
  RB = snap_to_zero(RB, total);
  RA = snap_to_zero(RA, total);

  Val M_max = 0.0;
  Val x_Mmax = 0.0;
  for (const Val& c : OV_TRY(each(sorted_distinct(x)))) {
    ListBuilder left_of_c;
    for (const Val& i : OV_TRY(range(loads))) {
      const Val xi = item(x, i);
      if (OV_TRY(truthy(xi < c))) OV_TRY_VOID(left_of_c.append(item(P, i) * (c - xi)));
    }
    const Val M = snap_to_zero((RA * c) - fsum(std::move(left_of_c).list()), total * c);
    if (OV_TRY(truthy((M_max * (Val(1) + Val(1e-9))) < M))) {
      M_max = M;
      x_Mmax = c;
    }
  }
  const Val V_max = max_of({abs(RA), abs(RB)});

  return finish_outputs({
      {"RA", RA},
      {"RB", RB},
      {"M_max", M_max},
      {"x_Mmax", x_Mmax},
      {"V_max", V_max},
  });
}

// A cantilever under a uniform load w over its whole length.
ScriptResult cantilever_udl(Val L, Val w, Val E, Val I) {
  OV_TRY_VOID(require_positive("L and w", {L, w}));
  OV_TRY_VOID(require_e_and_i(E, I));

  return finish_outputs({
      {"R", w * L},
      {"M_fixed", ((w * L) * L) / Val(2)},
      {"tip_deflection_mm", ((w * pow(L, Val(4))) / ((Val(8) * E) * I)) * Val(1000.0)},
      {"tip_slope_deg", math("degrees", (w * pow(L, Val(3))) / ((Val(6) * E) * I))},
  });
}

// A cantilever under a load falling linearly from w at the fixed end to zero
// at the free end.
ScriptResult cantilever_triangular_load(Val L, Val w, Val E, Val I) {
  OV_TRY_VOID(require_positive("L and w", {L, w}));
  OV_TRY_VOID(require_e_and_i(E, I));

  return finish_outputs({
      {"R", (w * L) / Val(2)},
      {"M_fixed", ((w * L) * L) / Val(6)},
      {"tip_deflection_mm", ((w * pow(L, Val(4))) / ((Val(30) * E) * I)) * Val(1000.0)},
      {"tip_slope_deg", math("degrees", (w * pow(L, Val(3))) / ((Val(24) * E) * I))},
  });
}

// A cantilever under one point load P at a from the fixed end (the free end
// when a is absent); beyond the load the beam stays straight.
ScriptResult cantilever_point_load(Val L, Val P, Val E, Val I, Val a) {
  OV_TRY_VOID(require_positive("L and P", {L, P}));
  OV_TRY_VOID(require_e_and_i(E, I));
  if (ov::rt::op_is(OV_TRY(a.result()), ScriptValue::none())) a = L;
  if (!OV_TRY(load_position_inside(a, L, true))) {
    return fail(value_error("the load position a (from the fixed end) must satisfy 0 < a <= L"));
  }

  const Val EI = E * I;
  const Val delta_a = (P * pow(a, Val(3))) / (Val(3) * EI);
  const Val theta = ((P * a) * a) / (Val(2) * EI);
  const Val delta_tip = delta_a + (theta * (L - a));

  return finish_outputs({
      {"R", P},
      {"M_fixed", P * a},
      {"deflection_at_load_mm", delta_a * Val(1000.0)},
      {"tip_deflection_mm", delta_tip * Val(1000.0)},
      {"tip_slope_deg", math("degrees", theta)},
  });
}

// A span fixed at A and propped at B under a uniform load w; the largest
// deflection lies at L (15 - sqrt 33) / 16 from A.
ScriptResult propped_cantilever_udl(Val L, Val w, Val E, Val I) {
  OV_TRY_VOID(require_positive("L and w", {L, w}));
  OV_TRY_VOID(require_e_and_i(E, I));

  const Val x_max = (L * (Val(15) - math("sqrt", Val(33)))) / Val(16);
  const Val delta_max = ((((Val(39) + (Val(55) * math("sqrt", Val(33)))) / Val(65536)) * w) * pow(L, Val(4))) / (E * I);

  return finish_outputs({
      {"RA", ((Val(5) * w) * L) / Val(8)},
      {"RB", ((Val(3) * w) * L) / Val(8)},
      {"MA", ((w * L) * L) / Val(8)},
      {"M_span", (((Val(9) * w) * L) * L) / Val(128)},
      {"x_M_span", (Val(5) * L) / Val(8)},
      {"max_deflection_mm", delta_max * Val(1000.0)},
      {"x_max", x_max},
  });
}

// A span fixed at A and propped at B under one point load P at a from A.
ScriptResult propped_cantilever_point_load(Val L, Val P, Val a, Val E, Val I) {
  OV_TRY_VOID(require_positive("L and P", {L, P}));
  OV_TRY_VOID(require_e_and_i(E, I));
  if (!OV_TRY(load_position_inside(a, L))) {
    return fail(value_error("the load position a must lie strictly between the fixed end and the prop (0 < a < L)"));
  }

  const Val b = L - a;
  const Val RB = (((P * a) * a) * ((Val(3) * L) - a)) / (Val(2) * pow(L, Val(3)));
  const Val RA = P - RB;
  const Val MA = (((P * a) * b) * (L + b)) / ((Val(2) * L) * L);
  const Val M_load = RB * b;
  const Val EI = E * I;
  const Val delta_load = ((((P * pow(a, Val(3))) * b) * b) * ((Val(3) * L) + b)) / ((Val(12) * EI) * pow(L, Val(3)));

  return finish_outputs({
      {"RA", RA},
      {"RB", RB},
      {"MA", MA},
      {"M_load", M_load},
      {"deflection_at_load_mm", delta_load * Val(1000.0)},
  });
}

// A span built in at both ends under a uniform load w.
ScriptResult fixed_fixed_beam_udl(Val L, Val w, Val E, Val I) {
  OV_TRY_VOID(require_positive("L and w", {L, w}));
  OV_TRY_VOID(require_e_and_i(E, I));

  const Val delta_max = (w * pow(L, Val(4))) / ((Val(384) * E) * I);

  return finish_outputs({
      {"RA", (w * L) / Val(2)},
      {"RB", (w * L) / Val(2)},
      {"M_end", ((w * L) * L) / Val(12)},
      {"M_mid", ((w * L) * L) / Val(24)},
      {"max_deflection_mm", delta_max * Val(1000.0)},
  });
}

// A span built in at both ends under one point load P at a from A.
ScriptResult fixed_fixed_beam_point_load(Val L, Val P, Val a, Val E, Val I) {
  OV_TRY_VOID(require_positive("L and P", {L, P}));
  OV_TRY_VOID(require_e_and_i(E, I));
  if (!OV_TRY(load_position_inside(a, L))) {
    return fail(value_error("the load position a must lie strictly between the ends (0 < a < L)"));
  }

  const Val b = L - a;
  const Val L2 = L * L;
  const Val L3 = pow(L, Val(3));
  const Val RA = (((P * b) * b) * ((Val(3) * a) + b)) / L3;
  const Val RB = (((P * a) * a) * (a + (Val(3) * b))) / L3;
  const Val MA = (((P * a) * b) * b) / L2;
  const Val MB = (((P * a) * a) * b) / L2;
  const Val M_load = (((((Val(2) * P) * a) * a) * b) * b) / L3;
  const Val delta_load = ((P * pow(a, Val(3))) * pow(b, Val(3))) / (((Val(3) * E) * I) * L3);

  return finish_outputs({
      {"RA", RA},
      {"RB", RB},
      {"MA", MA},
      {"MB", MB},
      {"M_load", M_load},
      {"deflection_at_load_mm", delta_load * Val(1000.0)},
  });
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(cantilever_point_load, "L P E I a=None"),
    OV_PROCEDURE(cantilever_triangular_load, "L w E I"),
    OV_PROCEDURE(cantilever_udl, "L w E I"),
    OV_PROCEDURE(fixed_fixed_beam_point_load, "L P a E I"),
    OV_PROCEDURE(fixed_fixed_beam_udl, "L w E I"),
    OV_PROCEDURE(propped_cantilever_point_load, "L P a E I"),
    OV_PROCEDURE(propped_cantilever_udl, "L w E I"),
    OV_PROCEDURE(simply_supported_beam_point_load, "L P a E I"),
    OV_PROCEDURE(simply_supported_beam_point_loads, "L x P"),
    OV_PROCEDURE(simply_supported_beam_udl, "L w E I"),
};

std::span<const DispatchRow> beams_procedures() { return procedures; }

}  // namespace me
