// Stress states and strains. Stresses are computed in Pa and reported in MPa,
// strains in microstrain; a result that is zero up to round-off against the
// size of the inputs is reported as exactly 0.0.
#include "model/procedures/stress.hpp"

#include <array>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <span>
#include <utility>

#include "engine/runtime/math_kernels.hpp"

namespace me {

namespace {

using ov::rt::abs;
using ov::rt::each;
using ov::rt::formula;
using ov::rt::fsum;
using ov::rt::item;
using ov::rt::len;
using ov::rt::list_of;
using ov::rt::ListBuilder;
using ov::rt::map_list;
using ov::rt::max_of;
using ov::rt::min_of;
using ov::rt::range;
using ov::rt::rotate;
using ov::rt::sign_of;
using ov::rt::slice;
using ov::rt::sorted;
using ov::rt::sqrt_of;
using ov::rt::sum;
using ov::rt::truthy;
using ov::rt::tuple_of;
using ov::rt::unpack;

// The chained comparison low < v < high, or low <= v < high when the low end
// is included: the upper test only when the lower one holds.
template <bool IncludeLow>
Fallible<bool> chained_range(const Val& low, const Val& v, const Val& high) {
  const Val lower = IncludeLow ? (low <= v) : (low < v);
  if (!OV_TRY(truthy(lower))) return false;
  return OV_TRY(truthy(v < high));
}

// An in-plane angle in degrees moved from -90 to +90, so that the principal
// direction lies in (-90, 90].
Fallible<Val> fold_direction(Val theta) {
  if (OV_TRY(truthy(theta <= Val(-90)))) theta = theta + Val(180);
  return theta;
}

// The largest magnitude among values that are all Floats (a Val that holds
// an error holds None), best < candidate deciding as max() decides; false
// when there are none or one is not a Float.
template <class Values, class Read>
bool largest_float_magnitude(const Values& values, Read read, double& largest) {
  bool first = true;
  for (const auto& value : values) {
    const ScriptValue& v = read(value);
    if (!v.is_float()) return false;
    const double magnitude = std::fabs(v.as_float());
    if (first || largest < magnitude) largest = magnitude;
    first = false;
  }
  return !first;
}

// max_abs's steps on the doubles of values that are all Floats: the list +,
// then max() of the magnitudes and 1e-300. False, with nothing counted, when
// a value is not a Float, there are none, or the work limit would stop a
// step.
template <class Values, class Read>
bool largest_magnitude_of_floats(const Values& values, Read read, double& largest) {
  const std::size_t n = std::size(values);
  if (!ov::rt::work_admits(n + 1) || !largest_float_magnitude(values, read, largest)) return false;
  if (largest < 1e-300) largest = 1e-300;
  ov::rt::work_state.counter += n + 1;
  return true;
}

// max([abs(v) for v in values]): a list of Floats on its doubles, with the
// count of max()'s comparisons; anything else step by step.
Val max_magnitude(const Val& values) {
  if (values.value().is_list()) {
    const ov::rt::Items& items = values.value().list().items;
    ov::rt::SharedBorrow borrow(values.value().list().borrow);
    double largest;
    if (!items.empty() && ov::rt::work_admits(items.size() - 1) &&
        largest_float_magnitude(items, [](const ScriptValue& v) -> const ScriptValue& { return v; }, largest)) {
      ov::rt::work_state.counter += items.size() - 1;
      return largest;
    }
  }
  return max_of({map_list(values, [](const Val& v) { return abs(v); })});
}

// max_abs((a, b, ...)) of the values as they stand, without the tuple.
Val max_abs_of(std::initializer_list<Val> values) {
  double largest;
  if (largest_magnitude_of_floats(values, [](const Val& v) -> const ScriptValue& { return v.value(); }, largest)) {
    return largest;
  }
  return max_abs(tuple_of(values));
}

// snap_microstrain's step for a strain v: microstrain, round-off cleared.
Val microstrain_at(const Val& v, const Val& ref) { return snap_to_zero(v * Val(1000000.0), ref); }

// corner_stress's step at the point (x, y).
Val corner_stress_at(const Val& N, const Val& A, const Val& Mx, const Val& Ix, const Val& My, const Val& Iy,
                     const Val& x, const Val& y) {
  return formula(
      [](auto N, auto A, auto Mx, auto Ix, auto My, auto Iy, auto x, auto y) {
        const auto t1 = N / A;
        const auto t2 = (Mx * y) / Ix;
        const auto u = t1 + t2;
        const auto t3 = (My * x) / Iy;
        return u + t3;
      },
      N, A, Mx, Ix, My, Iy, x, y);
}

// math.fsum(values[start:]): the Floats of a list from start summed on their
// doubles, without the slice; anything else step by step.
Val fsum_from(const Val& values, const Val& start) {
  if (values.value().is_list() && start.value().is_int()) {
    const ov::rt::Items& items = values.value().list().items;
    ov::rt::SharedBorrow borrow(values.value().list().borrow);
    const std::int64_t from = start.value().as_int();
    std::array<double, 16> tail;
    if (0 <= from && from <= static_cast<std::int64_t>(items.size()) && items.size() - from <= tail.size()) {
      std::size_t count = 0;
      for (auto item = items.begin() + from; item != items.end() && item->is_float(); ++item) {
        tail[count++] = item->as_float();
      }
      if (count == items.size() - from) {
        const ov::rt::MathResult sum = ov::rt::fsum_f64({tail.data(), count});
        if (!sum) return ov::rt::math_failure_error(sum.error());
        return *sum;
      }
    }
  }
  return fsum(slice(values, start));
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers of the stress states

ScriptResult max_abs(const Val& values) {
  // A tuple or list of Floats is read in place, on the doubles.
  if (values.ok() && (values.value().is_tuple() || values.value().is_list())) {
    const ScriptValue& v = values.value();
    const auto read = [](const ScriptValue& item) -> const ScriptValue& { return item; };
    double largest;
    if (v.is_tuple() && largest_magnitude_of_floats(v.tuple().items, read, largest)) {
      return ScriptValue::from_float(largest);
    }
    if (v.is_list()) {
      ov::rt::SharedBorrow borrow(v.list().borrow);
      if (largest_magnitude_of_floats(v.list().items, read, largest)) return ScriptValue::from_float(largest);
    }
  }
  // max([abs(v) for v in values] + [1e-300])
  const Val magnitudes = map_list(values, [](const Val& v) { return abs(v); });
  return max_of({magnitudes + list_of({Val(1e-300)})}).result();
}

ScriptValue snap_microstrain(const ScriptValue& ref) {
  return ScriptValue::from_function([ref](std::span<const ScriptValue> arguments) -> ScriptResult {
    const Val v = arguments.empty() ? ScriptValue::none() : arguments[0];
    return microstrain_at(v, ref).result();
  });
}

ScriptValue corner_stress(const ScriptValue& N, const ScriptValue& A, const ScriptValue& Mx, const ScriptValue& Ix,
                          const ScriptValue& My, const ScriptValue& Iy) {
  return ScriptValue::from_function([=](std::span<const ScriptValue> arguments) -> ScriptResult {
    const Val x = arguments.size() > 0 ? arguments[0] : ScriptValue::none();
    const Val y = arguments.size() > 1 ? arguments[1] : ScriptValue::none();
    return corner_stress_at(N, A, Mx, Ix, My, Iy, x, y).result();
  });
}

namespace {

using Entries3x3 = std::array<std::array<Val, 3>, 3>;

// eigen_symmetric_3x3's sweeps on its working copy a, held entry by entry.
ScriptResult eigenvalues_3x3(Entries3x3 a);

}  // namespace

ScriptResult eigen_symmetric_3x3(const Val& m) {
  // The working copy, a = [row[:] for row in m], held entry by entry; the
  // argument is not changed.
  Entries3x3 a{{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}};
  ListBuilder copies;
  for (const Val& row : OV_TRY(each(m))) OV_TRY_VOID(copies.append(slice(row)));
  const Val rows = std::move(copies).list();
  for (std::size_t i = 0; i < 3; ++i) {
    const Val row = item(rows, Val(static_cast<std::int64_t>(i)));
    for (std::size_t j = 0; j < 3; ++j) a[i][j] = item(row, Val(static_cast<std::int64_t>(j)));
  }
  return eigenvalues_3x3(std::move(a));
}

namespace {

ScriptResult eigenvalues_3x3(Entries3x3 a) {
  // sqrt(sum([a[i][j] ** 2 for i in range(3) for j in range(3) ...])), the
  // diagonal left out or not.
  const auto root_sum_of_squares = [&a](bool with_diagonal) {
    return math("sqrt", ov::rt::sum_of_squares([&](auto&& term) {
      for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
          if (i != j || with_diagonal) term(a[i][j]);
        }
      }
    }));
  };

  constexpr std::array<std::array<std::size_t, 2>, 3> pairs{{{0, 1}, {0, 2}, {1, 2}}};
  for (int sweep = 0; sweep < 60; ++sweep) {
    // The rotations drive the off-diagonal entries towards zero: their
    // steps, and the tests after the first, may leave the normal doubles by
    // design. Only the first test, on the given entries, notes the range.
    ov::rt::RangeNoteKept kept(sweep > 0);
    const Val off = root_sum_of_squares(false);
    const Val norm = root_sum_of_squares(true);
    if (OV_TRY(truthy(off <= tolerance(Val(1e-17), norm))) || OV_TRY(truthy(off == Val(0)))) break;
    kept.start();
    for (const auto& [p, q] : pairs) {
      if (OV_TRY(truthy(a[p][q] == Val(0)))) continue;
      const Val theta =
          formula([](auto qq, auto pp, auto pq) { return (qq - pp) / (2 * pq); }, a[q][q], a[p][p], a[p][q]);
      // t = math.copysign(1.0, theta) / (abs(theta) + math.sqrt(theta * theta + 1))
      const Val t = formula([](auto x) { return sign_of(x) / (abs(x) + sqrt_of((x * x) + 1)); }, theta);
      const Val c = formula([](auto t) { return 1 / sqrt_of((t * t) + 1); }, t);
      const Val s = t * c;
      // The column pair, then the row pair; both new values of a pair from
      // the old ones:
      //   a[k][p], a[k][q] = c * a[k][p] - s * a[k][q], s * a[k][p] + c * a[k][q]
      for (std::size_t k = 0; k < 3; ++k) rotate(a[k][p], a[k][q], c, s);
      for (std::size_t k = 0; k < 3; ++k) rotate(a[p][k], a[q][k], c, s);
    }
  }
  return sorted(list_of({a[0][0], a[1][1], a[2][2]})).result();
}

}  // namespace

// ---------------------------------------------------------------------------
// Stress analysis

// Mohr's circle of a plane stress state: centre (sx + sy)/2, radius
// R = hypot((sx - sy)/2, txy); sigma_z = 0 is the third principal stress.
ScriptResult principal_stresses_2d(Val sx, Val sy, Val txy) {
  OV_TRY_VOID(require_finite("every stress", {sx, sy, txy}));
  const Val scale = max_abs_of({sx, sy, txy});
  const Val c = (sx + sy) / Val(2);
  const Val R = hypot_of((sx - sy) / Val(2), txy);
  // The root of the larger magnitude is c + R or c - R, whichever adds
  // magnitudes; the other is the product of the roots, sx sy - txy^2, over
  // it (c - R itself would keep only the rounding of c when |sy| is far below
  // |sx|). The difference sx sy - txy^2 is taken whole, so that a state
  // next to sx sy = txy^2 (sx = sy with txy next to them) keeps its digits
  // as well, and scaled so that no step leaves the doubles unless the root
  // does. A zero big is a state of no stress.
  const bool centre_positive = OV_TRY(truthy(Val(0) <= c));
  const Val big = centre_positive ? c + R : c - R;
  const Val other = OV_TRY(truthy(big == Val(0))) ? big : difference_of_products_over(sx, sy, txy, txy, big);
  const Val s1 = snap_to_zero(centre_positive ? big : other, scale);
  const Val s2 = snap_to_zero(centre_positive ? other : big, scale);

  // A circle that is a point has every direction principal: 0.
  Val theta_p = 0.0;
  if (!OV_TRY(truthy(R <= tolerance(Val(1e-12), scale)))) {
    theta_p = Val(0.5) * math("degrees", atan2_of(Val(2) * txy, sx - sy));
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
  const Val scale = max_abs_of({sx, sy, txy});
  return finish_outputs({
      {"sx_t_MPa", snap_to_zero(sxt, scale) / Val(1e6)},
      {"sy_t_MPa", snap_to_zero(syt, scale) / Val(1e6)},
      {"txy_t_MPa", snap_to_zero(txyt, scale) / Val(1e6)},
  });
}

// The principal stresses are the eigenvalues of the stress tensor; the von
// Mises, hydrostatic and octahedral stresses come from the components.
ScriptResult principal_stresses_3d(Val sx, Val sy, Val sz, Val txy, Val tyz, Val tzx) {
  Val s1 = 0.0;
  Val s3 = 0.0;
  return principal_stresses_3d_with_extremes(std::move(sx), std::move(sy), std::move(sz), std::move(txy),
                                             std::move(tyz), std::move(tzx), s1, s3);
}

ScriptResult principal_stresses_3d_with_extremes(Val sx, Val sy, Val sz, Val txy, Val tyz, Val tzx, Val& s1_Pa,
                                                 Val& s3_Pa) {
  OV_TRY_VOID(require_finite("every stress component", {sx, sy, sz, txy, tyz, tzx}));
  const Val scale = max_abs_of({sx, sy, sz, txy, tyz, tzx});
  // eigen_symmetric_3x3([[sx, txy, tzx], [txy, sy, tyz], [tzx, tyz, sz]]):
  // the copies of the tensor's rows are its entries as they stand.
  const Val eigenvalues = eigenvalues_3x3({{{sx, txy, tzx}, {txy, sy, tyz}, {tzx, tyz, sz}}});
  // Ascending: s3, s2, s1; snapping keeps the order.
  //   s3, s2, s1 = [snap_to_zero(v, scale) for v in eigenvalues]
  // (the three values read first: the list holds three, and the first
  // snapping that fails ends the comprehension)
  auto [s3, s2, s1] = OV_TRY(unpack<3>(eigenvalues));
  for (Val* v : {&s3, &s2, &s1}) {
    *v = snap_to_zero(*v, scale);
    if (!v->ok()) return fail(v->error());
  }

  const Val differences = (pow(sx - sy, Val(2)) + pow(sy - sz, Val(2))) + pow(sz - sx, Val(2));
  const Val shears = ((txy * txy) + (tyz * tyz)) + (tzx * tzx);
  const Val vm = math("sqrt", max_of({(Val(0.5) * differences) + (Val(3) * shears), Val(0.0)}));
  const Val h = (sx + sy) + sz;
  s1_Pa = s1;
  s3_Pa = s3;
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
  if (!OV_TRY(chained_range<true>(Val(0), nu, Val(0.5)))) {
    return fail(value_error("Poisson's ratio must lie in [0, 0.5)"));
  }

  // Only "rectangular" is tested; every other layout is a delta.
  const bool rectangular = OV_TRY(ov::rt::equals_text(layout, "rectangular"));
  const Val ex = ea;
  const Val ey = rectangular ? ec : (((Val(2) * eb) + (Val(2) * ec)) - ea) / Val(3);
  const Val gxy = rectangular ? ((Val(2) * eb) - ea) - ec : (Val(2) * (eb - ec)) / math("sqrt", Val(3));
  // The reference is the largest gauge reading, 1.0 when all are zero.
  Val S = max_of({abs(ea), abs(eb), abs(ec)});
  if (OV_TRY(truthy(S == Val(0)))) S = 1.0;

  const Val C = (ex + ey) / Val(2);
  const Val R = hypot_of((ex - ey) / Val(2), gxy / Val(2));
  const Val e1 = snap_to_zero(C + R, S);
  const Val e2 = snap_to_zero(C - R, S);
  Val theta = 0.0;
  if (!OV_TRY(truthy(R <= tolerance(Val(1e-12), S)))) theta = Val(0.5) * math("degrees", atan2_of(gxy, ex - ey));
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
  if (!OV_TRY(chained_range<false>(-Val(1), nu, Val(0.5)))) {
    return fail(value_error("Poisson's ratio must lie between -1 and 0.5"));
  }

  const Val G = E / (Val(2) * (Val(1) + nu));
  // The largest stress over E, in microstrain: the reference of the snap to
  // zero, a tolerance like the snap's bound, which raises no range note.
  const Val ref = [&] {
    const ov::rt::RangeNoteKept kept;
    return (max_abs_of({sx, sy, sz, txy, tyz, tzx}) / E) * Val(1000000.0);
  }();
  if (!ref.ok()) return fail(ref.error());
  // clean = snap_microstrain(ref), called with one strain: the same steps
  // without a function value (a call with an argument that holds an error
  // does not run).
  const auto clean = [&ref](const Val& v) { return v.ok() ? microstrain_at(v, ref) : v; };
  const Val eps_x = (sx - (nu * (sy + sz))) / E;
  const Val eps_y = (sy - (nu * (sz + sx))) / E;
  const Val eps_z = (sz - (nu * (sx + sy))) / E;
  return finish_outputs({
      {"ex", clean(eps_x)},
      {"ey", clean(eps_y)},
      {"ez", clean(eps_z)},
      {"gxy", clean(txy / G)},
      {"gyz", clean(tyz / G)},
      {"gzx", clean(tzx / G)},
      {"volumetric", clean((eps_x + eps_y) + eps_z)},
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
  // A section so large that a second moment leaves the doubles would show no
  // bending stress at all: the same overflow as a size whose cube does.
  for (const Val* property : {&Ix, &Iy}) {
    if (!OV_TRY(truthy(math("isfinite", *property)))) return fail(ScriptError::overflow());
  }
  for (const Val* value : std::initializer_list<const Val*>{&N, &A, &Mx, &Ix, &My, &Iy}) {
    if (!value->ok()) return fail(value->error());
  }
  // stress_at = corner_stress(N, A, Mx, Ix, My, Iy), called at (x, y): the
  // same steps without a function value (a call with an argument that holds
  // an error does not run; the first such argument is the result).
  const auto stress_at = [&](const std::array<Val, 2>& at) {
    const auto& [x, y] = at;
    if (!x.ok()) return x;
    if (!y.ok()) return y;
    return corner_stress_at(N, A, Mx, Ix, My, Iy, x, y);
  };
  // The three parts' magnitudes added at the most stressed corner.
  const Val scale = ((abs(N) / A) + (((abs(Mx) * h) / Val(2)) / Ix)) + (((abs(My) * b) / Val(2)) / Iy);
  if (OV_TRY(truthy(scale == Val(0)))) return fail(value_error("no load is given"));

  // (+x, +y), (-x, +y), (-x, -y), (+x, -y)
  const Val corners[] = {
      stress_at({b / Val(2), h / Val(2)}),
      stress_at({(-b) / Val(2), h / Val(2)}),
      stress_at({(-b) / Val(2), (-h) / Val(2)}),
      stress_at({b / Val(2), (-h) / Val(2)}),
  };
  ListBuilder sigma;
  for (const Val& s : corners) OV_TRY_VOID(sigma.append(snap_to_zero(s, scale) / Val(1e6)));
  const Val sigma_MPa = std::move(sigma).list();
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
  // for value in lengths[:] + areas[:]: require_positive(..., value)
  // Two lists are read in place: the + counts, and nothing else of the copies
  // can be seen.
  if (lengths.value().is_list() && areas.value().is_list()) {
    OV_TRY_VOID(ov::rt::count_work());
    OV_TRY_VOID(require_positive("every length and area", lengths.value()));
    OV_TRY_VOID(require_positive("every length and area", areas.value()));
  } else {
    for (const Val& value : OV_TRY(each(slice(lengths) + slice(areas)))) {
      OV_TRY_VOID(require_positive("every length and area", {value}));
    }
  }
  OV_TRY_VOID(require_finite("every load", OV_TRY(loads.result())));

  // The force in a segment, in kN: every load at or beyond its far end,
  // summed exactly.
  ListBuilder forces;
  for (const Val& i : OV_TRY(range(n))) OV_TRY_VOID(forces.append(fsum_from(loads, i)));
  const Val raw = std::move(forces).list();
  Val scale = max_magnitude(raw);
  if (!OV_TRY(truthy(scale))) scale = 1.0;
  const Val N = map_list(raw, [&scale](const Val& f) { return snap_to_zero(f, scale); });
  // all(f == 0 for f in N)
  bool balanced = true;
  for (const Val& f : OV_TRY(each(N))) {
    if (!OV_TRY(truthy(f == Val(0)))) {
      balanced = false;
      break;
    }
  }
  if (balanced) return fail(value_error("the loads balance to zero in every segment"));

  // The lists hold n items each, so zip(N, areas) and zip(N, lengths, areas)
  // pair the items of one position:
  //   [f * 1000.0 / area for f, area in zip(N, areas)]
  const ov::rt::Range segments = OV_TRY(range(n));
  ListBuilder stress_values(segments.size());
  for (const Val& i : segments) OV_TRY_VOID(stress_values.append((item(N, i) * Val(1000.0)) / item(areas, i)));
  const Val stresses = std::move(stress_values).list();
  // Each segment's elongation in mm: N over m^2 (mm^2 times 1e-06) times Pa;
  // the sum of their magnitudes is the reference of the round-off.
  const auto elongations = [&](bool magnitudes) -> Val {
    ListBuilder values(segments.size());
    for (const Val& i : segments) {
      const Val f = item(N, i);
      OV_TRY_VOID(values.append(formula(
          [](auto f, auto length, auto area, auto E) { return ((f * 1000.0) * length) / ((area * E) * 1e-06); },
          magnitudes ? abs(f) : f, item(lengths, i), item(areas, i), E)));
    }
    return std::move(values).list();
  };
  const Val elongation = fsum(elongations(false));
  const Val ref = sum(elongations(true));
  return finish_outputs({
      {"elongation_mm", snap_to_zero(elongation, ref)},
      {"N_kN", N},
      {"stress_MPa", stresses},
      {"max_abs_stress_MPa", max_magnitude(stresses)},
  });
}

// A two-part bar between rigid supports with a load P at the joint, towards
// end B: the parts share P by their axial stiffnesses k = A E/L.
ScriptResult bar_fixed_at_both_ends(Val P, Val L1, Val A1, Val E1, Val L2, Val A2, Val E2) {
  OV_TRY_VOID(require_positive("P, L1, A1, E1, L2, A2 and E2", {P, L1, A1, E1, L2, A2, E2}));
  const Val k1 = (A1 * E1) / L1;
  const Val k2 = (A2 * E2) / L2;
  // Each reaction is its own share of P, so that a part far stiffer than the
  // other leaves the smaller reaction its digits (P - RA would keep only the
  // rounding of RA).
  const Val RA = (P * k1) / (k1 + k2);
  const Val RB = (P * k2) / (k1 + k2);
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
