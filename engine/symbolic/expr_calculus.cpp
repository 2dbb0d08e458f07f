/*
 * Rewrites expressions by substitution, expansion and differentiation. Each is a recursive walk
 * that rebuilds every compound node through build_sum, build_product, pow_expr or apply_function,
 * so the result is canonical again and merges or cancels whatever the rewrite brings together.
 * expand_expr reduces products and small integer powers of sums to expand_product. diff_expr
 * applies the sum, product, power and chain rules, taking each function's own derivative from
 * outer_derivative.
 */
#include "engine/symbolic/expr_calculus.hpp"

#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_function.hpp"
#include "engine/symbolic/expr_power.hpp"

namespace ov::sym {

namespace {

bool is_zero(const Expr& e) { return equals_integer(e, 0); }

std::vector<Expr> terms_of(const Expr& e) {
  // Anything but a sum is treated as a one-term sum, so expand_product handles every operand
  // alike.
  if (e.kind() == ExprKind::Sum) return e.terms();
  return {e};
}

Expr square(Expr a) { return pow_expr(std::move(a), Expr::integer(2)); }
Expr reciprocal(Expr a) { return pow_expr(std::move(a), Expr::integer(-1)); }

// 1 - a**2 raised to -1/2.
Expr inverse_root_of_one_minus_square(const Expr& a) {
  // Shared by asin and acos, whose derivatives differ only in sign.
  return pow_expr(add_exprs(Expr::integer(1), neg_expr(square(a))), Expr::rational(mpq_class(-1, 2)));
}

// f'(a) for the function f.
Expr outer_derivative(FunctionId f, const Expr& a) {
  // Gives f' at a only; the caller multiplies by the derivative of a.
  const auto call = [&](FunctionId id) { return apply_function(id, a); };
  switch (f) {
    case FunctionId::Sin: return call(FunctionId::Cos);
    case FunctionId::Cos: return neg_expr(call(FunctionId::Sin));
    case FunctionId::Tan: return add_exprs(Expr::integer(1), square(call(FunctionId::Tan)));
    case FunctionId::Sec: return mul_expr(call(FunctionId::Sec), call(FunctionId::Tan));
    case FunctionId::Csc: return neg_expr(mul_expr(call(FunctionId::Cot), call(FunctionId::Csc)));
    case FunctionId::Cot: return neg_expr(add_exprs(Expr::integer(1), square(call(FunctionId::Cot))));
    case FunctionId::Asin: return inverse_root_of_one_minus_square(a);
    case FunctionId::Acos: return neg_expr(inverse_root_of_one_minus_square(a));
    case FunctionId::Atan: return reciprocal(add_exprs(Expr::integer(1), square(a)));
    case FunctionId::Sinh: return call(FunctionId::Cosh);
    case FunctionId::Cosh: return call(FunctionId::Sinh);
    case FunctionId::Tanh: return add_exprs(Expr::integer(1), neg_expr(square(call(FunctionId::Tanh))));
    case FunctionId::Exp: return call(FunctionId::Exp);
    case FunctionId::Log: return reciprocal(a);
    case FunctionId::Abs: return mul_expr(a, reciprocal(call(FunctionId::Abs)));
  }
  return Expr::nan();
}

}  // namespace

Expr substitute(const Expr& e, const Substitutions& pairs) {
  switch (e.kind()) {
    case ExprKind::Symbol:
      // The first pair with the symbol's name wins and its replacement is not substituted again,
      // so x to y and y to x applied to x + y swap the two.
      for (const auto& [name, replacement] : pairs)
        if (name == e.symbol_name()) return replacement;
      return e;
    case ExprKind::Sum:
    case ExprKind::Product: {
      std::vector<Expr> parts;
      parts.reserve(e.terms().size());
      for (const Expr& part : e.terms()) parts.push_back(substitute(part, pairs));
      // Rebuilt canonically, so replacing y by x in x - y gives 0.
      return e.kind() == ExprKind::Sum ? build_sum(std::move(parts)) : build_product(std::move(parts));
    }
    case ExprKind::Power: return pow_expr(substitute(e.base(), pairs), substitute(e.exponent(), pairs));
    case ExprKind::Function: return apply_function(e.function(), substitute(e.argument(), pairs));
    default: return e;
  }
}

Expr expand_product(const Expr& a, const Expr& b) {
  const std::vector<Expr> left = terms_of(a);
  const std::vector<Expr> right = terms_of(b);
  std::vector<Expr> products;
  products.reserve(left.size() * right.size());
  for (const Expr& s : left)
    for (const Expr& t : right) products.push_back(build_product({s, t}));
  // e.g. (x + 1)*(x - 1) forms four products; x times -1 and 1 times x share a rest and cancel in
  // build_sum.
  return build_sum(std::move(products));
}

Expr expand_expr(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Sum: {
      std::vector<Expr> terms;
      terms.reserve(e.terms().size());
      for (const Expr& term : e.terms()) terms.push_back(expand_expr(term));
      return build_sum(std::move(terms));
    }
    case ExprKind::Product: {
      Expr acc = Expr::integer(1);
      // Each factor is expanded before it is multiplied into acc, so a power of a sum inside
      // contributes its terms.
      for (const Expr& factor : e.terms()) acc = expand_product(acc, expand_expr(factor));
      return acc;
    }
    case ExprKind::Power: {
      Expr base = expand_expr(e.base());
      const Expr& x = e.exponent();
      // Only a sum raised to a positive integer up to max_expand_power is multiplied out, e.g. (x
      // + 1)**2 in two steps from 1; other exponents keep the power, with its base expanded but
      // not the exponent.
      if (base.kind() == ExprKind::Sum && x.is_rational() && x.as_rational().get_den() == 1 &&
          x.as_rational() > 0 && x.as_rational() <= max_expand_power) {
        Expr acc = Expr::integer(1);
        for (long i = x.as_rational().get_num().get_si(); i > 0; --i) acc = expand_product(acc, base);
        return acc;
      }
      return pow_expr(std::move(base), x);
    }
    case ExprKind::Function: return apply_function(e.function(), expand_expr(e.argument()));
    default: return e;
  }
}

Expr diff_expr(const Expr& e, const std::string& name) {
  switch (e.kind()) {
    case ExprKind::Symbol: return Expr::integer(e.symbol_name() == name ? 1 : 0);
    case ExprKind::Rational:
    case ExprKind::Pi:
    case ExprKind::E: return Expr::integer(0);
    case ExprKind::ComplexInfinity:
    // zoo and nan have no derivative.
    case ExprKind::NaN: return Expr::nan();
    case ExprKind::Sum: {
      std::vector<Expr> terms;
      terms.reserve(e.terms().size());
      for (const Expr& term : e.terms()) terms.push_back(diff_expr(term, name));
      return build_sum(std::move(terms));
    }
    case ExprKind::Product: {
      // The product rule: one term per factor whose derivative is not 0.
      const std::vector<Expr>& factors = e.terms();
      std::vector<Expr> terms;
      for (std::size_t j = 0; j < factors.size(); ++j) {
        Expr d = diff_expr(factors[j], name);
        // A factor free of name adds no term: for 3*x*y by x only x contributes, giving the
        // product of 3, y and 1. If none contributes, build_sum of the empty list gives 0.
        if (is_zero(d)) continue;
        std::vector<Expr> others;
        others.reserve(factors.size());
        for (std::size_t i = 0; i < factors.size(); ++i)
          if (i != j) others.push_back(factors[i]);
        others.push_back(std::move(d));
        terms.push_back(build_product(std::move(others)));
      }
      return build_sum(std::move(terms));
    }
    case ExprKind::Power: {
      const Expr& b = e.base();
      const Expr& x = e.exponent();
      // Both derivatives decide the rule. With a constant exponent the power rule applies: x**3
      // gives 3 * x**(3 - 1) * 1; if neither part depends on name, db is 0 and build_product
      // returns 0.
      Expr db = diff_expr(b, name);
      Expr dx = diff_expr(x, name);
      // An exponent depending on name needs the general rule through log(b).
      if (!is_zero(dx)) {
        // b**x * (dx*log(b) + x*db/b)
        Expr inner = add_exprs(mul_expr(std::move(dx), apply_function(FunctionId::Log, b)),
                              div_expr(mul_expr(x, std::move(db)), b));
        return build_product({pow_expr(b, x), std::move(inner)});
      }
      // x * b**(x - 1) * db
      return build_product({x, pow_expr(b, add_exprs(x, Expr::integer(-1))), std::move(db)});
    }
    case ExprKind::Function: {
      Expr da = diff_expr(e.argument(), name);
      // A constant argument returns 0 without building f'.
      if (is_zero(da)) return Expr::integer(0);
      return build_product({outer_derivative(e.function(), e.argument()), std::move(da)});
    }
  }
  // Reached only for a kind outside the enumerators.
  return Expr::nan();
}

}  // namespace ov::sym
