// Stress states and strains. Stresses are computed in Pa and reported in MPa,
// strains in microstrain; a result that is zero up to round-off against the
// size of the inputs is reported as exactly 0.0.
#include "model/procedures/stress.hpp"

#include <array>
#include <optional>
#include <span>

namespace me {

namespace {

using ov::rt::abs;
using ov::rt::call;
using ov::rt::fsum;
using ov::rt::item;
using ov::rt::Items;
using ov::rt::len;
using ov::rt::lift;
using ov::rt::max_of;
using ov::rt::min_of;
using ov::rt::truthy;

// (values...): a new tuple, or the first error among the values.
Val tuple_of(std::initializer_list<Val> values) {
  Items items;
  for (const Val& v : values) {
    if (!v.ok()) return v;
    items.push_back(v.value());
  }
  return ov::rt::new_tuple(std::move(items));
}

// [values...]: a new list, or the first error among the values.
Val list_of(Items items) { return ov::rt::new_list(std::move(items)); }

// values[:] of a list: a new list sharing the items.
Val copy_of(const Val& values) {
  return lift([](const ScriptValue& v) { return ov::rt::get_slice(v, std::nullopt, std::nullopt); }, values);
}

// The items of an iterable value.
Fallible<Items> items_of(const Val& iterable) {
  const ScriptValue v = OV_TRY(iterable.result());
  return ov::rt::collect_items(v);
}

// The chained comparison low < v < high or low <= v < high: the upper test
// only when the lower one holds.
template <bool Inclusive>
Fallible<bool> lies_below_half(const Val& low, const Val& v, const Val& high) {
  const Val lower = Inclusive ? (low <= v) : (low < v);
  if (!OV_TRY(truthy(lower))) return false;
  return OV_TRY(truthy(v < high));
}

// An in-plane angle in degrees moved from -90 to +90, so that the principal
// direction lies in (-90, 90].
Fallible<Val> fold_direction(Val theta) {
  if (OV_TRY(truthy(theta <= Val(-90)))) theta = theta + Val(180);
  return theta;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers of the stress states

ScriptResult max_abs(const Val& values) {
  Items magnitudes;
  for (const ScriptValue& v : OV_TRY(items_of(values))) magnitudes.push_back(OV_TRY(ov::rt::builtin_abs(v)));
  return max_of({list_of(std::move(magnitudes)) + list_of({ScriptValue::from_float(1e-300)})}).result();
}

ScriptValue clean_microstrain(const ScriptValue& ref) {
  return ScriptValue::from_function([ref](std::span<const ScriptValue> arguments) -> ScriptResult {
    const Val v = arguments.empty() ? ScriptValue::none() : arguments[0];
    return snap_to_zero(v * Val(1000000.0), ref).result();
  });
}

ScriptValue corner_stress(const ScriptValue& N, const ScriptValue& A, const ScriptValue& Mx, const ScriptValue& Ix,
                          const ScriptValue& My, const ScriptValue& Iy) {
  return ScriptValue::from_function([=](std::span<const ScriptValue> arguments) -> ScriptResult {
    const Val x = arguments.size() > 0 ? arguments[0] : ScriptValue::none();
    const Val y = arguments.size() > 1 ? arguments[1] : ScriptValue::none();
    const Val t1 = Val(N) / Val(A);
    const Val t2 = (Val(Mx) * y) / Val(Ix);
    const Val u = t1 + t2;
    const Val t3 = (Val(My) * x) / Val(Iy);
    return (u + t3).result();
  });
}

ScriptResult eigen_symmetric_3x3(const Val& m) {
  // The working copy: every entry of every row, read by subscript.
  std::array<std::array<Val, 3>, 3> a{{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}};
  const Items rows = OV_TRY(items_of(m));
  for (std::size_t i = 0; i < 3; ++i) {
    if (i >= rows.size()) return fail(ScriptError::index());
    const Val row = copy_of(rows[i]);
    for (std::size_t j = 0; j < 3; ++j) a[i][j] = item(row, Val(static_cast<std::int64_t>(j)));
  }
  // sqrt(sum(a[i][j] ** 2 ...)) over the entries in row-major order, the
  // diagonal left out or not.
  const auto root_sum_of_squares = [&a](bool with_diagonal) {
    Items squares;
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) {
        if (i == j && !with_diagonal) continue;
        const Val square = pow(a[i][j], Val(2));
        if (!square.ok()) return square;
        squares.push_back(square.value());
      }
    }
    return math("sqrt", lift([](const ScriptValue& v) { return ov::rt::builtin_sum(v); }, list_of(std::move(squares))));
  };

  constexpr std::array<std::array<std::size_t, 2>, 3> pairs{{{0, 1}, {0, 2}, {1, 2}}};
  for (int sweep = 0; sweep < 60; ++sweep) {
    const Val off = root_sum_of_squares(false);
    const Val norm = root_sum_of_squares(true);
    if (OV_TRY(truthy(off <= Val(1e-17) * norm)) || OV_TRY(truthy(off == Val(0)))) break;
    for (const auto& [p, q] : pairs) {
      if (OV_TRY(truthy(a[p][q] == Val(0)))) continue;
      const Val theta = (a[q][q] - a[p][p]) / (Val(2) * a[p][q]);
      const Val t = lift(ov::rt::sign_as_float, theta) / (abs(theta) + math("sqrt", (theta * theta) + Val(1)));
      const Val c = Val(1) / math("sqrt", (t * t) + Val(1));
      const Val s = t * c;
      // The column pair, then the row pair; both new values of a pair from
      // the old ones.
      for (std::size_t k = 0; k < 3; ++k) {
        const Val akp = a[k][p];
        const Val akq = a[k][q];
        a[k][p] = (c * akp) - (s * akq);
        a[k][q] = (s * akp) + (c * akq);
      }
      for (std::size_t k = 0; k < 3; ++k) {
        const Val apk = a[p][k];
        const Val aqk = a[q][k];
        a[p][k] = (c * apk) - (s * aqk);
        a[q][k] = (s * apk) + (c * aqk);
      }
    }
  }
  const Val diagonal = list_of({OV_TRY(a[0][0].result()), OV_TRY(a[1][1].result()), OV_TRY(a[2][2].result())});
  return ov::rt::builtin_sorted(OV_TRY(diagonal.result()), false);
}

// ---------------------------------------------------------------------------
// Stress analysis

// Mohr's circle of a plane stress state: centre (sx + sy)/2, radius
// R = hypot((sx - sy)/2, txy); sigma_z = 0 is the third principal stress.
ScriptResult principal_stresses_2d(Val sx, Val sy, Val txy) {
  OV_TRY_VOID(require_finite("every stress", {sx, sy, txy}));
  const Val scale = max_abs(tuple_of({sx, sy, txy}));
  const Val c = (sx + sy) / Val(2);
  const Val R = hypot((sx - sy) / Val(2), txy);
  const Val s1 = snap_to_zero(c + R, scale);
  const Val s2 = snap_to_zero(c - R, scale);

  // A circle that is a point has every direction principal: 0.
  Val theta_p = 0.0;
  if (!OV_TRY(truthy(R <= Val(1e-12) * scale))) {
    theta_p = Val(0.5) * math("degrees", atan2(Val(2) * txy, sx - sy));
  }
  theta_p = OV_TRY(fold_direction(theta_p));

  // The largest of the three Mohr's circles through s1, s2 and 0.
  const Val tau_abs = max_of({s1 - s2, abs(s1), abs(s2)}) / Val(2);
  const Val vm = math("sqrt", max_of({((s1 * s1) - (s1 * s2)) + (s2 * s2), Val(0.0)}));
  return finish_outputs({
      {"s1_MPa", s1 / Val(1e6)},
      {"s2_MPa", s2 / Val(1e6)},
      {"tau_max_inplane_MPa", snap_to_zero(R, scale) / Val(1e6)},
      {"theta_p_deg", theta_p},
      {"tau_abs_max_MPa", tau_abs / Val(1e6)},
      {"von_mises_MPa", snap_to_zero(vm, scale) / Val(1e6)},
  });
}

// The stresses on axes turned counterclockwise by theta:
// sx' = (sx + sy)/2 + (sx - sy)/2 cos 2theta + txy sin 2theta, and so on.
ScriptResult plane_stress_transformation(Val sx, Val sy, Val txy, Val theta) {
  OV_TRY_VOID(require_finite("every stress and the angle", {sx, sy, txy, theta}));
  // A finite angle so large that its double overflows has no cosine.
  OV_TRY_VOID(require_finite("twice the angle", {Val(2) * theta}));
  const Val cos2 = math("cos", Val(2) * theta);
  const Val sin2 = math("sin", Val(2) * theta);
  const Val a = (sx + sy) / Val(2);
  const Val b = (sx - sy) / Val(2);
  const Val sxt = (a + (b * cos2)) + (txy * sin2);
  const Val syt = (a - (b * cos2)) - (txy * sin2);
  const Val txyt = ((-b) * sin2) + (txy * cos2);
  // The angle is no part of the reference.
  const Val scale = max_abs(tuple_of({sx, sy, txy}));
  return finish_outputs({
      {"sx_t_MPa", snap_to_zero(sxt, scale) / Val(1e6)},
      {"sy_t_MPa", snap_to_zero(syt, scale) / Val(1e6)},
      {"txy_t_MPa", snap_to_zero(txyt, scale) / Val(1e6)},
  });
}

// The principal stresses are the eigenvalues of the stress tensor; the von
// Mises, hydrostatic and octahedral stresses come from the components.
ScriptResult principal_stresses_3d(Val sx, Val sy, Val sz, Val txy, Val tyz, Val tzx) {
  OV_TRY_VOID(require_finite("every stress component", {sx, sy, sz, txy, tyz, tzx}));
  const Val scale = max_abs(tuple_of({sx, sy, sz, txy, tyz, tzx}));
  const auto row = [](const Val& u, const Val& v, const Val& w) {
    return ov::rt::new_list({u.value(), v.value(), w.value()});
  };
  const Val tensor = list_of({row(sx, txy, tzx), row(txy, sy, tyz), row(tzx, tyz, sz)});
  // Ascending: s3, s2, s1; snapping keeps the order.
  Items snapped;
  for (const ScriptValue& v : OV_TRY(items_of(Val(eigen_symmetric_3x3(tensor))))) {
    snapped.push_back(OV_TRY(snap_to_zero(v, scale).result()));
  }
  if (snapped.size() != 3) return fail(value_error("unpack"));
  const Val s3 = snapped[0];
  const Val s2 = snapped[1];
  const Val s1 = snapped[2];

  const Val differences = (pow(sx - sy, Val(2)) + pow(sy - sz, Val(2))) + pow(sz - sx, Val(2));
  const Val shears = ((txy * txy) + (tyz * tyz)) + (tzx * tzx);
  const Val vm = math("sqrt", max_of({(Val(0.5) * differences) + (Val(3) * shears), Val(0.0)}));
  const Val h = (sx + sy) + sz;
  return finish_outputs({
      {"s1_MPa", s1 / Val(1e6)},
      {"s2_MPa", s2 / Val(1e6)},
      {"s3_MPa", s3 / Val(1e6)},
      {"tau_max_MPa", snap_to_zero((s1 - s3) / Val(2), scale) / Val(1e6)},
      {"von_mises_MPa", snap_to_zero(vm, scale) / Val(1e6)},
      {"hydrostatic_MPa", snap_to_zero(h / Val(3), scale) / Val(1e6)},
      {"tau_oct_MPa", snap_to_zero((math("sqrt", Val(2)) / Val(3)) * vm, scale) / Val(1e6)},
  });
}

// The strain components of a rectangular (0/45/90) or delta (0/60/120)
// rosette, Mohr's circle of strain and, under plane stress, the principal
// stresses s1,2 = E (e1,2 + nu e2,1)/(1 - nu^2). Strains in microstrain.
ScriptResult strain_rosette(Val ea, Val eb, Val ec, Val E, Val nu, Val layout) {
  OV_TRY_VOID(require_finite("the three gauge strains", {ea, eb, ec}));
  OV_TRY_VOID(require_positive("E", {E}));
  if (!OV_TRY(lies_below_half<true>(Val(0), nu, Val(0.5)))) {
    return fail(value_error("Poisson's ratio must lie in [0, 0.5)"));
  }

  Val ex = ea;
  Val ey = ec;
  Val gxy = ((Val(2) * eb) - ea) - ec;
  // Only "rectangular" is tested; every other layout is a delta.
  if (!OV_TRY(truthy(layout == Val(ov::rt::new_str("rectangular"))))) {
    ex = ea;
    ey = (((Val(2) * eb) + (Val(2) * ec)) - ea) / Val(3);
    gxy = (Val(2) * (eb - ec)) / math("sqrt", Val(3));
  }
  // The reference is the largest gauge reading, 1.0 when all are zero.
  Val S = max_of({abs(ea), abs(eb), abs(ec)});
  if (OV_TRY(truthy(S == Val(0)))) S = 1.0;

  const Val C = (ex + ey) / Val(2);
  const Val R = hypot((ex - ey) / Val(2), gxy / Val(2));
  const Val e1 = snap_to_zero(C + R, S);
  const Val e2 = snap_to_zero(C - R, S);
  Val theta = 0.0;
  if (!OV_TRY(truthy(R <= Val(1e-12) * S))) theta = Val(0.5) * math("degrees", atan2(gxy, ex - ey));
  theta = OV_TRY(fold_direction(theta));

  // MPa per microstrain.
  const Val K = ((E / (Val(1) - (nu * nu))) * Val(1e-06)) / Val(1000000.0);
  return finish_outputs({
      {"ex", snap_to_zero(ex, S)},
      {"ey", snap_to_zero(ey, S)},
      {"gxy", snap_to_zero(gxy, S)},
      {"e1", e1},
      {"e2", e2},
      {"theta_p_deg", theta},
      {"s1_MPa", snap_to_zero(K * (e1 + (nu * e2)), S * K)},
      {"s2_MPa", snap_to_zero(K * (e2 + (nu * e1)), S * K)},
  });
}

// ---------------------------------------------------------------------------
// Stress and strain

// The strains of an isotropic linear elastic material under a general stress
// state: eps_x = (sx - nu (sy + sz))/E and cyclic, gamma = tau/G with
// G = E/(2 (1 + nu)); all in microstrain.
ScriptResult generalized_hookes_law(Val sx, Val sy, Val sz, Val txy, Val tyz, Val tzx, Val E, Val nu) {
  OV_TRY_VOID(require_finite("every stress", {sx, sy, sz, txy, tyz, tzx}));
  OV_TRY_VOID(require_positive("E", {E}));
  if (!OV_TRY(lies_below_half<false>(-Val(1), nu, Val(0.5)))) {
    return fail(value_error("Poisson's ratio must lie between -1 and 0.5"));
  }

  const Val G = E / (Val(2) * (Val(1) + nu));
  // The largest stress over E, in microstrain.
  const Val ref = (Val(max_abs(tuple_of({sx, sy, sz, txy, tyz, tzx}))) / E) * Val(1000000.0);
  const Val clean = clean_microstrain(OV_TRY(ref.result()));
  const Val eps_x = (sx - (nu * (sy + sz))) / E;
  const Val eps_y = (sy - (nu * (sz + sx))) / E;
  const Val eps_z = (sz - (nu * (sx + sy))) / E;
  return finish_outputs({
      {"ex", call(clean, {eps_x})},
      {"ey", call(clean, {eps_y})},
      {"ez", call(clean, {eps_z})},
      {"gxy", call(clean, {txy / G})},
      {"gyz", call(clean, {tyz / G})},
      {"gzx", call(clean, {tzx / G})},
      {"volumetric", call(clean, {(eps_x + eps_y) + eps_z})},
  });
}

// The normal stresses at the four corners of a b x h rectangle under an axial
// force and two bending moments: sigma = N/A + Mx y/Ix + My x/Iy.
ScriptResult combined_axial_and_bending_stress(Val b, Val h, Val N, Val Mx, Val My) {
  OV_TRY_VOID(require_positive("b and h", {b, h}));
  OV_TRY_VOID(require_finite("N, Mx and My", {N, Mx, My}));
  const Val A = b * h;
  const Val Ix = (b * pow(h, Val(3))) / Val(12);
  const Val Iy = (h * pow(b, Val(3))) / Val(12);
  const Val stress_at = corner_stress(OV_TRY(N.result()), OV_TRY(A.result()), OV_TRY(Mx.result()),
                                      OV_TRY(Ix.result()), OV_TRY(My.result()), OV_TRY(Iy.result()));
  // The three parts' magnitudes added at the most stressed corner.
  const Val scale =
      ((abs(N) / A) + (((abs(Mx) * h) / Val(2)) / Ix)) + (((abs(My) * b) / Val(2)) / Iy);
  if (OV_TRY(truthy(scale == Val(0)))) return fail(value_error("no load is given"));

  // (+x, +y), (-x, +y), (-x, -y), (+x, -y)
  const Val corners[] = {
      call(stress_at, {b / Val(2), h / Val(2)}),
      call(stress_at, {(-b) / Val(2), h / Val(2)}),
      call(stress_at, {(-b) / Val(2), (-h) / Val(2)}),
      call(stress_at, {b / Val(2), (-h) / Val(2)}),
  };
  Items sigma;
  for (const Val& s : corners) sigma.push_back(OV_TRY((snap_to_zero(s, scale) / Val(1e6)).result()));
  const Val sigma_MPa = list_of(std::move(sigma));
  return finish_outputs({
      {"sigma_corners_MPa", sigma_MPa},
      {"sigma_max_MPa", max_of({sigma_MPa})},
      {"sigma_min_MPa", min_of({sigma_MPa})},
      {"sigma_axial_MPa", (N / A) / Val(1e6)},
  });
}

// A bar fixed at its left end, of segments in series with a load at the far
// end of each: N_i is the sum of the loads at or beyond segment i,
// sigma_i = N_i/A_i and delta = sum N_i L_i/(A_i E). Lists in mm, mm^2 and kN.
ScriptResult axial_bar_segments(Val lengths, Val areas, Val loads, Val E) {
  OV_TRY_VOID(require_positive("E", {E}));
  const Val n = len(lengths);
  if (OV_TRY(truthy(len(areas) != n)) || OV_TRY(truthy(len(loads) != n))) {
    return fail(value_error("lengths, areas and loads must have the same number of entries (one per segment)"));
  }
  const ScriptValue sizes = OV_TRY((copy_of(lengths) + copy_of(areas)).result());
  for (const ScriptValue& value : OV_TRY(ov::rt::collect_items(sizes))) {
    OV_TRY_VOID(require_positive("every length and area", {value}));
  }
  OV_TRY_VOID(require_finite("every load", OV_TRY(loads.result())));

  // The force in a segment, in kN: every load at or beyond its far end,
  // summed exactly.
  const std::int64_t count = OV_TRY(ov::rt::to_index(OV_TRY(n.result())));
  Items forces;
  for (std::int64_t i = 0; i < count; ++i) {
    const Val beyond = lift([i](const ScriptValue& v) { return ov::rt::get_slice(v, i, std::nullopt); }, loads);
    forces.push_back(OV_TRY(fsum(beyond).result()));
  }
  Items magnitudes;
  for (const ScriptValue& f : forces) magnitudes.push_back(OV_TRY(ov::rt::builtin_abs(f)));
  Val scale = max_of({list_of(std::move(magnitudes))});
  if (!OV_TRY(truthy(scale))) scale = 1.0;
  Items N;
  for (const ScriptValue& f : forces) N.push_back(OV_TRY(snap_to_zero(f, scale).result()));
  bool all_zero = true;
  for (const ScriptValue& f : N) {
    if (!ov::rt::values_equal(f, ScriptValue::from_int(0))) {
      all_zero = false;
      break;
    }
  }
  if (all_zero) return fail(value_error("the loads balance to zero in every segment"));

  const Items L = OV_TRY(items_of(lengths));
  const Items A = OV_TRY(items_of(areas));
  Items stresses, terms, sizes_of_terms;
  for (std::size_t i = 0; i < N.size(); ++i) {
    stresses.push_back(OV_TRY(((Val(N[i]) * Val(1000.0)) / A[i]).result()));
  }
  // Each segment's elongation in mm: N over m^2 (mm^2 times 1e-06) times Pa.
  for (std::size_t i = 0; i < N.size(); ++i) {
    terms.push_back(OV_TRY((((Val(N[i]) * Val(1000.0)) * L[i]) / ((A[i] * E) * Val(1e-06))).result()));
  }
  const Val elongation = fsum(list_of(std::move(terms)));
  // An elongation at most 1e-12 of the segments' elongations added in
  // magnitude is round-off.
  for (std::size_t i = 0; i < N.size(); ++i) {
    sizes_of_terms.push_back(
        OV_TRY((((abs(N[i]) * Val(1000.0)) * L[i]) / ((A[i] * E) * Val(1e-06))).result()));
  }
  const Val ref = lift([](const ScriptValue& v) { return ov::rt::builtin_sum(v); }, list_of(std::move(sizes_of_terms)));
  Items stress_sizes;
  for (const ScriptValue& s : stresses) stress_sizes.push_back(OV_TRY(ov::rt::builtin_abs(s)));
  return finish_outputs({
      {"elongation_mm", snap_to_zero(elongation, ref)},
      {"N_kN", list_of(std::move(N))},
      {"stress_MPa", list_of(std::move(stresses))},
      {"max_abs_stress_MPa", max_of({list_of(std::move(stress_sizes))})},
  });
}

// A two-part bar between rigid supports with a load P at the joint, towards
// end B: the parts share P by their axial stiffnesses k = A E/L.
ScriptResult bar_fixed_at_both_ends(Val P, Val L1, Val A1, Val E1, Val L2, Val A2, Val E2) {
  OV_TRY_VOID(require_positive("P, L1, A1, E1, L2, A2 and E2", {P, L1, A1, E1, L2, A2, E2}));
  const Val k1 = (A1 * E1) / L1;
  const Val k2 = (A2 * E2) / L2;
  const Val RA = (P * k1) / (k1 + k2);
  // Equilibrium, so that RA + RB is P.
  const Val RB = P - RA;
  return finish_outputs({
      {"RA", RA},
      {"RB", RB},
      {"stress1_MPa", (RA / A1) / Val(1000000.0)},
      {"stress2_MPa", ((-RB) / A2) / Val(1000000.0)},
      {"displacement_mm", (P / (k1 + k2)) * Val(1000.0)},
  });
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(combined_axial_and_bending_stress, "b h N Mx My"),
    OV_PROCEDURE(plane_stress_transformation, "sx sy txy theta"),
    OV_PROCEDURE(principal_stresses_2d, "sx sy txy"),
    OV_PROCEDURE(principal_stresses_3d, "sx sy sz txy tyz tzx"),
    OV_PROCEDURE(strain_rosette, "ea eb ec E nu layout"),
    OV_PROCEDURE(axial_bar_segments, "lengths areas loads E"),
    OV_PROCEDURE(bar_fixed_at_both_ends, "P L1 A1 E1 L2 A2 E2"),
    OV_PROCEDURE(generalized_hookes_law, "sx sy sz txy tyz tzx E nu"),
};

std::span<const DispatchRow> stress_procedures() { return procedures; }

}  // namespace me
