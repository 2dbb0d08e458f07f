/*
 * Builds canonical sums and products from arbitrary part lists. Both builders splice in nested
 * parts of their own kind and let nan and zoo absorb the rest. Then build_sum gathers terms by
 * their rest after split_coefficient and rebuilds merged ones with scale_term, while build_product
 * gathers exponents per base and rebuilds each power with pow_expr. A coefficient meeting a single
 * sum makes build_product and distribute_coefficient call each other. Results leave in key order,
 * any rational first.
 */
#include "engine/symbolic/expr_build.hpp"

#include <algorithm>
#include <map>

#include "engine/symbolic/expr_function.hpp"
#include "engine/symbolic/expr_nodes.hpp"
#include "engine/symbolic/expr_order.hpp"
#include "engine/symbolic/expr_power.hpp"

namespace ov::sym {

namespace {

// Replaces every part of kind `kind` by its own parts, in place.
std::vector<Expr> flatten(std::vector<Expr> parts, ExprKind kind) {
  // A list with nothing to splice is returned as it came; otherwise one level is opened and a
  // part's own parts are taken as stored.
  if (std::none_of(parts.begin(), parts.end(), [&](const Expr& p) { return p.kind() == kind; })) return parts;
  std::vector<Expr> flat;
  for (Expr& p : parts) {
    if (p.kind() == kind)
      flat.insert(flat.end(), p.terms().begin(), p.terms().end());
    else
      flat.push_back(std::move(p));
  }
  return flat;
}

bool any_of_kind(const std::vector<Expr>& parts, ExprKind kind) {
  return std::any_of(parts.begin(), parts.end(), [&](const Expr& p) { return p.kind() == kind; });
}

}  // namespace

std::pair<mpq_class, Expr> split_coefficient(const Expr& e) {
  if (e.is_rational()) return {e.as_rational(), Expr::integer(1)};
  // The rational of a canonical product is stored first, where build_product puts it, so only the
  // front is checked; e.g. 3*x*y gives (3, x*y).
  if (e.kind() == ExprKind::Product && e.terms().front().is_rational()) {
    const std::vector<Expr>& factors = e.terms();
    if (factors.size() == 2) return {factors.front().as_rational(), factors[1]};
    return {factors.front().as_rational(), RawNode::product({factors.begin() + 1, factors.end()})};
  }
  return {mpq_class(1), e};
}

Expr scale_term(const mpq_class& c, Expr t) {
  if (c == 0) return Expr::integer(0);
  if (equals_integer(t, 1)) return Expr::rational(c);
  if (c == 1) return t;
  if (t.kind() == ExprKind::Sum) return build_sum(distribute_coefficient(c, t.terms()));
  // t should carry no rational of its own, as a rest from split_coefficient does; c is put in
  // front without re-sorting.
  std::vector<Expr> factors{Expr::rational(c)};
  if (t.kind() == ExprKind::Product)
    factors.insert(factors.end(), t.terms().begin(), t.terms().end());
  else
    factors.push_back(std::move(t));
  return RawNode::product(std::move(factors));
}

Expr build_sum(std::vector<Expr> terms) {
  terms = flatten(std::move(terms), ExprKind::Sum);
  if (any_of_kind(terms, ExprKind::NaN)) return Expr::nan();
  const auto infinities = std::count_if(terms.begin(), terms.end(),
                                        [](const Expr& t) { return t.kind() == ExprKind::ComplexInfinity; });
  // zoo + zoo is undefined, while a single zoo absorbs every finite term.
  if (infinities > 1) return Expr::nan();
  if (infinities == 1) return Expr::complex_infinity();

  // Like terms gather their coefficients. A rest met once keeps its term as
  // it came, which is what scale_term would rebuild.
  struct Like {
    mpq_class coefficient;
    Expr first_term;
    bool merged = false;
  };
  mpq_class constant = 0;
  std::map<Expr, Like, ExprKeyLess> like_terms;
  for (const Expr& term : terms) {
    if (term.is_rational()) {
      constant += term.as_rational();
      continue;
    }
    auto [c, rest] = split_coefficient(term);
    // Keyed by the rest, so x, 3*x and -x share an entry; a term met once goes out as the very
    // node that came in.
    auto [entry, added] = like_terms.try_emplace(std::move(rest), Like{c, term});
    if (!added) {
      entry->second.coefficient += c;
      entry->second.merged = true;
    }
  }
  std::vector<Expr> merged;
  if (constant != 0) merged.push_back(Expr::rational(constant));
  for (const auto& [rest, like] : like_terms) {
    // 2*x - 2*x leaves coefficient 0 and no term; x + 2*x merges to coefficient 3, rebuilt by
    // scale_term as 3*x.
    if (like.coefficient == 0) continue;
    merged.push_back(like.merged ? scale_term(like.coefficient, rest) : like.first_term);
  }
  if (merged.empty()) return Expr::integer(0);
  // A lone term is returned bare, since a stored sum needs two parts.
  if (merged.size() == 1) return merged.front();
  // The map ordered the rests, not the scaled terms, so the list is sorted again.
  stable_key_sort(merged, ExprKeyLess{});
  return RawNode::sum(std::move(merged));
}

Expr build_product(std::vector<Expr> factors) {
  factors = flatten(std::move(factors), ExprKind::Product);
  if (any_of_kind(factors, ExprKind::NaN)) return Expr::nan();
  // Zero is found before the zoo test because 0 times zoo is nan.
  const bool has_zero = std::any_of(factors.begin(), factors.end(), [](const Expr& f) { return equals_integer(f, 0); });
  if (any_of_kind(factors, ExprKind::ComplexInfinity)) return has_zero ? Expr::nan() : Expr::complex_infinity();
  if (has_zero) return Expr::integer(0);

  // Equal bases gather their exponents; exp(a) counts as E**a.
  mpq_class coefficient = 1;
  std::map<Expr, std::vector<Expr>, ExprKeyLess> bases;
  // e.g. x * x**2 files base x with exponents 1 and 2, which build_sum merges to 3 before
  // pow_expr; exp(a) is filed under E so it gathers with powers of E.
  for (Expr& f : factors) {
    if (f.is_rational())
      coefficient *= f.as_rational();
    else if (f.kind() == ExprKind::Function && f.function() == FunctionId::Exp)
      bases[Expr::e()].push_back(f.argument());
    else if (f.kind() == ExprKind::Power)
      bases[f.base()].push_back(f.exponent());
    else
      bases[std::move(f)].push_back(Expr::integer(1));
  }

  std::vector<Expr> merged;
  for (auto& [base, exponents] : bases) {
    // Exponents are summed canonically first, so x**a * x**-a reaches pow_expr with exponent 0.
    Expr p = pow_expr(base, build_sum(std::move(exponents)));
    switch (p.kind()) {
      case ExprKind::Rational: coefficient *= p.as_rational(); break;
      case ExprKind::Product:
        // A power of a product, or a power with a coefficient: its factors
        // join the list as they are, unmerged with equal bases already there.
        for (const Expr& part : p.terms()) {
          if (part.is_rational())
            coefficient *= part.as_rational();
          else
            merged.push_back(part);
        }
        break;
      case ExprKind::ComplexInfinity: return p;
      default: merged.push_back(std::move(p));
    }
  }
  // A power that came out as rational 0 can still zero the coefficient here.
  if (coefficient == 0) return Expr::integer(0);
  if (merged.empty()) return Expr::rational(coefficient);
  if (merged.size() == 1) {
    if (coefficient == 1) return merged.front();
    // e.g. 2 times the single sum x + 1 goes out as a sum of 2 times each term.
    if (merged.front().kind() == ExprKind::Sum)
      return build_sum(distribute_coefficient(coefficient, merged.front().terms()));
  }
  stable_key_sort(merged, ExprKeyLess{});
  if (coefficient != 1) merged.insert(merged.begin(), Expr::rational(coefficient));
  return RawNode::product(std::move(merged));
}

std::vector<Expr> distribute_coefficient(const mpq_class& c, const std::vector<Expr>& terms) {
  std::vector<Expr> out;
  out.reserve(terms.size());
  // Through build_product, so a term with its own coefficient folds it into c, e.g. 2 and 3 become
  // 6.
  for (const Expr& t : terms) out.push_back(build_product({Expr::rational(c), t}));
  return out;
}

Expr add_exprs(Expr a, Expr b) { return build_sum({std::move(a), std::move(b)}); }
Expr mul_expr(Expr a, Expr b) { return build_product({std::move(a), std::move(b)}); }
// b is raised to -1 and multiplied, so division follows the zero and zoo rules of pow_expr and
// build_product.
Expr div_expr(Expr a, Expr b) { return build_product({std::move(a), pow_expr(std::move(b), Expr::integer(-1))}); }
Expr neg_expr(Expr a) { return build_product({Expr::integer(-1), std::move(a)}); }
Expr sqrt_expr(Expr a) { return pow_expr(std::move(a), Expr::rational(mpq_class(1, 2))); }

namespace {

void collect_into(const Expr& e, std::vector<std::string>& names) {
  switch (e.kind()) {
    case ExprKind::Symbol:
      // A linear search keeps each name once, in first-seen order.
      if (std::find(names.begin(), names.end(), e.symbol_name()) == names.end()) names.push_back(e.symbol_name());
      return;
    case ExprKind::Sum:
    case ExprKind::Product:
      for (const Expr& part : e.terms()) collect_into(part, names);
      return;
    case ExprKind::Power:
      collect_into(e.base(), names);
      collect_into(e.exponent(), names);
      return;
    case ExprKind::Function: collect_into(e.argument(), names); return;
    default: return;
  }
}

}  // namespace

std::vector<std::string> collect_symbols(const Expr& e) {
  std::vector<std::string> names;
  collect_into(e, names);
  return names;
}

bool has_no_symbols(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Symbol: return false;
    case ExprKind::Sum:
    case ExprKind::Product: return std::all_of(e.terms().begin(), e.terms().end(), has_no_symbols);
    case ExprKind::Power: return has_no_symbols(e.base()) && has_no_symbols(e.exponent());
    case ExprKind::Function: return has_no_symbols(e.argument());
    default: return true;
  }
}

std::vector<Expr> nonzero_poly_terms(const std::vector<mpq_class>& coefficients, const Expr& generator) {
  std::vector<Expr> terms;
  for (std::size_t i = 0; i < coefficients.size(); ++i)
    if (coefficients[i] != 0)
      terms.push_back(build_product({Expr::rational(coefficients[i]), pow_expr(generator, Expr::integer(long(i)))}));
  return terms;
}

}  // namespace ov::sym
