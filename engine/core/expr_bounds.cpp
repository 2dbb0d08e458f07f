/*
 * Evaluates a numeric expression tree together with an absolute error bound. eval_bounded walks
 * the NumExpr under the bindings and returns the complex value plus err, which starts at each leaf
 * as one rounding and is carried through sums, products, powers and functions by first-order
 * rules. Products and functions take their value from eval_near_branch_points, whose reader moves
 * an arc sine, arc cosine or Lambert W argument onto its end when only rounding separates it from
 * there; that reader calls eval_bounded in turn. is_well_determined, log10_estimate, sign_of and
 * value_is_reliable judge results from these bounds, and residual_sum_at evaluates terms at a
 * trial value.
 */
#include "engine/core/expr_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ov::core {

namespace {

using Bounded = std::expected<BoundedValue, std::string>;

// One rounding relative to a value's size: each leaf's err starts as |value| * epsilon.
constexpr double epsilon = 2.220446049250313e-16;           // 2^-52
// Two roundings, charged at the result's size for each library function call.
constexpr double function_rounding = 4.440892098500626e-16;  // 2^-51
// Floor for denominators that could reach zero, so a derivative bound stays finite.
constexpr double smallest_normal = 2.2250738585072014e-308;  // 2^-1022
constexpr double ln10 = 2.302585092994046;
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double minus_inverse_e = -0.36787944117144233;  // -1/e, where W is -1
// How close to an end an argument must lie before read_near_branch_point considers moving it
// there.
constexpr double rounding_at_an_end = 4 * epsilon;

// hypot gives the size without overflow from squaring the parts.
double modulus(double re, double im) { return std::hypot(re, im); }
double modulus(const BoundedValue& z) { return std::hypot(z.re, z.im); }
double modulus(const ComplexValue& z) { return std::hypot(z.re, z.im); }

// min(a, b) where a NaN b yields a.
double min_keeping_first(double a, double b) { return b < a ? b : a; }

// Only an Exp node with an argument counts; log10_estimate, sign_of and value_is_reliable use the
// exponent directly, which still works when the exp itself overflows.
bool is_exp(const NumExpr& expr) {
  const auto* function = std::get_if<NumExpr::Function>(&expr.node);
  return function && function->code == NumFunction::Exp && !function->args.empty();
}

// The value of the first argument of an exp node as a finite real, if it is one.
std::optional<double> real_exponent(const NumExpr& argument, const Bindings& bindings) {
  auto value = eval_complex(argument, bindings);
  // A complex or non-finite value gives no exponent.
  if (!value || !std::isfinite(value->re) || value->im != 0.0) return std::nullopt;
  return value->re;
}

// First-order bound for a^t: a relative change of t*da/a + ln|a|*dt, scaled by |p|, plus one
// rounding of p. Example: a = 100 with err 1e-14 and t = 2 with err 0 give p = 10000 and err =
// 10000*eps + (1e-14*2/100)*10000, about 4.2e-12.
Bounded bounded_power(const NumExpr::Power& power, const Bindings& bindings) {
  const Bounded a = eval_bounded(*power.base, bindings);
  if (!a) return a;
  const Bounded t = eval_bounded(*power.exponent, bindings);
  if (!t) return t;
  const ComplexValue p = complex_pow({a->re, a->im}, {t->re, t->im});
  const double size_a = modulus(*a);
  // A negative exponent on a base whose bound reaches zero can be unbounded, so the error is
  // infinite.
  if (t->re < 0.0 && size_a <= a->err) return BoundedValue{p.re, p.im, infinity};
  const double size_p = modulus(p);
  double err = size_p * epsilon;
  if (size_a > 0.0) {
    err += (t->err * std::fabs(std::log(size_a)) + a->err * modulus(*t) / size_a) * size_p;
  } else if (a->err > 0.0) {
    // For an exact-zero base that is still uncertain, the value can reach err^t; a non-positive
    // real exponent gives pow(err, 0) = 1.
    err += std::pow(a->err, std::max(t->re, 0.0));
  }
  return BoundedValue{p.re, p.im, err};
}

Bounded bounded_function(const NumExpr::Function& function, const NumExpr& whole, const Bindings& bindings) {
  if (function.args.empty()) {
    // A function without arguments gets its value but an infinite bound.
    auto value = eval_complex(whole, bindings);
    if (!value) return std::unexpected(value.error());
    return BoundedValue{value->re, value->im, infinity};
  }
  const Bounded argument = eval_bounded(function.args.front(), bindings);
  if (!argument) return argument;
  // The value comes from eval_near_branch_points, so an argument moved onto an end gives the end's
  // value here too.
  auto value = eval_near_branch_points(whole, bindings);
  if (!value) return std::unexpected(value.error());
  const double d = argument->err;
  const double x = argument->re;
  const double size_v = modulus(*value);
  // The default bound is d itself, kept for sin, cos, abs and tanh.
  double bound = d;
  switch (function.code) {
    case NumFunction::Sin:
    case NumFunction::Cos:
    case NumFunction::Abs:
    case NumFunction::Tanh:
      break;
    case NumFunction::Tan:
      // tan' = 1 + tan^2, taken at the value's size.
      bound = d * (size_v * size_v + 1.0);
      break;
    case NumFunction::Asin:
    case NumFunction::Acos:
      // asin' = 1/sqrt(1 - x^2) grows without limit at +-1, so the bound is capped by sqrt(2d).
      // Example: x = 1 - 1e-10, d = 1e-16 gives 1e-16/sqrt(2e-10), about 7.1e-12, below the cap of
      // about 1.4e-8.
      bound = min_keeping_first(d / std::max(std::sqrt(std::fabs(1.0 - x * x)), smallest_normal), std::sqrt(2.0 * d));
      break;
    case NumFunction::Atan:
      // atan' = 1/(1 + x^2).
      bound = d / (x * x + 1.0);
      break;
    case NumFunction::Exp:
      // exp' = exp, so d times the value's size.
      bound = d * size_v;
      break;
    case NumFunction::Expm1:
      // expm1' = exp(x); the larger of |value| + 1 and exp(x) is used.
      bound = d * std::max(size_v + 1.0, std::exp(x));
      break;
    case NumFunction::Log:
      // log' = 1/z; a zero argument gives an infinite bound.
      bound = d / modulus(*argument);
      break;
    case NumFunction::Log1p:
      // log1p' = 1/(1 + x), with the denominator floored.
      bound = d / std::max(std::fabs(x + 1.0), smallest_normal);
      break;
    case NumFunction::Sinh:
    case NumFunction::Cosh:
      // cosh bounds both sinh' = cosh and cosh' = sinh.
      bound = d * std::cosh(x);
      break;
    case NumFunction::LambertW:
    case NumFunction::LambertWLower: {
      const double w = value->re;
      // W' = 1/((1 + w)e^w) grows without limit at w = -1, so it is capped by a square root of d
      // times a constant, as asin is.
      bound = min_keeping_first(d / std::max(std::fabs((w + 1.0) * std::exp(w)), smallest_normal),
                                std::sqrt(5.43656365691809 * d));
      break;
    }
  }
  // The argument's propagated error plus the rounding of the function itself.
  return BoundedValue{value->re, value->im, bound + size_v * function_rounding};
}

// The argument of an arc sine or arc cosine read as +-1, and that of a
// Lambert W function as -1/e, where only rounding separates it from there.
// Beyond the end by no more than its bound, where the function has no real
// value, the argument may well stand for the end itself. Short of the end,
// the square-root branch point turns one rounding of the argument, 1 - 2^-53,
// into a value of 1.5e-8 where the end gives 0 (or pi/2, or pi): there the
// allowance is the argument's bound but no more than the roundings of a few
// steps at the size of the end, 4 epsilon (those of a ratio of two inputs).
// A larger bound comes from a cancellation of larger values and covers real
// angles as well: farther in, the argument stands. Farther from the end than
// 4 epsilon, on either side, the angle keeps only the digits its bound leaves
// (argument_doubtful_at_an_end). For Lambert W the distance is 1 + e*x as
// lambert_w computes it, which keeps its own allowance below -1/e.
ComplexValue read_near_branch_point(NumFunction code, const NumExpr& argument, ComplexValue z,
                                    const Bindings& bindings) {
  // Only finite real arguments can lie at an end.
  if (z.im != 0.0 || !std::isfinite(z.re)) return z;
  double inside = 1.0 - std::fabs(z.re);  // negative beyond the end
  double scale = 1.0;
  ComplexValue end{std::copysign(1.0, z.re), 0.0};
  if (code == NumFunction::LambertW || code == NumFunction::LambertWLower) {
    // Here inside is the distance 1 + e*x with a small extra term; below -1/e the argument is left
    // to lambert_w's own allowance.
    inside = 1.4456468917292502e-16 * z.re + (2.718281828459045 * z.re + 1.0);
    if (inside < 0.0) return z;
    scale = 2.718281828459045;
    end = {minus_inverse_e, 0.0};
  }
  // Exactly at the end, or farther in than 4 epsilon, the argument stands.
  if (inside == 0.0 || inside > rounding_at_an_end) return z;
  const Bounded bounded = eval_bounded(argument, bindings);
  // When the argument's bound cannot be found, nothing moves.
  if (!bounded) return z;
  const double allowance = scale * bounded->err;
  // A bound that overflowed places the argument nowhere: beyond the end it
  // then reaches no farther than short of it.
  const double reach = inside < 0.0 && std::isfinite(allowance) ? allowance : rounding_at_an_end;
  // Example: x = 1 - 2^-53 with err 2.2e-16 gives inside 1.1e-16, within min(2.2e-16, 8.9e-16), so
  // the argument reads as 1; x = 1 + 2.2e-16 with err 4.4e-16 lies beyond by 2.2e-16 and also
  // reads as 1.
  return std::fabs(inside) <= std::min(allowance, reach) ? end : z;
}

}  // namespace

// eval_complex with the branch-point reader; bounded_function and the product rule take their
// values from here.
std::expected<ComplexValue, std::string> eval_near_branch_points(const NumExpr& expr, const Bindings& bindings) {
  const BranchArgumentReader reader = [&bindings](NumFunction code, const NumExpr& argument, ComplexValue z) {
    return read_near_branch_point(code, argument, z, bindings);
  };
  return eval_complex(expr, bindings, reader);
}

// True when evaluation succeeds and some arc sine or arc cosine argument lies farther than 4
// epsilon from +-1, yet within its own error bound of it.
bool argument_doubtful_at_an_end(const NumExpr& expr, const Bindings& bindings) {
  bool doubtful = false;
  const BranchArgumentReader reader = [&bindings, &doubtful](NumFunction code, const NumExpr& argument,
                                                             ComplexValue z) {
    if ((code == NumFunction::Asin || code == NumFunction::Acos) && z.im == 0.0 && std::isfinite(z.re)) {
      const double distance = std::fabs(1.0 - std::fabs(z.re));
      if (distance > rounding_at_an_end) {
        const Bounded bounded = eval_bounded(argument, bindings);
        // Once set, the flag stays set; every argument is still read as read_near_branch_point
        // reads it.
        doubtful = doubtful || (bounded && distance <= bounded->err);
      }
    }
    return read_near_branch_point(code, argument, z, bindings);
  };
  return eval_complex(expr, bindings, reader) && doubtful;
}

std::expected<BoundedValue, std::string> eval_bounded(const NumExpr& expr, const Bindings& bindings) {
  return std::visit(
      [&](const auto& node) -> Bounded {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, NumExpr::Number>) {
          // A leaf is exact but for one rounding; a quotient is rounded once by its division.
          return BoundedValue{node.value, 0.0, std::fabs(node.value) * epsilon};
        } else if constexpr (std::is_same_v<Node, NumExpr::Quotient>) {
          const double v = node.numerator / node.denominator;
          return BoundedValue{v, 0.0, std::fabs(v) * epsilon};
        } else if constexpr (std::is_same_v<Node, NumExpr::Complex>) {
          return BoundedValue{node.re, node.im, modulus(node.re, node.im) * epsilon};
        } else if constexpr (std::is_same_v<Node, NumExpr::Symbol>) {
          const auto found = bindings.find(node.name);
          // An unbound symbol fails the whole evaluation with this message.
          if (found == bindings.end()) return std::unexpected("no value for " + node.name);
          return BoundedValue{found->second, 0.0, std::fabs(found->second) * epsilon};
        } else if constexpr (std::is_same_v<Node, NumExpr::Sum>) {
          BoundedValue total;
          double sizes = 0.0;
          for (const NumExpr& term : node.terms) {
            const Bounded value = eval_bounded(term, bindings);
            if (!value) return value;
            total.re += value->re;
            total.im += value->im;
            total.err += value->err;
            sizes += modulus(*value);
          }
          // Rounding is charged against the size of each term rather than the total, so
          // cancellation shows. Example: 1e16 + (-1e16 + 2) totals 2 with err near 4.4, which is
          // not well determined.
          total.err += sizes * epsilon;
          return total;
        } else if constexpr (std::is_same_v<Node, NumExpr::Product>) {
          std::vector<BoundedValue> factors;
          factors.reserve(node.factors.size());
          for (const NumExpr& factor : node.factors) {
            const Bounded value = eval_bounded(factor, bindings);
            if (!value) return value;
            factors.push_back(*value);
          }
          // The product is evaluated whole, with branch-point reading, so its value agrees with
          // bounded_function.
          auto product = eval_near_branch_points(expr, bindings);
          if (!product) return std::unexpected(product.error());
          const double size_p = modulus(*product);
          double zero_terms = 0.0;
          double relative = epsilon;
          // Relative errors of nonzero factors add. A zero factor has no relative error, so it
          // adds its err times the other factors' sizes instead. Example: 0 with err 1e-20 times 3
          // adds 3e-20.
          for (std::size_t i = 0; i < factors.size(); ++i) {
            const double size_i = modulus(factors[i]);
            if (size_i > 0.0) {
              relative += factors[i].err / size_i;
              continue;
            }
            double others = factors[i].err;
            for (std::size_t j = 0; j < factors.size(); ++j) {
              if (j != i) others *= modulus(factors[j]);
            }
            zero_terms += others;
          }
          return BoundedValue{product->re, product->im, zero_terms + size_p * relative};
        } else if constexpr (std::is_same_v<Node, NumExpr::Power>) {
          return bounded_power(node, bindings);
        } else {
          return bounded_function(node, expr, bindings);
        }
      },
      expr.node);
}

// Well determined means the error is at most half the size; a zero with a zero error is exact.
bool is_well_determined(const Bindings& bindings, const NumExpr& expr) {
  const Bounded value = eval_bounded(expr, bindings);
  if (!value || !std::isfinite(value->re) || !std::isfinite(value->im) || !std::isfinite(value->err)) return false;
  const double m = modulus(*value);
  if (value->err <= 0.5 * m) return true;
  return m == 0.0 && value->err == 0.0;
}

// Zero or non-finite values have no logarithm here.
std::optional<double> log10_magnitude(const Bindings& bindings, const NumExpr& expr) {
  auto value = eval_complex(expr, bindings);
  if (!value || !std::isfinite(value->re) || !std::isfinite(value->im)) return std::nullopt;
  const double m = modulus(*value);
  if (m > 0.0) return std::log10(m);
  return std::nullopt;
}

// For a sum whose direct magnitude fails (a zero or an overflow), only a single largest term
// estimate standing more than 17 decades above the next is kept. Example: {300, 280, 1} gives 300;
// {5, 5} gives nullopt.
std::optional<double> log10_estimate(const NumExpr& expr, const Bindings& bindings) {
  if (const auto* sum = std::get_if<NumExpr::Sum>(&expr.node)) {
    if (auto magnitude = log10_magnitude(bindings, expr)) return magnitude;
    if (sum->terms.empty()) return std::nullopt;
    std::vector<double> estimates;
    for (const NumExpr& term : sum->terms) {
      auto estimate = log10_estimate(term, bindings);
      if (!estimate) return std::nullopt;
      estimates.push_back(*estimate);
    }
    double largest = -infinity;
    for (double e : estimates) {
      if (e > largest) largest = e;
    }
    double next = -infinity;
    int at_largest = 0;
    for (double e : estimates) {
      if (e == largest) ++at_largest;
      else if (e < largest && e > next) next = e;
    }
    if (largest - next > 17.0 && at_largest == 1) return largest;
    return std::nullopt;
  }
  if (const auto* product = std::get_if<NumExpr::Product>(&expr.node)) {
    // A product's decimal logarithms add.
    double total = 0.0;
    for (const NumExpr& factor : product->factors) {
      auto estimate = log10_estimate(factor, bindings);
      if (!estimate) return std::nullopt;
      total += *estimate;
    }
    return total;
  }
  if (const auto* power = std::get_if<NumExpr::Power>(&expr.node)) {
    auto exponent = real_exponent(*power->exponent, bindings);
    if (!exponent) return std::nullopt;
    auto base = log10_estimate(*power->base, bindings);
    if (!base) return std::nullopt;
    // For a real exponent, log10|a^t| = t * log10|a|.
    return *exponent * *base;
  }
  if (is_exp(expr)) {
    auto exponent = real_exponent(std::get<NumExpr::Function>(expr.node).args.front(), bindings);
    if (!exponent) return std::nullopt;
    // log10(e^x) = x / ln 10, finite even when e^x overflows.
    return *exponent / ln10;
  }
  return log10_magnitude(bindings, expr);
}

std::optional<double> sign_of(const NumExpr& expr, const Bindings& bindings) {
  auto sign_of_value = [&]() -> std::optional<double> {
    auto value = eval_complex(expr, bindings);
    if (!value || value->im != 0.0 || !std::isfinite(value->re) || value->re == 0.0) return std::nullopt;
    return value->re > 0.0 ? 1.0 : -1.0;
  };
  if (const auto* sum = std::get_if<NumExpr::Sum>(&expr.node)) {
    // A sum whose value has no sign takes the sign of the term whose estimate equals the sum's
    // estimate.
    if (auto sign = sign_of_value()) return sign;
    auto estimate = log10_estimate(expr, bindings);
    if (!estimate) return std::nullopt;
    for (const NumExpr& term : sum->terms) {
      auto term_estimate = log10_estimate(term, bindings);
      if (term_estimate && *term_estimate == *estimate) return sign_of(term, bindings);
    }
    return std::nullopt;
  }
  if (const auto* product = std::get_if<NumExpr::Product>(&expr.node)) {
    // Signs of factors multiply; one unknown factor leaves the product unknown.
    double sign = 1.0;
    for (const NumExpr& factor : product->factors) {
      auto factor_sign = sign_of(factor, bindings);
      if (!factor_sign) return std::nullopt;
      sign *= *factor_sign;
    }
    return sign;
  }
  if (const auto* power = std::get_if<NumExpr::Power>(&expr.node)) {
    auto base = sign_of(*power->base, bindings);
    if (!base) return std::nullopt;
    if (*base > 0.0) return 1.0;
    auto exponent = real_exponent(*power->exponent, bindings);
    // A negative base has a sign only under a whole exponent. Example: (-2)^3 gives fmod(3, 2) =
    // 1, so -1.
    if (!exponent || *exponent != std::trunc(*exponent)) return std::nullopt;
    return std::fmod(*exponent, 2.0) == 0.0 ? 1.0 : -1.0;
  }
  if (is_exp(expr)) return 1.0;
  return sign_of_value();
}

bool value_is_reliable(const NumExpr& expr, const Bindings& bindings) {
  if (const auto* sum = std::get_if<NumExpr::Sum>(&expr.node)) {
    // A sum that is not well determined as it stands is still reliable when it has a dominant term
    // estimate and every term is reliable.
    if (is_well_determined(bindings, expr)) return true;
    if (!log10_estimate(expr, bindings)) return false;
    return std::all_of(sum->terms.begin(), sum->terms.end(),
                       [&](const NumExpr& term) { return value_is_reliable(term, bindings); });
  }
  if (const auto* product = std::get_if<NumExpr::Product>(&expr.node)) {
    return std::all_of(product->factors.begin(), product->factors.end(),
                       [&](const NumExpr& factor) { return value_is_reliable(factor, bindings); });
  }
  if (const auto* power = std::get_if<NumExpr::Power>(&expr.node)) {
    const Bounded exponent = eval_bounded(*power->exponent, bindings);
    if (!exponent || exponent->im != 0.0 || !std::isfinite(exponent->re) || !std::isfinite(exponent->err)) {
      return false;
    }
    if (!value_is_reliable(*power->base, bindings)) return false;
    const double e = log10_estimate(*power->base, bindings).value_or(0.0);
    // The exponent's error times log10|base| is the result's error in decades, allowed up to 0.5
    // or 1e-9 of the result's log. Example: base 10 with exponent 300 and err 1e-13 gives 1e-13 <=
    // 0.5.
    return exponent->err * std::fabs(e) <= std::max(0.5, 1e-9 * std::fabs(exponent->re * e));
  }
  if (is_exp(expr)) {
    const Bounded argument = eval_bounded(std::get<NumExpr::Function>(expr.node).args.front(), bindings);
    if (!argument || !std::isfinite(argument->re) || !std::isfinite(argument->err) || argument->im != 0.0) {
      return false;
    }
    // The same test for e^x, with the error in decades being err / ln 10.
    return argument->err / ln10 <= std::max(0.5, 1e-9 * std::fabs(argument->re / ln10));
  }
  return is_well_determined(bindings, expr);
}

// Searches sums, products, both sides of powers and function arguments; leaves never match.
bool contains_function(const NumExpr& expr, std::span<const NumFunction> codes) {
  return std::visit(
      [codes](const auto& node) -> bool {
        using Node = std::decay_t<decltype(node)>;
        auto any = [codes](const std::vector<NumExpr>& list) {
          return std::ranges::any_of(list, [codes](const NumExpr& e) { return contains_function(e, codes); });
        };
        if constexpr (std::is_same_v<Node, NumExpr::Sum>) {
          return any(node.terms);
        } else if constexpr (std::is_same_v<Node, NumExpr::Product>) {
          return any(node.factors);
        } else if constexpr (std::is_same_v<Node, NumExpr::Power>) {
          return contains_function(*node.base, codes) || contains_function(*node.exponent, codes);
        } else if constexpr (std::is_same_v<Node, NumExpr::Function>) {
          return std::ranges::find(codes, node.code) != codes.end() || any(node.args);
        } else {
          return false;
        }
      },
      expr.node);
}

bool contains_log1p(const NumExpr& expr) {
  constexpr NumFunction log1p[] = {NumFunction::Log1p};
  return contains_function(expr, log1p);
}

// Evaluates the terms with symbol bound to trial in a copy of the bindings, returning the sum of
// their real values and the sum of their error bounds; nullopt when any term fails, is non-finite
// or has an imaginary part.
std::optional<std::pair<double, double>> residual_sum_at(const std::vector<NumExpr>& terms, const Bindings& bindings,
                                                         std::string_view symbol, double trial) {
  Bindings trial_bindings = bindings;
  trial_bindings.insert_or_assign(std::string(symbol), trial);
  double sum = 0.0;
  double err = 0.0;
  for (const NumExpr& term : terms) {
    const Bounded value = eval_bounded(term, trial_bindings);
    if (!value || !std::isfinite(value->re) || value->im != 0.0) return std::nullopt;
    sum += value->re;
    err += value->err;
  }
  return std::make_pair(sum, err);
}

}  // namespace ov::core
