// Fatigue: the mean-stress criteria along a proportional load line, the
// straight S-N line between 10^3 and 10^6 cycles, the Marin endurance limit,
// mean-stress corrections of Basquin's law, rotating shafts by DE-Goodman,
// Miner's rule on single-slope and trilinear S-N curves, and rainflow
// counting of a load history with its damage. Stresses reach the bodies in
// Pa unless their kind is a plain number (stress ranges, histories, detail
// categories), which are in MPa.
#include "model/procedures/fatigue.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/number_text.hpp"
#include "engine/runtime/math_kernels.hpp"

namespace me {

namespace {

using ov::rt::each;
using ov::rt::equals_text;
using ov::rt::len;
using ov::rt::list_of;
using ov::rt::ListBuilder;
using ov::rt::max_of;
using ov::rt::min_of;
using ov::rt::slice;
using ov::rt::sum;
using ov::rt::truthy;
using ov::rt::tuple_of;
using ov::rt::unpack;

// The chained comparison low < v < high: the upper test only when the lower
// one holds.
Fallible<bool> strictly_between(const Val& low, const Val& v, const Val& high) {
  if (!OV_TRY(truthy(low < v))) return false;
  return OV_TRY(truthy(v < high));
}

// ---------------------------------------------------------------------------
// Mean-stress criteria

// The checks the four mean-stress criteria share; the strength is Sy or Sut.
Fallible<void> require_mean_stress_inputs(const Val& sa, const Val& sm, const Val& Se, const Val& strength) {
  OV_TRY_VOID(require_positive("the alternating stress, Se and the strength", {sa, Se, strength}));
  OV_TRY_VOID(require_nonnegative("the mean stress (compressive means are not covered)", {sm}));
  if (OV_TRY(truthy(strength <= sm))) return fail(value_error("the mean stress must be below the strength"));
  return {};
}

}  // namespace

// Soderberg: 1/n = sa/Se + sm/Sy.
ScriptResult soderberg_fatigue_safety_factor(Val sa, Val sm, Val Se, Val Sy) {
  OV_TRY_VOID(require_mean_stress_inputs(sa, sm, Se, Sy));
  return finish_outputs({
      {"n_fatigue", Val(1.0) / ((sa / Se) + (sm / Sy))},
      {"sigma_ar_MPa", (sa / (Val(1) - (sm / Sy))) / Val(1e6)},
  });
}

// Modified Goodman: 1/n = sa/Se + sm/Sut, with Langer's first-cycle yield
// factor Sy/(sa + sm) when a yield strength is given.
ScriptResult goodman_fatigue_safety_factor(Val sa, Val sm, Val Se, Val Sut, Val Sy) {
  OV_TRY_VOID(require_mean_stress_inputs(sa, sm, Se, Sut));
  const Val n_fatigue = Val(1.0) / ((sa / Se) + (sm / Sut));
  const Val sigma_ar = (sa / (Val(1) - (sm / Sut))) / Val(1e6);
  if (OV_TRY(is_none(Sy))) return finish_outputs({{"n_fatigue", n_fatigue}, {"sigma_ar_MPa", sigma_ar}});
  OV_TRY_VOID(require_positive("Sy", {Sy}));
  return finish_outputs({{"n_fatigue", n_fatigue}, {"sigma_ar_MPa", sigma_ar}, {"n_yield", Sy / (sa + sm)}});
}

// Gerber: n sa/Se + (n sm/Sut)^2 = 1. The positive root is written as
// 2/(p + sqrt(p^2 + 4 q^2)) with p = sa/Se and q = sm/Sut, which neither
// cancels for a small mean stress nor overflows for a tiny one (the root of
// the hypotenuse form keeps the squares in range).
ScriptResult gerber_fatigue_safety_factor(Val sa, Val sm, Val Se, Val Sut) {
  OV_TRY_VOID(require_mean_stress_inputs(sa, sm, Se, Sut));
  if (OV_TRY(truthy(sm == Val(0)))) {
    return finish_outputs({{"n_fatigue", Se / sa}, {"sigma_ar_MPa", sa / Val(1e6)}});
  }
  const Val p = sa / Se;
  const Val q = sm / Sut;
  const Val n_fatigue = Val(2) / (p + hypot(p, Val(2) * q));
  return finish_outputs({
      {"n_fatigue", n_fatigue},
      {"sigma_ar_MPa", (sa / (Val(1) - pow(sm / Sut, Val(2)))) / Val(1e6)},
  });
}

// ASME elliptic: (n sa/Se)^2 + (n sm/Sy)^2 = 1.
ScriptResult asme_elliptic_fatigue_safety_factor(Val sa, Val sm, Val Se, Val Sy) {
  OV_TRY_VOID(require_mean_stress_inputs(sa, sm, Se, Sy));
  return finish_outputs({
      {"n_fatigue", Val(1.0) / hypot(sa / Se, sm / Sy)},
      {"sigma_ar_MPa", (sa / math("sqrt", Val(1) - pow(sm / Sy, Val(2)))) / Val(1e6)},
  });
}

// ---------------------------------------------------------------------------
// The S-N line Sf = a N^b through f Sut at 10^3 and Se at 10^6 cycles

namespace {

constexpr std::string_view fraction_message = "need 0 < f < 1 and f*Sut > Se";

// 0 < f < 1 and f*Sut > Se, the product formed only when the first test holds.
Fallible<void> require_sn_fraction(const Val& f, const Val& Sut, const Val& Se) {
  if (!OV_TRY(strictly_between(Val(0), f, Val(1))) || OV_TRY(truthy((f * Sut) <= Se))) {
    return fail(value_error(fraction_message));
  }
  return {};
}

// a = (f Sut)^2/Se
Val sn_constant_a(const Val& Sut, const Val& Se, const Val& f) { return pow(f * Sut, Val(2)) / Se; }
// b = -log10(f Sut/Se)/3
Val sn_exponent_b(const Val& Sut, const Val& Se, const Val& f) { return (-math("log10", (f * Sut) / Se)) / Val(3); }

}  // namespace

ScriptResult sn_fatigue_strength(Val Sut, Val Se, Val f, Val N) {
  OV_TRY_VOID(require_positive("Sut and Se", {Sut, Se}));
  OV_TRY_VOID(require_sn_fraction(f, Sut, Se));
  if (!(OV_TRY(truthy(Val(1000.0) <= N)) && OV_TRY(truthy(N <= Val(1000000.0))))) {
    return fail(value_error("N must lie between 10^3 and 10^6 cycles"));
  }
  const Val a = sn_constant_a(Sut, Se, f);
  const Val b = sn_exponent_b(Sut, Se, f);
  return finish_outputs({{"Sf_MPa", (a * pow(N, b)) / Val(1e6)}});
}

ScriptResult sn_fatigue_life(Val Sut, Val Se, Val f, Val sa) {
  OV_TRY_VOID(require_positive("Sut, Se and sa", {Sut, Se, sa}));
  OV_TRY_VOID(require_sn_fraction(f, Sut, Se));
  if (!OV_TRY(strictly_between(Se, sa, f * Sut))) {
    return fail(
        value_error("the amplitude must lie between Se (infinite life) and f*Sut (low-cycle range below 1000 cycles)"));
  }
  const Val a = sn_constant_a(Sut, Se, f);
  const Val b = sn_exponent_b(Sut, Se, f);
  const Val N = pow(sa / a, Val(1) / b);
  return finish_outputs({{"a_MPa", a / Val(1e6)}, {"b", b}, {"N", N}, {"log10_N", math("log10", N)}});
}

// ---------------------------------------------------------------------------
// Marin endurance limit

namespace {

Val str(std::string_view text) { return ov::rt::new_str(text); }

// The surface factor's constants (a, b) of ka = a Sut^b, Sut in MPa, by
// finish; built once per thread and never changed.
const ScriptValue& marin_surface_table() {
  thread_local const ScriptValue table = [] {
    const auto entry = [](std::string_view finish, double a, double b) {
      return std::pair{ov::rt::new_str(finish),
                       ov::rt::new_tuple({ScriptValue::from_float(a), ScriptValue::from_float(b)})};
    };
    return ov::rt::new_dict({
        entry("ground", 1.58, -0.085),
        entry("machined", 4.51, -0.265),
        entry("cold-drawn", 4.51, -0.265),
        entry("hot-rolled", 57.7, -0.718),
        entry("as-forged", 272.0, -0.995),
    });
  }();
  return table;
}

// The load factor kc by kind of loading; built once per thread.
const ScriptValue& marin_load_table() {
  thread_local const ScriptValue table = [] {
    const auto entry = [](std::string_view load, double kc) {
      return std::pair{ov::rt::new_str(load), ScriptValue::from_float(kc)};
    };
    return ov::rt::new_dict({entry("bending", 1.0), entry("axial", 0.85), entry("torsion", 0.59)});
  }();
  return table;
}

// `key in table` and later `table[key]` in one step, for a dict that never
// changes: the value held for key, or null when key is not in it. A Str key
// is found by comparing it with each key, as the dict finds it; any other
// key is first tested by the dict, which refuses an unhashable one.
Fallible<const ScriptValue*> table_entry(const ScriptValue& table, const Val& key) {
  const ScriptValue k = OV_TRY(key.result());
  if (!k.is_str() && !OV_TRY(ov::rt::op_contains(table, k))) return nullptr;
  for (const auto& [name, value] : table.dict().pairs) {
    if (ov::rt::values_equal(name, k)) return &value;
  }
  return nullptr;
}

// math.isfinite(x), a Float read as it stands.
Val is_finite(const Val& x) {
  if (x.ok() && x.value().is_float()) return Val::boolean(std::isfinite(x.value().as_float()));
  return math("isfinite", x);
}

// The standard normal quantile of R, normal_inv_cdf(R, 0.0, 1.0), a Float R
// read as it stands.
Val standard_normal_quantile(const Val& R) {
  if (R.ok() && R.value().is_float()) {
    const ov::rt::MathResult z = ov::rt::normal_inv_cdf_f64(R.value().as_float(), 0.0, 1.0);
    if (!z) return ov::rt::math_failure_error(z.error());
    return *z;
  }
  return lift(ov::rt::normal_inv_cdf, R, Val(0.0), Val(1.0));
}

Fallible<bool> contains(const Val& container, const Val& key) {
  const ScriptValue c = OV_TRY(container.result());
  const ScriptValue k = OV_TRY(key.result());
  return ov::rt::op_contains(c, k);
}

}  // namespace

// Se = ka kb kc kd ke kf Se' for a steel part.
ScriptResult marin_endurance_limit(Val Sut, Val surface, Val load, Val d, Val R, Val kd, Val kf) {
  OV_TRY_VOID(require_positive("Sut", {Sut}));
  const ScriptValue* surface_constants = OV_TRY(table_entry(marin_surface_table(), surface));
  if (!surface_constants) {
    return fail(value_error("surface must be ground, machined, cold-drawn, hot-rolled or as-forged"));
  }
  const ScriptValue* load_factor = OV_TRY(table_entry(marin_load_table(), load));
  if (!load_factor) return fail(value_error("load must be bending, axial or torsion"));
  if (!(OV_TRY(truthy(Val(0.5) <= R)) && OV_TRY(truthy(R < Val(1))))) {
    return fail(value_error("the reliability must lie in [0.5, 1) (e.g. 0.99 or 99%)"));
  }
  const std::pair<std::string_view, const Val&> factors[] = {{"kd", kd}, {"kf", kf}};
  for (const auto& [name, value] : factors) {
    const bool passes =
        OV_TRY(truthy(is_finite(value))) && OV_TRY(truthy(Val(0) < value)) && OV_TRY(truthy(value <= Val(1.5)));
    if (!passes) return fail(value_error(std::string(name) + " must lie in (0, 1.5]"));
  }

  const Val s = Sut / Val(1000000.0);
  const auto [a, b] = OV_TRY(unpack<2>(*surface_constants));  // surface_table[surface]
  const Val ka = a * pow(s, b);

  Val kb = 1.0;
  if (!OV_TRY(equals_text(load, "axial"))) {
    if (OV_TRY(is_none(d))) return fail(value_error("the diameter d is needed for bending and torsion (size factor)"));
    const Val dm = d * Val(1000.0);
    if (!(OV_TRY(truthy(Val(2.79) <= dm)) && OV_TRY(truthy(dm <= Val(254))))) {
      return fail(value_error("the size factor covers 2.79 mm <= d <= 254 mm"));
    }
    kb = OV_TRY(truthy(dm <= Val(51))) ? Val(1.24) * pow(dm, -Val(0.107)) : Val(1.51) * pow(dm, -Val(0.157));
  }
  const Val kc = *load_factor;  // load_table[load]
  const Val z = standard_normal_quantile(R);
  const Val ke = Val(1) - (Val(0.08) * z);
  const Val Se_prime = OV_TRY(truthy(s <= Val(1400))) ? Val(0.5) * s : Val(700.0);
  const auto corrected = [&] { return (((((ka * kb) * kc) * kd) * ke) * kf) * Se_prime; };
  return finish_outputs({
      {"ka", ka},
      {"kb", kb},
      {"kc", kc},
      {"ke", ke},
      {"Se_prime_MPa", Se_prime},
      {"Se_MPa", corrected()},
      {"Se", corrected() * Val(1000000.0)},
  });
}

// ---------------------------------------------------------------------------
// Mean-stress correction of Basquin's law sigma_ar = sf' (2 Nf)^b

ScriptResult fatigue_life_mean_stress_correction(Val sa, Val sm, Val sf, Val b, Val method, Val gamma) {
  OV_TRY_VOID(require_positive("sa and sf", {sa, sf}));
  OV_TRY_VOID(require_finite("sm", {sm}));
  if (!OV_TRY(strictly_between(-Val(0.2), b, Val(0)))) {
    return fail(value_error("the fatigue strength exponent b must be negative (typically -0.05 to -0.15)"));
  }
  const Val sigma_max = sm + sa;
  const bool stress_ratio_form = OV_TRY(contains(tuple_of({str("goodman"), str("morrow")}), method));
  Val sigma_ar = 0.0;
  if (stress_ratio_form) {
    if (OV_TRY(truthy(sf <= sm))) {
      return fail(value_error("the mean stress must be below the strength used by the correction"));
    }
    sigma_ar = sa / (Val(1) - (sm / sf));
  } else {
    if (OV_TRY(truthy(sigma_max <= Val(0)))) {
      return fail(value_error("SWT and Walker are not defined for a maximum stress <= 0"));
    }
    const Val g = OV_TRY(equals_text(method, "swt")) ? Val(0.5) : gamma;
    if (OV_TRY(is_none(g)) || !(OV_TRY(truthy(Val(0) < g)) && OV_TRY(truthy(g <= Val(1))))) {
      return fail(value_error("the Walker exponent gamma must lie in (0, 1]"));
    }
    sigma_ar = pow(sigma_max, Val(1) - g) * pow(sa, g);
  }
  // Basquin's law gives less than half a cycle once the equivalent amplitude
  // reaches sf'; that is outside the law, not a life.
  if (OV_TRY(truthy(sf <= sigma_ar))) {
    return fail(value_error("the equivalent amplitude from sa must be below the fatigue strength coefficient sf"));
  }
  const Val ratio = sigma_ar / sf;
  const Val Nf = Val(0.5) * pow(ratio, Val(1) / b);
  return finish_outputs({
      {"sigma_ar_MPa", sigma_ar / Val(1000000.0)},
      {"Nf", Nf},
      {"log10_Nf", math("log10", Nf)},
  });
}

// ---------------------------------------------------------------------------
// Rotating solid shafts by DE-Goodman

namespace {

Fallible<void> require_shaft_fatigue_inputs(const Val& Ma, const Val& Mm, const Val& Ta, const Val& Tm, const Val& Kf,
                                            const Val& Kfs, const Val& Se, const Val& Sut) {
  OV_TRY_VOID(require_nonnegative("the moments and torques", {Ma, Mm, Ta, Tm}));
  if (OV_TRY(truthy(Ma == Val(0))) && OV_TRY(truthy(Ta == Val(0)))) {
    return fail(value_error("there is no alternating load: a static check, not a fatigue one"));
  }
  if (OV_TRY(truthy(Kf < Val(1))) || OV_TRY(truthy(Kfs < Val(1)))) {
    return fail(value_error("fatigue stress-concentration factors are >= 1"));
  }
  OV_TRY_VOID(require_positive("Se and Sut", {Se, Sut}));
  return {};
}

// sqrt(A^2 + 3 B^2): the von Mises stress of a bending and a torsion stress.
Val von_mises(const Val& A, const Val& B) { return math("sqrt", pow(A, Val(2)) + (Val(3) * pow(B, Val(2)))); }

}  // namespace

ScriptResult shaft_fatigue_safety_factor(Val d, Val Ma, Val Mm, Val Ta, Val Tm, Val Kf, Val Kfs, Val Se, Val Sut,
                                         Val Sy) {
  OV_TRY_VOID(require_positive("d", {d}));
  OV_TRY_VOID(require_shaft_fatigue_inputs(Ma, Mm, Ta, Tm, Kf, Kfs, Se, Sut));
  const Val k = Val(1) / (Val(pi) * pow(d, Val(3)));
  const Val sa = von_mises(((Val(32) * Kf) * Ma) * k, ((Val(16) * Kfs) * Ta) * k);
  const Val sm = von_mises(((Val(32) * Kf) * Mm) * k, ((Val(16) * Kfs) * Tm) * k);
  if (OV_TRY(truthy(Sut <= sm))) return fail(value_error("the mean von Mises stress reaches Sut"));
  const Val n = Val(1) / ((sa / Se) + (sm / Sut));
  if (OV_TRY(is_none(Sy))) {
    return finish_outputs(
        {{"n_fatigue", n}, {"sigma_a_vm_MPa", sa / Val(1000000.0)}, {"sigma_m_vm_MPa", sm / Val(1000000.0)}});
  }
  OV_TRY_VOID(require_positive("Sy", {Sy}));
  // The first cycle carries the alternating and mean loads together.
  const Val P = ((Val(32) * Kf) * (Mm + Ma)) / (Val(pi) * pow(d, Val(3)));
  const Val Q = ((Val(16) * Kfs) * (Tm + Ta)) / (Val(pi) * pow(d, Val(3)));
  return finish_outputs({
      {"n_fatigue", n},
      {"sigma_a_vm_MPa", sa / Val(1000000.0)},
      {"sigma_m_vm_MPa", sm / Val(1000000.0)},
      {"n_yield", Sy / von_mises(P, Q)},
  });
}

ScriptResult shaft_diameter_de_goodman(Val n, Val Ma, Val Mm, Val Ta, Val Tm, Val Kf, Val Kfs, Val Se, Val Sut) {
  OV_TRY_VOID(require_shaft_fatigue_inputs(Ma, Mm, Ta, Tm, Kf, Kfs, Se, Sut));
  if (!OV_TRY(truthy(Val(1) <= n))) return fail(value_error("the design factor n must be at least 1"));
  const auto root = [&](const Val& M, const Val& T) {
    return math("sqrt", (Val(4) * pow(Kf * M, Val(2))) + (Val(3) * pow(Kfs * T, Val(2))));
  };
  const Val A = root(Ma, Ta);
  const Val B = root(Mm, Tm);
  const Val d = pow(((Val(16) * n) / Val(pi)) * ((A / Se) + (B / Sut)), Val(1) / Val(3));
  return finish_outputs({{"d_mm", d * Val(1000.0)}});
}

// ---------------------------------------------------------------------------
// Miner's rule on S-N curves

namespace {

// Two parallel lists of stress ranges and cycle counts.
Fallible<void> validate_spectrum(const Val& ranges, const Val& counts) {
  if (OV_TRY(truthy(len(ranges) != len(counts)))) {
    return fail(value_error("ranges and counts must have the same number of entries"));
  }
  for (const Val& S : OV_TRY(each(ranges))) OV_TRY_VOID(require_positive("every stress range", {S}));
  for (const Val& n : OV_TRY(each(counts))) OV_TRY_VOID(require_positive("every cycle count", {n}));
  return {};
}

}  // namespace

// D = sum n_i / N_i with N_i = Nc (Sc/S_i)^m.
ScriptResult miner_damage_sn_curve(Val ranges, Val counts, Val Sc, Val m, Val Nc) {
  OV_TRY_VOID(validate_spectrum(ranges, counts));
  OV_TRY_VOID(require_positive("Sc, m and Nc", {Sc, m, Nc}));
  ListBuilder terms;
  for (const Val& pair : OV_TRY(each(zip({ranges, counts})))) {
    const auto [S, n] = OV_TRY(unpack<2>(pair));
    const Val N = Nc * pow(Sc / S, m);
    OV_TRY_VOID(terms.append(n / N));
  }
  const Val damage = fsum(std::move(terms).list());
  return finish_outputs({{"damage", damage}, {"repeats_to_failure", Val(1) / damage}});
}

// Miner's rule on the trilinear curve of a detail category: slope 3 down to
// the constant-amplitude limit at 5e6 cycles, slope 5 down to the cut-off at
// 1e8 cycles, nothing below.
ScriptResult eurocode_fatigue_damage(Val ranges, Val counts, Val dsc) {
  OV_TRY_VOID(validate_spectrum(ranges, counts));
  OV_TRY_VOID(require_positive("the detail category", {dsc}));
  const Val delta_sigma_D = dsc * pow(Val(2) / Val(5), Val(1) / Val(3));
  const Val delta_sigma_L = delta_sigma_D * pow(Val(5000000.0) / Val(100000000.0), Val(1) / Val(5));
  ListBuilder terms;
  for (const Val& pair : OV_TRY(each(zip({ranges, counts})))) {
    const auto [S, n] = OV_TRY(unpack<2>(pair));
    if (OV_TRY(truthy(delta_sigma_D <= S))) {
      OV_TRY_VOID(terms.append(n / (Val(2000000.0) * pow(dsc / S, Val(3)))));
    } else if (OV_TRY(truthy(delta_sigma_L <= S))) {
      OV_TRY_VOID(terms.append(n / (Val(5000000.0) * pow(delta_sigma_D / S, Val(5)))));
    }
  }
  const Val damage = fsum(std::move(terms).list());
  if (OV_TRY(truthy(damage == Val(0)))) return fail(value_error("every range is below the cut-off limit: no damage"));
  return finish_outputs({
      {"damage", damage},
      {"delta_sigma_D", delta_sigma_D},
      {"delta_sigma_L", delta_sigma_L},
      {"repeats_to_failure", Val(1) / damage},
  });
}

// ---------------------------------------------------------------------------
// Rainflow counting (ASTM E1049-85)

Fallible<void> validate_history(const Val& history) {
  if (OV_TRY(truthy(len(history) < Val(3)))) return fail(value_error("give at least 3 points of the load history"));
  OV_TRY_VOID(require_finite("every point", OV_TRY(history.result())));
  const Val hi = max_of({history});
  const Val lo = min_of({history});
  if (OV_TRY(truthy(hi == lo))) return fail(value_error("the history is constant: there are no cycles"));
  return {};
}

namespace {

// A rainflow record (range, mean, count), as the tuple rainflow_cycles gives.
using CycleRecord = std::array<Val, 3>;

// The records of rainflow_cycles in their order, each kept as its three
// values rather than a tuple.
Fallible<std::vector<CycleRecord>> rainflow_records(const Val& points) {
  // The turning points: the first and last point and every reversal between.
  // A reversal is a change of the sign of the direction of travel, compared
  // as signs so that steps too small for their product are not lost.
  ListBuilder turning;
  OV_TRY_VOID(turning.append(item(points, Val(0))));
  Val prev = item(points, Val(1));
  Val d = prev - item(points, Val(0));
  for (const Val& v : OV_TRY(each(slice(points, Val(2))))) {
    if (OV_TRY(truthy(v == prev))) continue;
    Val d2 = v - prev;
    const bool reverses = (OV_TRY(truthy(Val(0) < d)) && OV_TRY(truthy(d2 < Val(0)))) ||
                          (OV_TRY(truthy(d < Val(0))) && OV_TRY(truthy(Val(0) < d2)));
    if (reverses) OV_TRY_VOID(turning.append(prev));
    prev = Val(v);  // a copy moved in: the copy assignment is not inlined
    d = std::move(d2);
  }
  OV_TRY_VOID(turning.append(item(points, Val(-1))));
  const Val T = std::move(turning).list();

  // The three-point rule: a range Y not larger than the next range X is
  // counted, as a half cycle when it holds the starting point.
  //   stack = []; cycles = []
  // The stack never leaves this function, so it is a vector of the same
  // values: its appends and pops are the list's, which count no work and
  // cannot fail on the three or more points it holds when it pops.
  // Each turning point is pushed once, and each record pops at least one.
  const std::size_t turning_points = T.value().list().items.size();
  std::vector<Val> stack;
  stack.reserve(turning_points);
  std::vector<CycleRecord> cycles;
  cycles.reserve(turning_points);
  const auto len_stack = [&] { return Val(static_cast<std::int64_t>(stack.size())); };
  const auto at = [&](std::ptrdiff_t i) -> const Val& {  // stack[i]
    return stack[static_cast<std::size_t>(i < 0 ? static_cast<std::ptrdiff_t>(stack.size()) + i : i)];
  };
  // cycles.append((range, mean, count)), or the first error among the three;
  // written record({range, mean, count}), the braces evaluate them in order.
  const auto record = [&](CycleRecord values) -> Fallible<void> {
    for (const Val& v : values) {
      if (!v.ok()) return std::unexpected(v.error());
    }
    cycles.push_back(std::move(values));
    return {};
  };
  for (const Val& p : OV_TRY(each(T))) {
    stack.push_back(p);
    while (OV_TRY(truthy(Val(3) <= len_stack()))) {
      const Val X = abs(at(-1) - at(-2));
      const Val Y = abs(at(-2) - at(-3));
      if (OV_TRY(truthy(X < Y))) break;
      if (stack.size() == 3) {
        OV_TRY_VOID(record({Y, (at(0) + at(1)) / Val(2), Val(0.5)}));
        stack.erase(stack.begin());  // stack.pop(0)
      } else {
        OV_TRY_VOID(record({Y, (at(-3) + at(-2)) / Val(2), Val(1.0)}));
        // newest = stack.pop(); stack.pop(); stack.pop(); stack.append(newest)
        stack.erase(stack.end() - 3, stack.end() - 1);
      }
    }
  }

  // The residue: half cycles from the bottom of the stack up.
  for (const Val& i : OV_TRY(ov::rt::range(len_stack() - Val(1)))) {
    const Val& a = at(i.value().as_int());
    const Val next = i + Val(1);
    if (!next.ok()) return std::unexpected(next.error());
    const Val& b = at(next.value().as_int());
    OV_TRY_VOID(record({abs(b - a), (a + b) / Val(2), Val(0.5)}));
  }
  return cycles;
}

}  // namespace

ScriptResult rainflow_cycles(const Val& points) {
  ListBuilder cycles;
  for (const auto& [range, mean, count] : OV_TRY(rainflow_records(points))) {
    OV_TRY_VOID(cycles.append(tuple_of({range, mean, count})));
  }
  return std::move(cycles).list().result();
}

namespace {

// The history's cycles as (range, count) pairs, records of zero range left out.
Fallible<std::vector<std::pair<Val, Val>>> counted_ranges(const Val& history) {
  std::vector<std::pair<Val, Val>> counted;
  for (const auto& [range, mean, count] : OV_TRY(rainflow_records(slice(history)))) {
    if (OV_TRY(truthy(Val(0) < range))) counted.emplace_back(range, count);
  }
  if (counted.empty()) return fail(value_error("the history has no cycles to count"));
  return counted;
}

// counted_ranges(history) after validate_history(history), their steps on
// doubles, counted onto `counter`: when the history is a list of Floats that
// passes the checks and has cycles to count. Nothing otherwise (nothing is
// decided then, and the steps must run).
std::optional<std::vector<std::pair<double, double>>> counted_ranges_on_doubles(const Val& history,
                                                                               std::uint64_t& counter) {
  if (!history.ok() || !history.value().is_list() || !history.value().list().borrow.readable()) return std::nullopt;
  const Items& items = history.value().list().items;
  const std::size_t n = items.size();
  std::vector<double> points(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!items[i].is_float() || !std::isfinite(items[i].as_float())) return std::nullopt;
    points[i] = items[i].as_float();
  }
  // len(history) < 3; every point finite; max(history) == min(history)
  if (n < 3) return std::nullopt;
  counter += 1 + 2 * (n - 1);
  if (std::ranges::all_of(points, [&](double v) { return v == points[0]; })) return std::nullopt;

  // a < b, counted as the runtime's < counts it.
  const auto less = [&](double a, double b) {
    ++counter;
    return a < b;
  };
  // The turning points, as rainflow_records finds them.
  std::vector<double> T = {points[0]};
  T.reserve(n);
  double prev = points[1];
  double d = prev - points[0];
  ++counter;
  for (std::size_t i = 2; i < n; ++i) {
    const double v = points[i];
    if (v == prev) continue;
    const double d2 = v - prev;
    ++counter;
    if ((less(0.0, d) && less(d2, 0.0)) || (less(d, 0.0) && less(0.0, d2))) T.push_back(prev);
    prev = v;
    d = d2;
  }
  T.push_back(points[n - 1]);

  // The three-point rule and the residue, as rainflow_records takes them;
  // each record's mean costs its two counted steps and is not kept.
  std::vector<std::pair<double, double>> records;  // (range, count)
  records.reserve(T.size());
  std::vector<double> stack;
  stack.reserve(T.size());
  const auto at = [&](std::ptrdiff_t i) { return stack[stack.size() - static_cast<std::size_t>(-i)]; };
  for (const double p : T) {
    stack.push_back(p);
    // while 3 <= len(stack)
    while (++counter, stack.size() >= 3) {
      const double X = std::fabs(at(-1) - at(-2));
      const double Y = std::fabs(at(-2) - at(-3));
      counter += 2;
      if (less(X, Y)) break;
      counter += 2;
      if (stack.size() == 3) {
        records.emplace_back(Y, 0.5);
        ov::rt::noted_quotient(stack[0] + stack[1], 2.0);  // the mean, noted as its step notes
        stack.erase(stack.begin());
      } else {
        records.emplace_back(Y, 1.0);
        ov::rt::noted_quotient(at(-3) + at(-2), 2.0);
        stack.erase(stack.end() - 3, stack.end() - 1);
      }
    }
  }
  ++counter;  // len(stack) - 1
  for (std::size_t i = 0; i + 1 < stack.size(); ++i) {
    records.emplace_back(std::fabs(stack[i + 1] - stack[i]), 0.5);
    ov::rt::noted_quotient(stack[i] + stack[i + 1], 2.0);
    counter += 4;
  }

  // The records of a range above zero.
  std::vector<std::pair<double, double>> counted;
  counted.reserve(records.size());
  for (const auto& [range, count] : records) {
    if (less(0.0, range)) counted.emplace_back(range, count);
  }
  if (counted.empty()) return std::nullopt;
  return counted;
}

// The outputs of rainflow_counting, its steps on doubles: when its history is
// one that counted_ranges_on_doubles takes. The count is stored once, at the
// end; with no answer nothing is counted and the steps run from the start.
struct RainflowTotals {
  std::vector<double> ranges;
  std::vector<double> counts;
  double total_cycles;
};

std::optional<RainflowTotals> rainflow_counting_on_doubles(const Val& history) {
  ov::rt::RangeNoteUndo undo;  // kept when the doubles give the answer
  std::uint64_t counter = ov::rt::work_state.counter;
  const std::optional<std::vector<std::pair<double, double>>> counted = counted_ranges_on_doubles(history, counter);
  if (!counted) return std::nullopt;
  // totals[key] = totals.get(key, 0.0) + c with key = round_output(r): the
  // pairs in the order of insertion.
  std::vector<std::pair<double, double>> totals;
  totals.reserve(counted->size());
  for (const auto& [r, c] : *counted) {
    double key = r;  // r > 0; an infinite range is its own key
    if (std::isfinite(r)) {
      key = ov::base::round_to_significant(r, 12) + 0.0;
      ++counter;
    }
    const auto found = std::ranges::find_if(totals, [&](const auto& entry) { return entry.first == key; });
    ++counter;
    if (found != totals.end()) {
      found->second = found->second + c;
    } else {
      totals.emplace_back(key, 0.0 + c);
    }
  }
  if (counter > ov::rt::work_state.limit) return std::nullopt;
  ov::rt::work_state.counter = counter;
  undo.keep();

  // sorted(totals, reverse=True) (the keys are distinct), their totals, and
  // sum(totals.values()) in the order of insertion.
  ov::rt::CompensatedSum total_cycles;
  for (const auto& entry : totals) total_cycles.add(entry.second);
  std::ranges::sort(totals, [](const auto& a, const auto& b) { return a.first > b.first; });
  RainflowTotals result{{}, {}, total_cycles.total()};
  result.ranges.reserve(totals.size());
  result.counts.reserve(totals.size());
  for (const auto& [key, total] : totals) {
    result.ranges.push_back(key);
    result.counts.push_back(total);
  }
  return result;
}

// The outputs of rainflow_fatigue_damage, its steps on doubles: when its
// history is one that counted_ranges_on_doubles takes, Sc, m and Nc are
// Floats that pass the checks, and no step fails (a power that overflows, an
// fsum that fails, a damage of zero). The count is stored once, at the end;
// with no answer nothing is counted and the steps run from the start.
struct RainflowDamage {
  double damage, repeats, cycles;
};

std::optional<RainflowDamage> rainflow_damage_on_doubles(const Val& history, const Val& Sc, const Val& m,
                                                         const Val& Nc) {
  ov::rt::RangeNoteUndo undo;  // kept when the doubles give the answer
  for (const Val* v : {&Sc, &m, &Nc}) {
    if (!v->ok() || !v->value().is_float() || !std::isfinite(v->value().as_float()) || !(0.0 < v->value().as_float())) {
      return std::nullopt;
    }
  }
  const double strength = Sc.value().as_float();
  const double slope = m.value().as_float();
  const double cycles_at_strength = Nc.value().as_float();
  std::uint64_t counter = ov::rt::work_state.counter + 3;
  const std::optional<std::vector<std::pair<double, double>>> counted = counted_ranges_on_doubles(history, counter);
  if (!counted) return std::nullopt;
  // (n * (S / Sc) ** m) / Nc for each cycle; the power as ** takes it on a
  // finite base, or not at all.
  std::vector<double> terms;
  terms.reserve(counted->size());
  ov::rt::CompensatedSum cycles;
  for (const auto& [S, n] : *counted) {
    const double ratio = ov::rt::noted_quotient(S, strength);
    if (!std::isfinite(ratio)) return std::nullopt;
    const double power = ov::rt::note_range(ratio, slope, ov::rt::detail::library_pow(ratio, slope));
    if (std::isinf(power)) return std::nullopt;
    terms.push_back(ov::rt::noted_quotient(ov::rt::noted_product(n, power), cycles_at_strength));
    cycles.add(n);
  }
  counter += 3 * counted->size();
  const ov::rt::MathResult damage = ov::rt::fsum_f64(terms);
  if (!damage || *damage == 0.0) return std::nullopt;
  const double repeats = ov::rt::noted_quotient(1.0, *damage);
  counter += 1;
  if (counter > ov::rt::work_state.limit) return std::nullopt;
  ov::rt::work_state.counter = counter;
  undo.keep();
  return RainflowDamage{*damage, repeats, cycles.total()};
}

}  // namespace

// The distinct ranges of a history, largest first, with their cycle counts;
// ranges equal to 12 significant digits share one entry.
ScriptResult rainflow_counting(Val history) {
  if (const std::optional<RainflowTotals> totals = rainflow_counting_on_doubles(history)) {
    return finish_outputs({
        {"ranges", ov::rt::float_list_value(totals->ranges)},
        {"counts", ov::rt::float_list_value(totals->counts)},
        {"total_cycles", totals->total_cycles},
        {"max_range", totals->ranges.front()},
    });
  }
  return detail::rainflow_counting_steps(history);
}

ScriptResult detail::rainflow_counting_steps(const Val& history) {
  OV_TRY_VOID(validate_history(history));
  // totals = {}: the dict never leaves the body, so it is kept as its pairs
  // in the order of insertion, its keys found as the dict finds them.
  const std::vector<std::pair<Val, Val>> counted = OV_TRY(counted_ranges(history));
  ov::rt::Pairs totals;
  totals.reserve(counted.size());
  const auto total_of = [&](const ScriptValue& key) -> ScriptValue* {
    for (auto& [k, total] : totals) {
      if (ov::rt::values_equal(k, key)) return &total;
    }
    return nullptr;
  };
  for (const auto& [r, c] : counted) {
    // totals[key] = totals.get(key, 0.0) + c
    const ScriptValue key = OV_TRY(lift(round_output, r).result());
    ScriptValue* found = total_of(key);
    const ScriptValue total = OV_TRY(((found ? Val(*found) : Val(0.0)) + c).result());
    if (found) {
      *found = total;
    } else {
      totals.emplace_back(key, total);
    }
  }
  Items keys;
  Items values;
  keys.reserve(totals.size());
  values.reserve(totals.size());
  for (const auto& [key, total] : totals) {
    keys.push_back(key);
    values.push_back(total);
  }
  // sorted(totals, reverse=True), [totals[k] for k in ranges], sum(totals.values())
  const Val ranges = ov::rt::builtin_sorted(ov::rt::new_list(std::move(keys)), true);
  const Val counts = ov::rt::map_list(ranges, [&](const Val& k) { return Val(*total_of(k.value())); });
  const Val total_cycles = sum(ov::rt::new_list(std::move(values)));
  return finish_outputs({
      {"ranges", ranges},
      {"counts", counts},
      {"total_cycles", total_cycles},
      {"max_range", item(ranges, Val(0))},
  });
}

// Miner's damage of one pass of a stress history: its rainflow cycles on the
// single-slope curve N = Nc (Sc/S)^m, half cycles weighted 0.5.
ScriptResult rainflow_fatigue_damage(Val history, Val Sc, Val m, Val Nc) {
  if (const std::optional<RainflowDamage> outputs = rainflow_damage_on_doubles(history, Sc, m, Nc)) {
    return finish_outputs(
        {{"damage", outputs->damage}, {"repeats_to_failure", outputs->repeats}, {"cycles", outputs->cycles}});
  }
  return detail::rainflow_fatigue_damage_steps(history, Sc, m, Nc);
}

ScriptResult detail::rainflow_fatigue_damage_steps(const Val& history, const Val& Sc, const Val& m, const Val& Nc) {
  OV_TRY_VOID(validate_history(history));
  OV_TRY_VOID(require_positive("Sc, m and Nc", {Sc, m, Nc}));
  const auto pairs = OV_TRY(counted_ranges(history));
  ListBuilder terms;
  ListBuilder counts;
  for (const auto& [S, n] : pairs) {
    OV_TRY_VOID(terms.append((n * pow(S / Sc, m)) / Nc));
    OV_TRY_VOID(counts.append(n));
  }
  const Val damage = fsum(std::move(terms).list());
  const Val repeats = Val(1) / damage;
  const Val cycles = sum(std::move(counts).list());
  return finish_outputs({{"damage", damage}, {"repeats_to_failure", repeats}, {"cycles", cycles}});
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(soderberg_fatigue_safety_factor, "sa sm Se Sy"),
    OV_PROCEDURE(goodman_fatigue_safety_factor, "sa sm Se Sut Sy=None"),
    OV_PROCEDURE(gerber_fatigue_safety_factor, "sa sm Se Sut"),
    OV_PROCEDURE(asme_elliptic_fatigue_safety_factor, "sa sm Se Sy"),
    OV_PROCEDURE(sn_fatigue_strength, "Sut Se f N"),
    OV_PROCEDURE(sn_fatigue_life, "Sut Se f sa"),
    OV_PROCEDURE(marin_endurance_limit, "Sut surface load d=None R=0.5 kd=1.0 kf=1.0"),
    OV_PROCEDURE(fatigue_life_mean_stress_correction, "sa sm sf b method gamma=None"),
    OV_PROCEDURE(shaft_fatigue_safety_factor, "d Ma Mm Ta Tm Kf Kfs Se Sut Sy=None"),
    OV_PROCEDURE(shaft_diameter_de_goodman, "n Ma Mm Ta Tm Kf Kfs Se Sut"),
    OV_PROCEDURE(miner_damage_sn_curve, "ranges counts Sc m Nc=2e6"),
    OV_PROCEDURE(eurocode_fatigue_damage, "ranges counts dsc"),
    OV_PROCEDURE(rainflow_counting, "history"),
    OV_PROCEDURE(rainflow_fatigue_damage, "history Sc m Nc=2e6"),
};

std::span<const DispatchRow> fatigue_procedures() { return procedures; }

}  // namespace me
