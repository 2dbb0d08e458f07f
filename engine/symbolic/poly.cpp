/*
 * Implements dense univariate polynomials with rational coefficients stored lowest degree first,
 * so index i holds the coefficient of the generator to the power i. new_poly trims trailing zeros,
 * which makes the empty vector the zero polynomial. Every arithmetic result is built through
 * with_coefficients, which takes the generator from the first operand. expr_to_poly converts an
 * expression by first expanding it into per-degree Expr coefficient lists with poly_coefficients,
 * then requiring each to be rational.
 */
#include "engine/symbolic/poly.hpp"

#include <algorithm>

#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_power.hpp"

namespace ov::sym {

namespace {

// Only the coefficients and p's generator are carried over; p's irrational coefficients are not.
Poly with_coefficients(std::vector<mpq_class> coefficients, const PolyRecord& like) {
  return new_poly(std::move(coefficients), like.generator);
}

}  // namespace

Poly new_poly(std::vector<mpq_class> coefficients, base::Rc<SharedText> generator) {
  while (!coefficients.empty() && coefficients.back() == 0) coefficients.pop_back();
  auto p = Poly::make();
  p->coefficients = std::move(coefficients);
  p->generator = std::move(generator);
  return p;
}

Expr poly_to_expr(const PolyRecord& p) {
  const Expr x = Expr::symbol(p.generator->text);
  // When irrational coefficients are present, they are printed as the terms c_i * x**i in place of
  // the rational list.
  if (p.irrational_coefficients) {
    std::vector<Expr> terms;
    const std::vector<Expr>& c = p.irrational_coefficients->items;
    for (std::size_t i = 0; i < c.size(); ++i) terms.push_back(mul_expr(c[i], pow_expr(x, Expr::integer(long(i)))));
    return build_sum(std::move(terms));
  }
  return build_sum(nonzero_poly_terms(p.coefficients, x));
}

Poly poly_add(const PolyRecord& p, const PolyRecord& q) {
  // The sum has the longer operand's length, and trailing zeros cancelled out, as in x + (-x), are
  // trimmed by new_poly. q's generator is not consulted.
  std::vector<mpq_class> sum(std::max(p.coefficients.size(), q.coefficients.size()));
  for (std::size_t i = 0; i < p.coefficients.size(); ++i) sum[i] += p.coefficients[i];
  for (std::size_t i = 0; i < q.coefficients.size(); ++i) sum[i] += q.coefficients[i];
  return with_coefficients(std::move(sum), p);
}

Poly poly_negate(const PolyRecord& p) {
  std::vector<mpq_class> negated;
  for (const mpq_class& c : p.coefficients) negated.push_back(-c);
  return with_coefficients(std::move(negated), p);
}

Poly poly_mul(const PolyRecord& p, const PolyRecord& q) {
  if (p.coefficients.empty() || q.coefficients.empty()) return with_coefficients({}, p);
  // Each pair of coefficients adds into degree i + j; for example (1 + x)(1 - x) gives 1, 1 - 1 =
  // 0, -1, which is 1 - x**2.
  std::vector<mpq_class> product(p.coefficients.size() + q.coefficients.size() - 1);
  for (std::size_t i = 0; i < p.coefficients.size(); ++i)
    for (std::size_t j = 0; j < q.coefficients.size(); ++j) product[i + j] += p.coefficients[i] * q.coefficients[j];
  return with_coefficients(std::move(product), p);
}

Poly poly_pow(const PolyRecord& p, int n) {
  // Computed by n repeated multiplications starting from the constant 1, so any n <= 0 gives 1.
  Poly out = with_coefficients({mpq_class(1)}, p);
  for (int i = 0; i < n; ++i) out = poly_mul(*out, p);
  return out;
}

Poly poly_monic(const PolyRecord& p) {
  // The zero polynomial has no leading coefficient to divide by, so it is copied with its
  // irrational coefficients kept.
  if (p.coefficients.empty()) {
    auto copy = Poly::make();
    copy->generator = p.generator;
    copy->irrational_coefficients = p.irrational_coefficients;
    return copy;
  }
  const mpq_class scale = 1 / p.coefficients.back();
  std::vector<mpq_class> scaled;
  for (const mpq_class& c : p.coefficients) scaled.push_back(c * scale);
  return with_coefficients(std::move(scaled), p);
}

Poly poly_derivative(const PolyRecord& p) {
  std::vector<mpq_class> derivative;
  for (std::size_t i = 1; i < p.coefficients.size(); ++i)
    derivative.push_back(p.coefficients[i] * mpz_class(static_cast<unsigned long>(i)));
  return with_coefficients(std::move(derivative), p);
}

mpq_class poly_eval_exact(const PolyRecord& p, const mpq_class& r) {
  mpq_class acc = 0;
  // Horner's rule from the leading coefficient down. For 1 + 2x + 3x**2 at r = 2 it gives 3, then
  // 3*2 + 2 = 8, then 8*2 + 1 = 17.
  for (auto c = p.coefficients.rbegin(); c != p.coefficients.rend(); ++c) acc = acc * r + *c;
  return acc;
}

bool contains_symbol(const Expr& e, const std::string& name) {
  const std::vector<std::string> names = collect_symbols(e);
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<Expr> mul_coefficient_lists(const std::vector<Expr>& a, const std::vector<Expr>& b) {
  // Both lists must be non-empty. Products are gathered per degree and each degree is collapsed
  // with build_sum.
  std::vector<std::vector<Expr>> terms(a.size() + b.size() - 1);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) terms[i + j].push_back(mul_expr(a[i], b[j]));
  std::vector<Expr> product;
  product.reserve(terms.size());
  for (auto& t : terms) product.push_back(build_sum(std::move(t)));
  return product;
}

std::optional<std::vector<Expr>> poly_coefficients(const Expr& e, const std::string& name) {
  // An expression free of the symbol is a degree-0 coefficient, whatever it contains. As a result
  // every returned list is non-empty, which mul_coefficient_lists needs.
  if (!contains_symbol(e, name)) return std::vector<Expr>{e};
  switch (e.kind()) {
    // Only the named symbol can reach this case, since any other symbol would have been free of
    // it: the result is 0 + 1*x.
    case ExprKind::Symbol: return std::vector<Expr>{Expr::integer(0), Expr::integer(1)};
    case ExprKind::Sum: {
      std::vector<Expr> acc{Expr::integer(0)};
      for (const Expr& term : e.terms()) {
        std::optional<std::vector<Expr>> t = poly_coefficients(term, name);
        if (!t) return std::nullopt;
        if (t->size() > acc.size()) acc.resize(t->size(), Expr::integer(0));
        for (std::size_t i = 0; i < t->size(); ++i) acc[i] = add_exprs(acc[i], (*t)[i]);
      }
      return acc;
    }
    case ExprKind::Product: {
      std::vector<Expr> acc{Expr::integer(1)};
      for (const Expr& factor : e.terms()) {
        std::optional<std::vector<Expr>> t = poly_coefficients(factor, name);
        if (!t) return std::nullopt;
        acc = mul_coefficient_lists(acc, *t);
      }
      return acc;
    }
    case ExprKind::Power: {
      const Expr& x = e.exponent();
      // Only non-negative integer exponents up to max_poly_power expand, by repeated
      // multiplication; x**0 gives [1]. Anything else involving the symbol, such as sqrt(x), is
      // not a polynomial.
      if (!x.is_rational() || x.as_rational().get_den() != 1 || x.as_rational() < 0 ||
          x.as_rational() > max_poly_power)
        return std::nullopt;
      std::optional<std::vector<Expr>> t = poly_coefficients(e.base(), name);
      if (!t) return std::nullopt;
      std::vector<Expr> acc{Expr::integer(1)};
      for (long n = x.as_rational().get_num().get_si(); n > 0; --n) acc = mul_coefficient_lists(acc, *t);
      return acc;
    }
    // Functions and other kinds that contain the symbol are not polynomial in it.
    default: return std::nullopt;
  }
}

std::expected<Poly, NotPoly> expr_to_poly(const Expr& e, const std::string& name) {
  std::optional<std::vector<Expr>> coefficients = poly_coefficients(e, name);
  if (!coefficients) return std::unexpected(NotPoly::NotPolynomial);
  std::vector<mpq_class> rationals;
  for (const Expr& c : *coefficients) {
    // A polynomial shape with a non-rational coefficient, such as pi*x, is reported apart from a
    // non-polynomial shape.
    if (!c.is_rational()) return std::unexpected(NotPoly::IrrationalCoefficients);
    rationals.push_back(c.as_rational());
  }
  return new_poly(std::move(rationals), base::Rc<SharedText>::make(name));
}

}  // namespace ov::sym
