/*
 * Builds canonical function applications. apply_function maps zoo and nan arguments first, then
 * tries a table of exact values, then uses the parity of odd and even functions to move a negative
 * sign out of the argument, and finally drops abs around forms that already hold their own
 * absolute value. Trigonometric values come from sin_pi_multiple at m and at m + 1/2.
 * looks_negative and negate_if_negative choose which of e and -e is the written form, breaking
 * ties with the key order.
 */
#include "engine/symbolic/expr_function.hpp"

#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_nodes.hpp"
#include "engine/symbolic/expr_order.hpp"
#include "engine/symbolic/expr_power.hpp"

namespace ov::sym {

namespace {

// Odd: f(-x) = -f(x). Even: f(-x) = f(x). None: neither rule is used.
enum class Parity { Odd, Even, None };

Expr pi_times(const mpq_class& c) { return build_product({Expr::rational(c), Expr::pi()}); }

// The m of an argument m*pi: pi, a product [c, pi], or 0.
std::optional<mpq_class> pi_multiple(const Expr& x) {
  if (x.kind() == ExprKind::Pi) return mpq_class(1);
  if (equals_integer(x, 0)) return mpq_class(0);
  // Only a two-factor product with the rational first and pi second counts; 2*pi*x returns none.
  if (x.kind() == ExprKind::Product && x.terms().size() == 2 && x.terms()[0].is_rational() &&
      x.terms()[1].kind() == ExprKind::Pi)
    return x.terms()[0].as_rational();
  return std::nullopt;
}

// sin and cos of m*pi, when both are known.
std::optional<std::pair<Expr, Expr>> sin_cos_at(const Expr& x) {
  const std::optional<mpq_class> m = pi_multiple(x);
  if (!m) return std::nullopt;
  std::optional<Expr> s = sin_pi_multiple(*m);
  // cos(m*pi) is taken as sin((m + 1/2)*pi). For m = 1/6 that is sin(pi/6) = 1/2 and sin(2*pi/3) =
  // sqrt(3)/2. For m = 1/5 there is no entry, so there is no value.
  std::optional<Expr> c = sin_pi_multiple(*m + mpq_class(1, 2));
  if (!s || !c) return std::nullopt;
  return std::pair{std::move(*s), std::move(*c)};
}

// The exact value of the function at x, when one of its rules gives it.
std::optional<Expr> exact_value(FunctionId id, const Expr& x) {
  switch (id) {
    case FunctionId::Sin:
    case FunctionId::Cos:
    case FunctionId::Tan:
    case FunctionId::Sec:
    case FunctionId::Csc:
    case FunctionId::Cot: {
      auto values = sin_cos_at(x);
      if (!values) return std::nullopt;
      const auto& [s, c] = *values;
      // A zero denominator gives zoo, so tan(pi/2) and cot(0) are zoo.
      const bool s_zero = equals_integer(s, 0), c_zero = equals_integer(c, 0);
      switch (id) {
        case FunctionId::Sin: return s;
        case FunctionId::Cos: return c;
        case FunctionId::Tan: return c_zero ? Expr::complex_infinity() : div_expr(s, c);
        case FunctionId::Sec: return c_zero ? Expr::complex_infinity() : div_expr(Expr::integer(1), c);
        case FunctionId::Csc: return s_zero ? Expr::complex_infinity() : div_expr(Expr::integer(1), s);
        // The only remaining id here is Cot.
        default: return s_zero ? Expr::complex_infinity() : div_expr(c, s);
      }
    }
    case FunctionId::Asin:
    case FunctionId::Atan: {
      // asin(1) = pi/2 and atan(1) = pi/4, negated at -1.
      const mpq_class fraction(1, id == FunctionId::Asin ? 2 : 4);
      if (equals_integer(x, 0)) return Expr::integer(0);
      if (equals_integer(x, 1)) return pi_times(fraction);
      if (equals_integer(x, -1)) return pi_times(-fraction);
      return std::nullopt;
    }
    case FunctionId::Acos:
      if (equals_integer(x, 0)) return pi_times(mpq_class(1, 2));
      if (equals_integer(x, 1)) return Expr::integer(0);
      if (equals_integer(x, -1)) return Expr::pi();
      return std::nullopt;
    case FunctionId::Sinh:
    case FunctionId::Tanh:
      if (equals_integer(x, 0)) return Expr::integer(0);
      return std::nullopt;
    case FunctionId::Cosh:
      if (equals_integer(x, 0)) return Expr::integer(1);
      return std::nullopt;
    case FunctionId::Exp:
      if (equals_integer(x, 0)) return Expr::integer(1);
      if (equals_integer(x, 1)) return Expr::e();
      // exp(log(y)) and log(exp(y)) both return y for any y.
      if (x.kind() == ExprKind::Function && x.function() == FunctionId::Log) return x.argument();
      return std::nullopt;
    case FunctionId::Log:
      if (equals_integer(x, 1)) return Expr::integer(0);
      if (equals_integer(x, 0)) return Expr::complex_infinity();
      if (x.kind() == ExprKind::E) return Expr::integer(1);
      if (x.kind() == ExprKind::Function && x.function() == FunctionId::Exp) return x.argument();
      return std::nullopt;
    case FunctionId::Abs:
      // Abs has an exact value only at a rational argument.
      if (x.is_rational()) return Expr::rational(abs_rational(x.as_rational()));
      return std::nullopt;
  }
  return std::nullopt;
}

Parity parity(FunctionId id) {
  switch (id) {
    case FunctionId::Sin:
    case FunctionId::Tan:
    case FunctionId::Csc:
    case FunctionId::Cot:
    case FunctionId::Asin:
    case FunctionId::Atan:
    case FunctionId::Sinh:
    case FunctionId::Tanh: return Parity::Odd;
    case FunctionId::Cos:
    case FunctionId::Sec:
    case FunctionId::Cosh:
    case FunctionId::Abs: return Parity::Even;
    default: return Parity::None;
  }
}

bool is_even_integer(const Expr& e) {
  return e.is_rational() && e.as_rational().get_den() == 1 && mpz_even_p(e.as_rational().get_num_mpz_t());
}

}  // namespace

Expr apply_function(FunctionId id, Expr x) {
  // At zoo, log and abs give zoo and every other function gives nan.
  if (x.kind() == ExprKind::ComplexInfinity)
    return id == FunctionId::Log || id == FunctionId::Abs ? Expr::complex_infinity() : Expr::nan();
  if (x.kind() == ExprKind::NaN) return Expr::nan();
  // acos of a non-rational argument is wrapped at once, so acos(-x) stays as it is; rational
  // arguments still get exact values.
  if (id == FunctionId::Acos && !x.is_rational()) return RawNode::function(id, std::move(x));
  if (std::optional<Expr> value = exact_value(id, x)) return std::move(*value);
  const Parity p = parity(id);
  if (p != Parity::None) {
    // Examples: sin(-2*x) becomes -sin(2*x) and cos(-x) becomes cos(x). The recursive call cannot
    // negate again, because negate_if_negative never negates both e and -e.
    if (std::optional<Expr> y = negate_if_negative(x)) {
      Expr f = apply_function(id, std::move(*y));
      return p == Parity::Odd ? neg_expr(std::move(f)) : f;
    }
  }
  // abs(x**2) is x**2, and abs(abs(x)) is abs(x).
  if (id == FunctionId::Abs &&
      ((x.kind() == ExprKind::Power && is_even_integer(x.exponent())) ||
       (x.kind() == ExprKind::Function && x.function() == FunctionId::Abs)))
    return x;
  return RawNode::function(id, std::move(x));
}

// For m = 7/6: the remainder of 7 by 12 is 7, so r = 7/6. Since r >= 1, the sign is -1 and r =
// 1/6, giving -1/2. For m = -1/4: r = -1/4 + 2 = 7/4, then sign -1 and r = 3/4, folded to 1/4,
// giving -sqrt(2)/2.
std::optional<Expr> sin_pi_multiple(const mpq_class& m) {
  // r = m mod 2 with the sign of m, then moved into [0, 2).
  const mpz_class two_den = 2 * m.get_den();
  mpz_class r_num;
  // The truncated remainder keeps the sign of the numerator, which is why a negative r gets 2
  // added.
  mpz_tdiv_r(r_num.get_mpz_t(), m.get_num_mpz_t(), two_den.get_mpz_t());
  mpq_class r(r_num, m.get_den());
  r.canonicalize();
  if (r < 0) r += 2;
  long sign = 1;
  if (r >= 1) {
    sign = -1;
    r -= 1;
  }
  // sin(pi - t) = sin(t) folds (1/2, 1) onto [0, 1/2).
  if (r > mpq_class(1, 2)) r = 1 - r;
  Expr value;
  if (r == 0)
    value = Expr::integer(0);
  else if (r == mpq_class(1, 6))
    value = Expr::rational(mpq_class(1, 2));
  else if (r == mpq_class(1, 4) || r == mpq_class(1, 3))
    value = build_product({pow_expr(Expr::integer(r == mpq_class(1, 4) ? 2 : 3), Expr::rational(mpq_class(1, 2))),
                           pow_expr(Expr::integer(2), Expr::integer(-1))});
  else if (r == mpq_class(1, 2))
    value = Expr::integer(1);
  else
    return std::nullopt;
  return build_product({Expr::integer(sign), std::move(value)});
}

bool looks_negative(const Expr& e) {
  if (split_coefficient(e).first < 0) return true;
  if (e.kind() == ExprKind::Sum)
    for (const Expr& term : e.terms())
      if (!term.is_rational()) return split_coefficient(term).first < 0;
  return false;
}

std::optional<Expr> negate_if_negative(const Expr& e) {
  if (!looks_negative(e)) return std::nullopt;
  Expr y = build_product({Expr::integer(-1), e});
  // When e and -e both look negative, -e is returned only if it sorts at or before e in the key
  // order.
  if (looks_negative(y) && expr_key_cmp(y, e) > 0) return std::nullopt;
  return y;
}

mpq_class abs_rational(const mpq_class& r) { return abs(r); }

}  // namespace ov::sym
