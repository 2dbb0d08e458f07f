// Vibrations of a spring-mass system with one degree of freedom: its natural
// frequency and damping, its free response, its steady response to a harmonic
// or an unbalance force, and the isolation of its mounts.
#include "model/procedures/vibrations.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace me {

namespace {

using ov::rt::each;
using ov::rt::fsum;
using ov::rt::item;
using ov::rt::formula;
using ov::rt::ListBuilder;
using ov::rt::map_list;
using ov::rt::new_str;
using ov::rt::range;
using ov::rt::rotate;
using ov::rt::set_of;
using ov::rt::sign_of;
using ov::rt::sorted;
using ov::rt::sqrt_of;
using ov::rt::truthy;
using ov::rt::unpack;
using ov::rt::zipped;

// 2 pi, the int 2 times the float pi, formed afresh where a formula has it.
[[gnu::always_inline]] inline Val two_pi() { return Val(2) * Val(pi); }

// Whether the difference re = k - m omega^2 is zero within the rounding of
// its operands: typed in decimals, m, omega and k each carry a relative error
// of up to 2^-53 (omega twice, squared), and omega^2 and the product add two
// roundings, so an exact resonance can leave a residue of up to 3 2^-52 k.
// The band is 2^-50 k; a frequency ratio that differs from 1 in the 12
// digits shown lies far outside it.
Fallible<bool> at_rounding_of(const Val& re, const Val& k) { return truthy(abs(re) <= Val(0x1p-50) * k); }

}  // namespace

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
    // v = dx/dt with the terms in v0 gathered: e^(-zeta wn t) (v0 cos wd t -
    // (zeta wn v0 + wn^2 x0)/wd sin wd t). Differentiated term by term, the
    // parts -zeta wn x0 and wd B would cancel to v0 early in the motion.
    v = E * (v0 * cs - ((((zeta * omega_n) * v0) + ((omega_n * omega_n) * x0)) / omega_d) * sn);
  } else {
    // x = A1 e^(r1 t) + A2 e^(r2 t) with the two negative rates r1, r2.
    const Val s = omega_n * math("sqrt", zeta * zeta - Val(1));
    // The slow rate -zeta wn + s would cancel when zeta is large: it is taken
    // from the product of the two rates, r1 r2 = wn^2 = k/m, with the fast
    // rate, a sum of two negative terms.
    const Val r2 = (-zeta) * omega_n - s;
    const Val r1 = (k / m) / r2;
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
  if (OV_TRY(at_rounding_of(re, k)) && OV_TRY(truthy(im == Val(0)))) {
    return fail(value_error("undamped resonance: the amplitude grows without bound"));
  }
  // A damping of -0.0 passes the check and would turn the phase of 180
  // degrees above resonance into -180: the lag of no damping is +0.0.
  if (OV_TRY(truthy(im == Val(0)))) im = 0.0;
  const Val X = F0 / hypot_of(re, im);
  const Val omega_n = math("sqrt", k / m);

  return finish_outputs({
      {"X", X},
      {"X_mm", X * Val(1000.0)},
      {"phase_deg", math("degrees", atan2_of(im, re))},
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
  const Val den = hypot_of(re, im);
  if (OV_TRY(at_rounding_of(re, k)) && OV_TRY(truthy(im == Val(0)))) return fail(value_error("undamped resonance"));
  const Val X = ((mu * e) * pow(omega, Val(2))) / den;
  const Val F_T = X * hypot_of(k, c * omega);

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

// omega^2 = kt (J1 + J2)/(J1 J2) of two rotors on a free-free shaft, the
// amplitude ratio -J1/J2 and, with the shaft length, the node.
ScriptResult two_rotor_torsional_vibration(Val J1, Val J2, Val kt, Val L) {
  OV_TRY_VOID(require_positive("J1, J2 and kt", {J1, J2, kt}));

  const Val omega = math("sqrt", (kt * (J1 + J2)) / (J1 * J2));
  const Val f = omega / two_pi();
  const Val amplitude_ratio = (-J1) / J2;
  if (OV_TRY(is_none(L))) {
    return finish_outputs({{"omega", omega}, {"f", f}, {"amplitude_ratio", amplitude_ratio}});
  }
  OV_TRY_VOID(require_positive("L", {L}));
  const Val node = (L * J2) / (J1 + J2);
  return finish_outputs({{"omega", omega}, {"f", f}, {"amplitude_ratio", amplitude_ratio}, {"node_from_rotor1", node}});
}

// ---- The symmetric eigenvalue solver ---------------------------------------

namespace {

// sqrt(sum([a[i][j] ** 2 for i in range(n) for j in range(n) if keep(i, j)])),
// with range(n) given once.
template <class Keep>
Val root_sum_of_squares(const Val& a, const ov::rt::Range& indices, Keep keep) {
  return math("sqrt", ov::rt::sum_of_squares([&](auto&& term) {
    for (const Val& i : indices) {
      for (const Val& j : indices) {
        if (keep(i, j)) term(item(a, i, j));
      }
    }
  }));
}

// The exponent of the power of two that the solver takes the entries of a
// matrix times (and its eigenvalues back): 0 while the largest entry lies
// within 2^-400 .. 2^400, else minus that entry's binary exponent, so that
// it comes near 1. 0 too for a matrix with an entry that is not a finite
// float, or with no non-zero entry, which the steps take as they are.
//
// Within that band no sweep's test depends on a square that left the
// doubles: the squares that underflow add up to less than 144 * 2^-1022,
// below 1e-30 of the square of the tolerance 1e-17 norm, and no square
// overflows. Beyond it, squares of the
// entries (or of what the rotations leave of them) underflow where the test
// still weighs them, so that the sweeps could end with the matrix far from
// diagonal, or overflow, so that they end before any rotation. A power of
// two changes no digit of any step between the two scalings, so the band's
// matrices are solved as before and the others as if the doubles reached
// further.
int entry_scale(const Val& matrix) {
  const ScriptValue& rows = matrix.value();
  if (!rows.is_list()) return 0;
  double largest = 0.0;
  const ov::rt::SharedBorrow rows_borrow(rows.list().borrow);
  for (const ScriptValue& row : rows.list().items) {
    if (!row.is_list()) return 0;
    const ov::rt::SharedBorrow row_borrow(row.list().borrow);
    for (const ScriptValue& x : row.list().items) {
      if (!x.is_float() || !std::isfinite(x.as_float())) return 0;
      largest = std::max(largest, std::fabs(x.as_float()));
    }
  }
  if (largest == 0.0) return 0;
  const int exponent = std::ilogb(largest);
  if (exponent >= -400 && exponent <= 400) return 0;
  // Both powers 2^-e and 2^e stay normal doubles.
  return -std::clamp(exponent, -1022, 1022);
}

}  // namespace

ScriptResult eigen_symmetric(const Val& matrix) {
  const Val n = len(matrix);
  // Rotations act on fresh copies of the rows, scaled as above; v starts as
  // the identity.
  const int scale = entry_scale(matrix);
  const Val a = scale == 0 ? map_list(matrix, [](const Val& row) { return slice(row); })
                           : map_list(matrix, [factor = Val(std::ldexp(1.0, scale))](const Val& row) {
                               return map_list(row, [&factor](const Val& x) { return x * factor; });
                             });
  ListBuilder identity;
  for (const Val& i : OV_TRY(range(n))) {
    ListBuilder row;
    for (const Val& j : OV_TRY(range(n))) OV_TRY_VOID(row.append(Val(i.value().as_int() == j.value().as_int() ? 1.0 : 0.0)));
    OV_TRY_VOID(identity.append(std::move(row).list()));
  }
  const Val v = std::move(identity).list();

  // range(n), the same numbers each time the loops below ask for it.
  const ov::rt::Range indices = OV_TRY(range(n));
  for (int sweep = 0; sweep < 100; ++sweep) {
    // The rotations drive the off-diagonal entries towards zero: their
    // steps, and the tests after the first, may leave the normal doubles by
    // design, and on entries scaled as above what they lose weighs nothing
    // beside the tolerance. Only the first test, on the given entries (as
    // scaled), notes the range.
    ov::rt::RangeNoteKept kept(sweep > 0);
    const Val off = root_sum_of_squares(a, indices, [](const Val& i, const Val& j) {
      return i.value().as_int() != j.value().as_int();
    });
    const Val norm = root_sum_of_squares(a, indices, [](const Val&, const Val&) { return true; });
    if (OV_TRY(truthy(off <= tolerance(Val(1e-17), norm))) || OV_TRY(truthy(off == Val(0)))) break;
    kept.start();
    for (const Val& p : OV_TRY(range(n - Val(1)))) {
      for (const Val& q : OV_TRY(range(p + Val(1), n))) {
        const Val apq = item(a, p, q);
        if (OV_TRY(truthy(apq == Val(0)))) continue;
        const Val theta =
            formula([](auto qq, auto pp, auto pq) { return (qq - pp) / (2 * pq); }, item(a, q, q), item(a, p, p), apq);
        // t = math.copysign(1.0, theta) / (abs(theta) + math.sqrt(theta * theta + 1))
        const Val t = formula([](auto x) { return sign_of(x) / (abs(x) + sqrt_of((x * x) + 1)); }, theta);
        const Val c = formula([](auto t) { return 1 / sqrt_of((t * t) + 1); }, t);
        const Val s = t * c;
        // a <- R^T a R, columns first, then rows; v <- v R:
        //   a[k][p], a[k][q] = c * a[k][p] - s * a[k][q], s * a[k][p] + c * a[k][q]
        // and so on, a row read once for both of its entries.
        for (const Val& k : indices) {
          const Val a_k = item(a, k);
          OV_TRY_VOID(rotate(a_k, p, a_k, q, c, s));
        }
        const Val a_p = item(a, p);
        const Val a_q = item(a, q);
        for (const Val& k : indices) OV_TRY_VOID(rotate(a_p, k, a_q, k, c, s));
        for (const Val& k : indices) {
          const Val v_k = item(v, k);
          OV_TRY_VOID(rotate(v_k, p, v_k, q, c, s));
        }
      }
    }
  }

  // Ascending by the diagonal; the sort is stable.
  const Val diagonal_key = ScriptValue::from_function([a](std::span<const ScriptValue> arguments) -> ScriptResult {
    if (arguments.empty()) return fail(ScriptError::type("diagonal_key() missing an argument"));
    return item(a, arguments[0], arguments[0]).result();
  });
  const Val order = lift([](const ScriptValue& indices, const ScriptValue& key) {
    return ov::rt::builtin_sorted_key(indices, key, false);
  }, OV_TRY(range(Val(0), n)).list(), diagonal_key);
  const Val back = Val(std::ldexp(1.0, -scale));
  const Val values = map_list(order, [&](const Val& i) { return scale == 0 ? item(a, i, i) : item(a, i, i) * back; });
  const Val vectors = map_list(order, [&](const Val& i) {
    return map_list(v, [&](const Val& row) { return item(row, i); });
  });
  return tuple_of({values, vectors}).result();
}

// ---- Spring-mass chains ------------------------------------------------------

namespace {

// The tridiagonal stiffness matrix of n masses joined by the springs k, the
// wall spring k[0] first; k[n] closes a fixed-fixed chain at the right.
Val chain_stiffness(const Val& k, const Val& n, const Val& ends) {
  ListBuilder rows;
  for ([[maybe_unused]] const Val& i : OV_TRY(range(n))) OV_TRY_VOID(rows.append(list_of({0.0}) * n));
  const Val K = std::move(rows).list();
  // K[r][c] = K[r][c] + delta (or - delta): read the row, the entry, write back.
  const auto add = [&](const Val& r, const Val& c, const Val& delta) {
    return set_item(item(K, r), c, iadd(item(item(K, r), c), delta));
  };
  const auto subtract = [&](const Val& r, const Val& c, const Val& delta) {
    return set_item(item(K, r), c, item(item(K, r), c) - delta);
  };
  for (const Val& i : OV_TRY(range(n))) {
    OV_TRY_VOID(add(i, i, item(k, i)));
    if (OV_TRY(truthy(Val(0) < i))) {
      OV_TRY_VOID(add(i - Val(1), i - Val(1), item(k, i)));
      OV_TRY_VOID(subtract(i - Val(1), i, item(k, i)));
      OV_TRY_VOID(subtract(i, i - Val(1), item(k, i)));
    }
  }
  if (OV_TRY(truthy(ends == Val(ov::rt::new_str("fixed-fixed"))))) {
    OV_TRY_VOID(add(n - Val(1), n - Val(1), item(k, n)));
  }
  return K;
}

// The mode shape scaled so that its largest entry (the first of those within
// a relative 1e-9 of the largest magnitude) is +1; ratios within 1e-12 of
// zero become 0.0.
Val normalize_mode_shape(const Val& phi) {
  const Val big = max_of({map_list(phi, [](const Val& x) { return abs(x); })});
  std::optional<Val> pivot;
  for (const Val& x : OV_TRY(each(phi))) {
    if (OV_TRY(truthy(big * (Val(1) - Val(1e-9)) <= abs(x)))) {
      pivot = x;
      break;
    }
  }
  if (!pivot) return ScriptError::other("StopIteration");
  return map_list(phi, [&](const Val& x) { return snap_to_zero(x / *pivot, Val(1.0)); });
}

}  // namespace

// K phi = omega^2 M phi for a chain of masses on springs, solved as the
// symmetric M^(-1/2) K M^(-1/2); all frequencies and the first mode.
ScriptResult mdof_spring_mass_chain(Val masses, Val springs, Val ends) {
  const Val n = len(masses);
  if (!(OV_TRY(truthy(Val(1) <= n)) && OV_TRY(truthy(n <= Val(12))))) {
    return fail(value_error("give 1 to 12 masses"));
  }
  const Val nk = OV_TRY(truthy(ends == Val(ov::rt::new_str("fixed-free")))) ? n : n + Val(1);
  if (OV_TRY(truthy(len(springs) != nk))) {
    return fail(value_error("a " + OV_TRY(plain_text(ends)) + " chain of " + OV_TRY(plain_text(n)) + " masses needs " +
                            OV_TRY(plain_text(nk)) + " springs (wall spring first)"));
  }
  for (const Val& v : OV_TRY(each(masses + springs))) OV_TRY_VOID(require_positive("every mass and spring", {v}));

  const Val K = chain_stiffness(map_list(springs, [](const Val& x) { return x; }), n, ends);
  const Val s = map_list(masses, [](const Val& m) { return Val(1) / math("sqrt", m); });
  ListBuilder rows;
  for (const Val& i : OV_TRY(range(n))) {
    ListBuilder row;
    for (const Val& j : OV_TRY(range(n))) OV_TRY_VOID(row.append((item(K, i, j) * item(s, i)) * item(s, j)));
    OV_TRY_VOID(rows.append(std::move(row).list()));
  }
  const auto [values, vectors] = OV_TRY(unpack<2>(eigen_symmetric(std::move(rows).list())));

  const Val omega = map_list(values, [](const Val& lambda) { return math("sqrt", max_of({lambda, Val(0.0)})); });
  const Val first = item(vectors, Val(0));
  const Val phi = map_list(OV_TRY(range(n)).list(), [&](const Val& i) { return item(first, i) * item(s, i); });
  const Val mode1 = normalize_mode_shape(phi);
  const Val f_Hz = map_list(omega, [](const Val& w) { return w / two_pi(); });

  return finish_outputs({{"omega", omega}, {"f_Hz", f_Hz}, {"mode1", mode1}});
}

// ---- Beam modes ----------------------------------------------------------------

namespace {

// The frequency equations of the beam modes in x = beta L, as function values
// of one argument: cos cosh = -1, cos cosh = 1 and tan = tanh, each divided by
// cosh x or multiplied by cos x so that they stay finite.
template <class Equation>
Val frequency_equation(Equation equation) {
  return ScriptValue::from_function([equation](std::span<const ScriptValue> arguments) -> ScriptResult {
    const Val x = arguments.empty() ? Val(ScriptValue::none()) : Val(arguments[0]);
    return equation(x).result();
  });
}
Val cantilever_equation() {
  return frequency_equation([](const Val& x) { return math("cos", x) + (Val(1) / math("cosh", x)); });
}
Val fixed_fixed_equation() {
  return frequency_equation([](const Val& x) { return math("cos", x) - (Val(1) / math("cosh", x)); });
}
Val fixed_pinned_equation() {
  return frequency_equation([](const Val& x) { return math("sin", x) - (math("cos", x) * math("tanh", x)); });
}

}  // namespace

ScriptResult beam_mode_roots(const Val& ends, const Val& n) {
  const auto is = [&](const char* text) { return truthy(ends == Val(ov::rt::new_str(text))); };
  if (OV_TRY(is("simply-supported"))) return (n * Val(pi)).result();

  // The root lies in [c - 0.5, c + 0.5] about the bracket centre c.
  Val g = ScriptValue::none();
  Val c = ScriptValue::none();
  if (OV_TRY(is("cantilever"))) {
    g = cantilever_equation();
    c = (((Val(2) * n) - Val(1)) * Val(pi)) / Val(2);
  } else if (OV_TRY(is("fixed-fixed")) || OV_TRY(is("free-free"))) {
    g = fixed_fixed_equation();
    c = (((Val(2) * n) + Val(1)) * Val(pi)) / Val(2);
  } else {
    g = fixed_pinned_equation();
    c = (((Val(4) * n) + Val(1)) * Val(pi)) / Val(4);
  }
  Val lo = c - Val(0.5);
  Val hi = c + Val(0.5);
  if (OV_TRY(truthy(Val(0) < call(g, {lo}) * call(g, {hi})))) return fail(value_error("no root bracketed"));
  // 200 halvings, no early stop: lo and hi meet after about 50.
  for ([[maybe_unused]] const Val& iteration : OV_TRY(range(Val(200)))) {
    const Val mid = (lo + hi) / Val(2);
    if (OV_TRY(truthy(call(g, {lo}) * call(g, {mid}) <= Val(0)))) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return ((lo + hi) / Val(2)).result();
}

// omega_n = (beta_n L)^2 sqrt(E I/(rho A L^4)) of a uniform Euler-Bernoulli
// beam.
ScriptResult beam_natural_frequency(Val E, Val I, Val rho, Val A, Val L, Val ends, Val n) {
  OV_TRY_VOID(require_positive("E, I, rho, A and L", {E, I, rho, A, L}));
  const ScriptValue& mode = OV_TRY(n.result());
  const bool whole = mode.is_int() || mode.is_bool() || mode.is_big_int();
  if (!(whole && OV_TRY(truthy(Val(1) <= n)) && OV_TRY(truthy(n <= Val(6))))) {
    return fail(value_error("the mode number must be 1 to 6"));
  }

  const Val bL = beam_mode_roots(ends, n);
  const Val omega = (bL * bL) * math("sqrt", (E * I) / ((rho * A) * pow(L, Val(4))));
  return finish_outputs({{"beta_L", bL}, {"omega", omega}, {"f", omega / two_pi()}});
}

// ---- Shafts carrying disks -------------------------------------------------------

namespace {

// len(set(values)) for a list of Floats without a NaN, which a set tells
// apart by their doubles: how many distinct doubles it holds. Nothing for any
// other value.
std::optional<std::int64_t> distinct_float_count(const Val& values) {
  if (!values.value().is_list()) return std::nullopt;
  ov::rt::ListCell& list = values.value().list();
  ov::rt::SharedBorrow borrow(list.borrow);
  std::int64_t distinct = 0;
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const ScriptValue& x = list.items[i];
    if (!x.is_float() || std::isnan(x.as_float())) return std::nullopt;
    bool seen = false;
    for (std::size_t j = 0; j < i && !seen; ++j) seen = list.items[j].as_float() == x.as_float();
    if (!seen) ++distinct;
  }
  return distinct;
}

}  // namespace

ScriptResult validate_disks(const Val& masses, const Val& positions, const Val& L, const Val& E, const Val& I) {
  OV_TRY_VOID(require_positive("L, E and I", {L, E, I}));
  const Val nm = len(masses);
  const Val np = len(positions);
  if (OV_TRY(truthy(nm != np)) || !(OV_TRY(truthy(Val(1) <= nm)) && OV_TRY(truthy(nm <= Val(10))))) {
    return fail(value_error("masses and positions must be lists of the same length (1 to 10 entries)"));
  }
  // for m in masses: require_positive("every mass", m), a list read in place
  OV_TRY_VOID(require_positive("every mass", masses.value()));
  for (const Val& p : OV_TRY(each(positions))) {
    if (!(OV_TRY(truthy(Val(0) < p)) && OV_TRY(truthy(p < L)))) {
      return fail(value_error("every disk must sit between the bearings (0 < position < L)"));
    }
  }
  const std::optional<std::int64_t> distinct = distinct_float_count(positions);
  if (OV_TRY(truthy((distinct ? Val(*distinct) : len(set_of(positions))) != np))) {
    return fail(value_error("two disks at one position: combine them"));
  }
  return ScriptValue::none();
}

// The deflection at x under a unit load at s on a simply supported span,
// times EI: b x (L^2 - b^2 - x^2)/(6L) with b = L - s for x <= s, the
// mirror image beyond the load. L^2 - b^2 - x^2 is taken as
// 2 s b + (s - x)(s + x), terms that cannot cancel: as a difference of
// squares it lost its digits when a disk sat near a bearing.
Val influence_ei(const Val& x, const Val& s, const Val& L) {
  if (OV_TRY(truthy(x <= s))) {
    const Val b = L - s;
    return formula(
        [](auto b, auto x, auto s, auto L) { return ((b * x) * ((2 * s) * b + (s - x) * (s + x))) / (6 * L); }, b, x,
        s, L);
  }
  const Val b = L - x;
  return formula(
      [](auto b, auto x, auto s, auto L) { return ((s * b) * ((2 * x) * b + (x - s) * (x + s))) / (6 * L); }, b, x,
      s, L);
}

ScriptResult flexibility_matrix(const Val& positions, const Val& L, const Val& EI) {
  ListBuilder rows;
  for (const Val& x_i : OV_TRY(each(positions))) {
    ListBuilder row;
    for (const Val& x_j : OV_TRY(each(positions))) OV_TRY_VOID(row.append(influence_ei(x_i, x_j, L) / EI));
    OV_TRY_VOID(rows.append(std::move(row).list()));
  }
  return std::move(rows).list().result();
}

// k = 3 E I L/(a^2 b^2) at the disk and omega_cr = sqrt(k/m).
ScriptResult shaft_critical_speed_single_disk(Val m, Val E, Val I, Val L, Val a) {
  OV_TRY_VOID(require_positive("m, E, I and L", {m, E, I, L}));
  if (!(OV_TRY(truthy(Val(0) < a)) && OV_TRY(truthy(a < L)))) {
    return fail(value_error("the disk must sit between the bearings (0 < a < L)"));
  }

  const Val b = L - a;
  const Val k = (((Val(3) * E) * I) * L) / (((a * a) * b) * b);
  const Val omega_cr = math("sqrt", k / m);
  return finish_outputs({
      {"k", k},
      {"omega_cr", omega_cr},
      {"N_cr_rpm", omega_cr * rpm_per_rad_s()},
      {"static_deflection_mm", ((m * standard_gravity()) / k) * Val(1000.0)},
  });
}

// Rayleigh's quotient omega^2 = g sum m y / sum m y^2 over the static
// deflections y under the disks' weights.
ScriptResult rayleigh_critical_speed(Val masses, Val positions, Val L, Val E, Val I) {
  OV_TRY(validate_disks(masses, positions, L, E, I));

  const Val A = flexibility_matrix(positions, L, E * I);
  const Val g = standard_gravity();
  // y = [g * math.fsum([A[i][j] * masses[j] for j in range(len(masses))])
  //      for i in range(len(masses))]
  const auto deflections = [&]() -> Val {
    ListBuilder y;
    for (const Val& i : OV_TRY(range(len(masses)))) {
      const auto row_sum = [&]() -> Val {
        ListBuilder terms;
        for (const Val& j : OV_TRY(range(len(masses)))) OV_TRY_VOID(terms.append(item(A, i, j) * item(masses, j)));
        return fsum(std::move(terms).list());
      };
      OV_TRY_VOID(y.append(g * row_sum()));
    }
    return std::move(y).list();
  };
  const Val y = deflections();
  // math.fsum([term(m_i, y_i) for m_i, y_i in zip(masses, y)])
  const auto sum_over_disks = [&](auto term) -> Val {
    ListBuilder terms;
    for (const auto& [m_i, y_i] : OV_TRY(zipped(masses, y))) OV_TRY_VOID(terms.append(term(m_i, y_i)));
    return fsum(std::move(terms).list());
  };
  const Val S1 = sum_over_disks([](const Val& m_i, const Val& y_i) { return m_i * y_i; });
  const Val S2 = sum_over_disks([](const Val& m_i, const Val& y_i) { return (m_i * y_i) * y_i; });
  const Val omega_cr = math("sqrt", (g * S1) / S2);

  return finish_outputs({
      {"omega_cr", omega_cr},
      {"N_cr_rpm", omega_cr * rpm_per_rad_s()},
      {"deflections_mm", map_list(y, [](const Val& y_i) { return y_i * Val(1000.0); })},
  });
}

// Dunkerley's lower bound 1/omega^2 = sum m_i a_ii.
ScriptResult dunkerley_critical_speed(Val masses, Val positions, Val L, Val E, Val I) {
  OV_TRY(validate_disks(masses, positions, L, E, I));

  // [(m * influence_ei(x, x, L)) / (E * I) for m, x in zip(masses, positions)]
  const auto terms = [&]() -> Val {
    ListBuilder values;
    for (const auto& [m, x] : OV_TRY(zipped(masses, positions))) {
      OV_TRY_VOID(values.append((m * influence_ei(x, x, L)) / (E * I)));
    }
    return std::move(values).list();
  };
  const Val omega_cr = Val(1) / math("sqrt", fsum(terms()));
  return finish_outputs({{"omega_cr", omega_cr}, {"N_cr_rpm", omega_cr * rpm_per_rad_s()}});
}

namespace {

// Two disks much closer than the span make the matrix of the eigenvalue
// problem nearly singular: its small eigenvalue, the highest speed, loses
// about (L/gap)^2 ulps and would be reported with digits it does not have. At
// a gap of L/1000 the speeds keep about 11 digits.
Fallible<void> require_disks_apart(const Val& positions, const Val& L) {
  const Val gap = L / Val(1000);
  const Val n = len(positions);
  for (const Val& i : OV_TRY(range(n))) {
    for (const Val& j : OV_TRY(range(i + Val(1), n))) {
      if (OV_TRY(truthy(abs(item(positions, i) - item(positions, j)) < gap))) {
        return fail(value_error("two disks closer than a thousandth of the span: combine them"));
      }
    }
  }
  return {};
}

}  // namespace

// Every critical speed: the eigenvalues 1/omega^2 of M^(1/2) A M^(1/2).
ScriptResult shaft_whirling_speeds(Val masses, Val positions, Val L, Val E, Val I) {
  OV_TRY(validate_disks(masses, positions, L, E, I));
  OV_TRY_VOID(require_disks_apart(positions, L));

  const Val A = flexibility_matrix(positions, L, E * I);
  const Val s = map_list(masses, [](const Val& m) { return math("sqrt", m); });
  const Val n = len(masses);
  ListBuilder rows;
  for (const Val& i : OV_TRY(range(n))) {
    ListBuilder row;
    for (const Val& j : OV_TRY(range(n))) OV_TRY_VOID(row.append((item(s, i) * item(A, i, j)) * item(s, j)));
    OV_TRY_VOID(rows.append(std::move(row).list()));
  }
  const auto [eigenvalues, eigenvectors] = OV_TRY(unpack<2>(eigen_symmetric(std::move(rows).list())));

  ListBuilder speeds;
  for (const Val& l : OV_TRY(each(eigenvalues))) {
    if (OV_TRY(truthy(Val(0) < l))) OV_TRY_VOID(speeds.append(Val(1) / math("sqrt", l)));
  }
  const Val omega = sorted(std::move(speeds).list());
  return finish_outputs({
      {"omega", omega},
      {"N_rpm", map_list(omega, [](const Val& w) { return w * rpm_per_rad_s(); })},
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
    OV_PROCEDURE(two_rotor_torsional_vibration, "J1 J2 kt L=None"),
    OV_PROCEDURE(mdof_spring_mass_chain, "masses springs ends"),
    OV_PROCEDURE(beam_natural_frequency, "E I rho A L ends n=1"),
    OV_PROCEDURE(shaft_critical_speed_single_disk, "m E I L a"),
    OV_PROCEDURE(rayleigh_critical_speed, "masses positions L E I"),
    OV_PROCEDURE(dunkerley_critical_speed, "masses positions L E I"),
    OV_PROCEDURE(shaft_whirling_speeds, "masses positions L E I"),
};

std::span<const DispatchRow> vibrations_procedures() { return procedures; }

}  // namespace me
