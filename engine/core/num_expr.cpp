/*
 * Turns the JSON node form of a formula into a NumExpr tree and evaluates that tree in complex
 * doubles. build_num_expr picks the node type by the first key it recognises, and recurses through
 * num_expr_list for sums, products, powers and function arguments; build_function maps a function
 * name to a NumFunction code. evaluate walks a tree with std::visit and hands powers to eval_power
 * and functions to eval_function, which call the complex_* helpers and lambert_w. Real values take
 * real shortcuts wherever the imaginary part stays zero. The first error met is returned unchanged
 * up the recursion.
 */
#include "engine/core/num_expr.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/base/number_text.hpp"

namespace ov::core {

namespace {

using json::Value;

// Values of the named constants "e" and "pi" that a "k" node may take; infinity is the result of a
// real zero raised to a non-positive, non-integral exponent.
constexpr double e_value = 2.718281828459045;
constexpr double pi_value = 3.141592653589793;
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Pairs a function name as written in the document with its code; names are matched exactly and
// are case-sensitive, so "abs" is not found while "Abs" is.
struct NamedFunction {
  std::string_view name;
  NumFunction code;
};

// LambertW is handled before this table is searched: its branch argument
// decides the code.
constexpr std::array<NamedFunction, 14> plain_functions{{
    {"sin", NumFunction::Sin},
    {"cos", NumFunction::Cos},
    {"tan", NumFunction::Tan},
    {"asin", NumFunction::Asin},
    {"acos", NumFunction::Acos},
    {"atan", NumFunction::Atan},
    {"exp", NumFunction::Exp},
    {"expm1", NumFunction::Expm1},
    {"log", NumFunction::Log},
    {"log1p", NumFunction::Log1p},
    {"Abs", NumFunction::Abs},
    {"sinh", NumFunction::Sinh},
    {"cosh", NumFunction::Cosh},
    {"tanh", NumFunction::Tanh},
}};

// The double a JSON number's literal reads as, when it is finite.
std::optional<double> finite_number(const Value* value) {
  // A missing value, a non-number, an unparsable literal or one whose value is not finite all give
  // nullopt, so callers treat them alike.
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const std::optional<double> x = base::parse_float_text(value->number_text());
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

// Element i of an array as a finite double, or fallback.
double element_or(const json::Array& items, std::size_t i, double fallback) {
  // The caller has already checked that i is in range; only the element's content falls back.
  return finite_number(&items[i]).value_or(fallback);
}

// The shortest decimal text that reads back to x, without an exponent
// ("1", "0.5", "-2", "100000000000000000000").
std::string plain_decimal(double x) {
  // The fixed-notation text of any finite double fits in this buffer, including one near the
  // largest double, which is about 310 digits long.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

// A name that is not a string becomes empty and fails below as "unsupported function ".
std::expected<NumExpr, std::string> build_function(const Value& name_value, const Value& args) {
  const std::string name = name_value.is_string() ? name_value.as_string() : std::string();
  NumFunction code = NumFunction::LambertW;
  if (name == "LambertW") {
    // LambertW takes its argument and, optionally, a second element whose "n" picks the branch: -1
    // gives the lower branch and 0 the principal one. With one element the code stays LambertW.
    // For example, "n": 1 gives "unsupported LambertW branch 1".
    if (!args.is_array() || args.as_array().empty() || args.as_array().size() > 2) {
      return std::unexpected("bad LambertW arguments");
    }
    if (args.as_array().size() == 2) {
      const std::optional<double> branch = finite_number(args.as_array()[1].find("n"));
      if (!branch) return std::unexpected("bad LambertW branch");
      if (*branch == -1.0) {
        code = NumFunction::LambertWLower;
      } else if (*branch != 0.0) {
        return std::unexpected("unsupported LambertW branch " + plain_decimal(*branch));
      }
    }
  } else {
    const auto found = std::find_if(plain_functions.begin(), plain_functions.end(),
                                    [&](const NamedFunction& f) { return f.name == name; });
    if (found == plain_functions.end()) return std::unexpected("unsupported function " + name);
    code = found->code;
  }
  // Every argument is built, including a LambertW branch node, which becomes a Number; evaluation
  // reads only the first one.
  auto built = num_expr_list(args);
  if (!built) return std::unexpected(std::move(built.error()));
  // Only the first argument is evaluated, so there must be one.
  if (built->empty()) return std::unexpected("bad function arguments");
  return NumExpr{NumExpr::Function{code, std::move(*built)}};
}

}  // namespace

// Reserving the array's length means the loop never reallocates; the first element that fails to
// build stops the loop and its message is returned as is.
std::expected<std::vector<NumExpr>, std::string> num_expr_list(const json::Value& value) {
  if (!value.is_array()) return std::unexpected("bad list");
  std::vector<NumExpr> items;
  items.reserve(value.as_array().size());
  for (const Value& element : value.as_array()) {
    auto built = build_num_expr(element);
    if (!built) return std::unexpected(std::move(built.error()));
    items.push_back(std::move(*built));
  }
  return items;
}

// Keys are tried in a fixed order and the first one present decides the node, so an object with
// both "n" and "s" is a number. "k" and "q" must hold a string and an array to match; otherwise
// the next keys are tried.
std::expected<NumExpr, std::string> build_num_expr(const json::Value& value) {
  if (!value.is_object()) return std::unexpected("an expression node must be an object");

  if (const Value* n = value.find("n")) {
    const std::optional<double> x = finite_number(n);
    if (!x) return std::unexpected("bad number");
    return NumExpr{NumExpr::Number{*x}};
  }
  if (const Value* k = value.find("k"); k != nullptr && k->is_string()) {
    if (k->as_string() == "e") return NumExpr{NumExpr::Number{e_value}};
    if (k->as_string() == "pi") return NumExpr{NumExpr::Number{pi_value}};
    return std::unexpected("unknown constant " + k->as_string());
  }
  if (const Value* q = value.find("q"); q != nullptr && q->is_array()) {
    const json::Array& parts = q->as_array();
    if (parts.size() < 2) return std::unexpected("bad quotient");
    // A quotient's parts that are not finite numbers fall back to 0 for the numerator and 1 for
    // the denominator; extra elements are ignored.
    return NumExpr{NumExpr::Quotient{element_or(parts, 0, 0.0), element_or(parts, 1, 1.0)}};
  }
  if (const Value* c = value.find("c")) {
    // Unlike "q", a "c" key with a wrong value fails here rather than falling through.
    if (!c->is_array() || c->as_array().size() < 2) return std::unexpected("bad complex");
    const json::Array& parts = c->as_array();
    return NumExpr{NumExpr::Complex{element_or(parts, 0, 0.0), element_or(parts, 1, 0.0)}};
  }
  if (const Value* s = value.find("s")) {
    if (!s->is_string()) return std::unexpected("bad symbol");
    return NumExpr{NumExpr::Symbol{s->as_string()}};
  }
  if (const Value* terms = value.find("+")) {
    auto built = num_expr_list(*terms);
    if (!built) return std::unexpected(std::move(built.error()));
    return NumExpr{NumExpr::Sum{std::move(*built)}};
  }
  if (const Value* factors = value.find("*")) {
    auto built = num_expr_list(*factors);
    if (!built) return std::unexpected(std::move(built.error()));
    return NumExpr{NumExpr::Product{std::move(*built)}};
  }
  if (const Value* operands = value.find("^")) {
    auto built = num_expr_list(*operands);
    if (!built) return std::unexpected(std::move(built.error()));
    if (built->size() < 2) return std::unexpected("bad power");
    // The last two elements are base and exponent; any before them are dropped.
    const std::size_t last = built->size() - 1;
    return NumExpr{NumExpr::Power{std::make_shared<const NumExpr>(std::move((*built)[last - 1])),
                                  std::make_shared<const NumExpr>(std::move((*built)[last]))}};
  }
  const Value* name = value.find("f");
  const Value* args = value.find("a");
  // A function node needs both "f" and "a"; either one alone is an unknown node.
  if (name != nullptr && args != nullptr) return build_function(*name, *args);
  return std::unexpected("unknown expression node");
}

// ---------------------------------------------------------------------------
// Complex functions

ComplexValue complex_log(ComplexValue z) {
  // A positive real takes the plain real log, which is exact in its imaginary part. Any other
  // value goes through hypot and atan2: a negative real -a gives (ln a, pi), and zero gives (-inf,
  // 0).
  if (z.re > 0.0 && z.im == 0.0) return {std::log(z.re), 0.0};
  return {std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
}

ComplexValue complex_exp(ComplexValue z) {
  // The real shortcut keeps the imaginary part exactly zero, so the result counts as real for
  // later checks.
  if (z.im == 0.0) return {std::exp(z.re), 0.0};
  const double r = std::exp(z.re);
  return {std::cos(z.im) * r, std::sin(z.im) * r};
}

ComplexValue complex_sin(ComplexValue z) {
  if (z.im == 0.0) return {std::sin(z.re), 0.0};
  return {std::sin(z.re) * std::cosh(z.im), std::sinh(z.im) * std::cos(z.re)};
}

ComplexValue complex_cos(ComplexValue z) {
  if (z.im == 0.0) return {std::cos(z.re), 0.0};
  return {std::cos(z.re) * std::cosh(z.im), -(std::sinh(z.im) * std::sin(z.re))};
}

ComplexValue complex_pow(ComplexValue z, ComplexValue w) {
  const double a = z.re, b = z.im, c = w.re, d = w.im;
  if (b == 0.0 && d == 0.0) {
    // A real power is taken in reals when the base is positive or the exponent is an integer:
    // (-8)^2 gives 64. A real zero base with a non-integral exponent gives 0 for a positive
    // exponent and infinity otherwise.
    if (a > 0.0 || c == std::trunc(c)) return {std::pow(a, c), 0.0};
    if (a == 0.0) return c > 0.0 ? ComplexValue{0.0, 0.0} : ComplexValue{infinity, 0.0};
    // A negative base with a non-integral real exponent: the principal power below.
  }
  // This point is reached for a zero base only when the exponent has an imaginary part. Every
  // other case is exp(w * log z): u and v are the real and imaginary parts of that product. For
  // example (-8)^0.5 has L = (ln 8, pi), u = ln 8 / 2 and v = pi/2, giving about (0, 2.83).
  if (b == 0.0 && a == 0.0) return c > 0.0 ? ComplexValue{0.0, 0.0} : ComplexValue{not_a_number, 0.0};
  const ComplexValue L = complex_log(z);
  if (d == 0.0 && L.im == 0.0) return {std::exp(c * L.re), 0.0};
  const double u = c * L.re - d * L.im;
  const double v = L.re * d + c * L.im;
  const double r = std::exp(u);
  if (v == 0.0) return {r, 0.0};
  return {std::cos(v) * r, std::sin(v) * r};
}

namespace {

// log(iz + sqrt(1 - z^2)), shared by asin and acos.
ComplexValue asin_log(ComplexValue z) {
  // m is 1 - z^2. The result is log(iz + sqrt(m)), with iz = (-b, a).
  const double a = z.re, b = z.im;
  ComplexValue m;
  if (b != 0.0) {
    const double f = a * a - b * b;
    const double e = 2.0 * a * b;
    // Writing 0.0 instead of -e when e is zero keeps m's imaginary part from being a negative
    // zero. A negative zero would make atan2 in complex_log pick the other side of the cut when
    // the real part is negative.
    m = {1.0 - f, e == 0.0 ? 0.0 : -e};
  } else {
    m = {1.0 - a * a, 0.0};
  }
  // The square root is the principal one from complex_pow. For example, for z = 2, m = -3 and s is
  // about (0, 1.732), so the log is taken of about (0, 3.732).
  const ComplexValue s = complex_pow(m, {0.5, 0.0});
  return complex_log({s.re - b, s.im + a});
}

}  // namespace

ComplexValue complex_asin(ComplexValue z) {
  // Only real arguments in [-1, 1] use the C library. Otherwise asin(z) = -i * log(...), so its
  // parts are (L.im, -L.re); for z = 2 this gives about (1.5708, -1.317).
  if (z.im == 0.0 && std::fabs(z.re) <= 1.0) return {std::asin(z.re), 0.0};
  const ComplexValue L = asin_log(z);
  return {L.im, -L.re};
}

ComplexValue complex_acos(ComplexValue z) {
  if (z.im == 0.0 && std::fabs(z.re) <= 1.0) return {std::acos(z.re), 0.0};
  const ComplexValue L = asin_log(z);
  // Uses the same logarithm as complex_asin: its imaginary part is subtracted from the constant,
  // and its real part becomes the imaginary part.
  return {1.5707963267948966 - L.im, L.re};
}

// ---------------------------------------------------------------------------
// Lambert W

namespace {

// The lower branch for a subnormal negative x, where w*exp(w) itself is
// subnormal and Halley's iteration on it keeps only a few digits (results off
// by up to 0.5%). Newton's iteration on the logarithmic form
// w + ln(-w) = ln(-x) keeps full precision there.
std::expected<double, std::string> lower_branch_of_subnormal(double x) {
  // The start is the asymptotic guess l2/l1 + l1 - l2, with l1 = ln(-x), l2 = ln(-l1). For a
  // subnormal x both are large and negative.
  const double target = std::log(-x);
  const double l2 = std::log(-target);
  double w = l2 / target + (target - l2);
  for (int step = 0; step < 64; ++step) {
    const double g = w + std::log(-w) - target;
    // Newton's step on g(w) = w + ln(-w) - target. Since g'(w) = 1 + 1/w = (w + 1)/w, the step is
    // g*w/(w + 1).
    const double delta = g * w / (w + 1.0);
    w = w - delta;
    // Stops once the step is negligible against |w| + 1; after 64 steps without that, it fails.
    if ((std::fabs(w) + 1.0) * 8.881784197001252e-16 >= std::fabs(delta)) return w;
  }
  return std::unexpected("LambertW did not converge");
}

}  // namespace

std::expected<double, std::string> lambert_w(double x, bool lower) {
  if (std::isnan(x)) return std::unexpected("LambertW of NaN");
  // 1 + e*x, with the low part of e added separately so that the distance
  // from the branch point -1/e keeps its digits.
  const double b = 1.4456468917292502e-16 * x + (2.718281828459045 * x + 1.0);
  // A negative b means x lies below -1/e. A tiny negative b is treated as rounding at the branch
  // point, where both branches equal -1.
  if (b < 0.0) {
    if (b >= -1.7763568394002505e-15) return -1.0;
    return std::unexpected("LambertW below -1/e has no real value");
  }
  if (lower && x >= 0.0) {
    return std::unexpected("the lower branch of LambertW is real only for -1/e <= x < 0");
  }
  // The lower branch never reaches this point with x = 0, since the test above has already refused
  // it.
  if (x == 0.0) return 0.0;
  if (std::isinf(x)) return infinity;

  // The series about the branch point in p = sqrt(2(1 + e*x)).
  const auto series = [](double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t2 * t2;
    return -0.07962962962962963 * t4 + (0.1527777777777778 * t3 + (t2 / -3.0 + (t - 1.0)));
  };
  // The subnormal test is needed because Halley's residual w*exp(w) - x loses digits there.
  if (lower && x > -std::numeric_limits<double>::min()) return lower_branch_of_subnormal(x);

  // p measures the distance from the branch point. Below 0.001 the series alone is returned; below
  // 0.5 it only seeds the iteration, with -p on the lower branch and p on the principal one.
  const double p = std::sqrt(2.0 * b);
  double w = 0.0;
  if (lower) {
    if (p < 0.001) return series(-p);
    if (p < 0.5) {
      w = series(-p);
    } else {
      const double l1 = std::log(-x);
      const double l2 = std::log(-l1);
      w = l2 / l1 + (l1 - l2);
    }
  } else {
    if (p < 0.001) return series(p);
    if (p < 0.5) {
      w = series(p);
    } else if (x < 3.0) {
      // For 0.5 <= p and x < 3 the start is ln(1 + x). For example, x = 1 starts at about 0.693,
      // and Halley's iteration reaches about 0.567143.
      w = std::log(1.0 + x);
    } else {
      const double l1 = std::log(x);
      const double l2 = std::log(l1);
      w = l2 / l1 + (l1 - l2);
    }
  }

  // Halley's iteration on w*exp(w) - x.
  for (int step = 0; step < 64; ++step) {
    const double ew = std::exp(w);
    const double f = w * ew - x;
    // The denominator is Halley's: f' - f''*f/(2f') with f' = e^w(w + 1) and f''/f' = (w + 2)/(w +
    // 1). A zero or non-finite denominator ends the loop early.
    const double denominator = ew * (w + 1.0) - (w + 2.0) * f / (2.0 * (w + 1.0));
    if (denominator == 0.0 || !std::isfinite(denominator)) break;
    const double delta = f / denominator;
    w = w - delta;
    if ((std::fabs(w) + 1.0) * 8.881784197001252e-16 >= std::fabs(delta)) return w;
  }
  // Without a small enough step, w is still accepted when its residual is within 1e-13 of |x|. The
  // 1e-300 floor keeps that test from demanding an exact zero for a tiny x.
  if (std::isfinite(w) && std::fabs(std::exp(w) * w - x) <= std::max(std::fabs(x), 1e-300) * 1e-13) return w;
  return std::unexpected("LambertW did not converge");
}

// ---------------------------------------------------------------------------
// Evaluation

namespace {

using Result = std::expected<ComplexValue, std::string>;

// Exact zero is the test of realness throughout. Negative zero counts as real too.
bool is_real(ComplexValue z) { return z.im == 0.0; }

ComplexValue multiply(ComplexValue x, ComplexValue y) {
  // Two real factors multiply as reals, so an infinite factor times a real
  // one never leaves a NaN imaginary part.
  if (x.im == 0.0 && y.im == 0.0) return {x.re * y.re, 0.0};
  return {x.re * y.re - x.im * y.im, y.re * x.im + x.re * y.im};
}

// Declared ahead because eval_power and eval_function recurse into it.
Result evaluate(const NumExpr& expr, const Bindings& bindings, const BranchArgumentReader* reader);

Result eval_power(const NumExpr::Power& power, const Bindings& bindings, const BranchArgumentReader* reader) {
  // x^(1/3) and x^(-1/3) take the real cube root for a real base that is not
  // negative; other bases get the principal complex root.
  if (const auto* q = std::get_if<NumExpr::Quotient>(&power.exponent->node);
      q != nullptr && q->denominator == 3.0 && (q->numerator == 1.0 || q->numerator == -1.0)) {
    const Result base = evaluate(*power.base, bindings, reader);
    if (!base) return base;
    if (is_real(*base) && base->re >= 0.0) {
      const double root = std::cbrt(base->re);
      return ComplexValue{q->numerator == 1.0 ? root : 1.0 / root, 0.0};
    }
    return complex_pow(*base, {q->numerator / 3.0, 0.0});
  }
  const Result base = evaluate(*power.base, bindings, reader);
  if (!base) return base;
  const Result exponent = evaluate(*power.exponent, bindings, reader);
  if (!exponent) return exponent;
  return complex_pow(*base, *exponent);
}

Result eval_function(const NumExpr::Function& function, const Bindings& bindings, const BranchArgumentReader* reader) {
  // Trees from build_num_expr always have an argument; this guards a Function node made some other
  // way.
  if (function.args.empty()) return std::unexpected("a function node needs an argument");
  const NumExpr& argument = function.args.front();

  // The log of a power with a positive real base and a real exponent is
  // b*ln(a), so that a power too large for a double still has its logarithm.
  if (function.code == NumFunction::Log) {
    if (const auto* power = std::get_if<NumExpr::Power>(&argument.node)) {
      const Result a = evaluate(*power->base, bindings, reader);
      if (!a) return a;
      const Result b = evaluate(*power->exponent, bindings, reader);
      if (!b) return b;
      // For example log(10^400) gives 400 * ln 10, about 921.03, where the power alone would
      // overflow to infinity. A non-positive or complex base falls back to the log of the complex
      // power.
      if (is_real(*a) && a->re > 0.0 && is_real(*b)) return ComplexValue{b->re * std::log(a->re), 0.0};
      return complex_log(complex_pow(*a, *b));
    }
  }

  const Result value = evaluate(argument, bindings, reader);
  if (!value) return value;
  const bool branch_point = function.code == NumFunction::Asin || function.code == NumFunction::Acos ||
                            function.code == NumFunction::LambertW || function.code == NumFunction::LambertWLower;
  // The reader sees only the branch-point functions; without a reader every argument is used as
  // evaluated.
  const ComplexValue z = reader && branch_point ? (*reader)(function.code, argument, *value) : *value;
  const double x = z.re, y = z.im;
  switch (function.code) {
    case NumFunction::Sin:
      return complex_sin(z);
    case NumFunction::Cos:
      return complex_cos(z);
    case NumFunction::Tan: {
      const ComplexValue s = complex_sin(z);
      const ComplexValue c = complex_cos(z);
      // tan is sin/cos as a complex division: multiply by cos's conjugate, then divide by its
      // squared modulus.
      const double d = c.im * c.im + c.re * c.re;
      return ComplexValue{(s.re * c.re + s.im * c.im) / d, (c.re * s.im - c.im * s.re) / d};
    }
    case NumFunction::Asin:
      return complex_asin(z);
    case NumFunction::Acos:
      return complex_acos(z);
    case NumFunction::Atan:
      // The negated comparison also refuses a NaN imaginary part.
      if (!(y == 0.0)) return std::unexpected("complex atan");
      return ComplexValue{std::atan(x), 0.0};
    case NumFunction::Exp:
      return complex_exp(z);
    case NumFunction::Expm1:
      if (!(y == 0.0)) {
        const ComplexValue e = complex_exp(z);
        return ComplexValue{e.re - 1.0, e.im};
      }
      return ComplexValue{std::expm1(x), 0.0};
    case NumFunction::Log:
      return complex_log(z);
    case NumFunction::Log1p:
      // log1p is used only for a real x above -1; at -1 and below, the complex log of 1 + z gives
      // -inf or an imaginary part of pi.
      if (y == 0.0 && x > -1.0) return ComplexValue{std::log1p(x), 0.0};
      return complex_log({1.0 + x, y});
    case NumFunction::Abs:
      return ComplexValue{std::hypot(x, y), 0.0};
    // The hyperbolic functions take the real part only.
    case NumFunction::Sinh:
      return ComplexValue{std::sinh(x), 0.0};
    case NumFunction::Cosh:
      return ComplexValue{std::cosh(x), 0.0};
    case NumFunction::Tanh:
      return ComplexValue{std::tanh(x), 0.0};
    case NumFunction::LambertW:
    case NumFunction::LambertWLower: {
      // A NaN imaginary part is refused too: dropping it would turn an
      // invalid value into a real one.
      if (std::isnan(y) || std::fabs(y) > std::max(std::fabs(x), 1.0) * 1e-12) {
        return std::unexpected("LambertW of a complex number");
      }
      const auto w = lambert_w(x, function.code == NumFunction::LambertWLower);
      if (!w) return std::unexpected(w.error());
      return ComplexValue{*w, 0.0};
    }
  }
  // This is reached only for a code outside the enumerators the switch handles.
  return std::unexpected("unknown function code");
}

Result evaluate(const NumExpr& expr, const Bindings& bindings, const BranchArgumentReader* reader) {
  return std::visit(
      [&](const auto& node) -> Result {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, NumExpr::Number>) {
          // A Quotient is divided on each evaluation, so a zero denominator yields an infinity or
          // NaN rather than a failure.
          return ComplexValue{node.value, 0.0};
        } else if constexpr (std::is_same_v<Node, NumExpr::Quotient>) {
          return ComplexValue{node.numerator / node.denominator, 0.0};
        } else if constexpr (std::is_same_v<Node, NumExpr::Complex>) {
          return ComplexValue{node.re, node.im};
        } else if constexpr (std::is_same_v<Node, NumExpr::Symbol>) {
          // Symbols bind only to real values; a missing name fails the whole evaluation.
          const auto found = bindings.find(node.name);
          if (found == bindings.end()) return std::unexpected("no value for " + node.name);
          return ComplexValue{found->second, 0.0};
        } else if constexpr (std::is_same_v<Node, NumExpr::Sum>) {
          // The sum starts at zero and the product at one, so an empty sum is 0 and an empty
          // product is 1. Each stops at the first failing element.
          ComplexValue total{0.0, 0.0};
          for (const NumExpr& term : node.terms) {
            const Result value = evaluate(term, bindings, reader);
            if (!value) return value;
            total = {total.re + value->re, total.im + value->im};
          }
          return total;
        } else if constexpr (std::is_same_v<Node, NumExpr::Product>) {
          ComplexValue total{1.0, 0.0};
          for (const NumExpr& factor : node.factors) {
            const Result value = evaluate(factor, bindings, reader);
            if (!value) return value;
            total = multiply(total, *value);
          }
          return total;
        } else if constexpr (std::is_same_v<Node, NumExpr::Power>) {
          return eval_power(node, bindings, reader);
        } else {
          return eval_function(node, bindings, reader);
        }
      },
      expr.node);
}

}  // namespace

std::expected<ComplexValue, std::string> eval_complex(const NumExpr& expr, const Bindings& bindings) {
  // Without a reader, branch-point arguments are used as evaluated.
  return evaluate(expr, bindings, nullptr);
}

std::expected<ComplexValue, std::string> eval_complex(const NumExpr& expr, const Bindings& bindings,
                                                      const BranchArgumentReader& reader) {
  return evaluate(expr, bindings, &reader);
}

}  // namespace ov::core
