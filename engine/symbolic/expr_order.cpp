/*
 * Compares two expressions recursively in key order. It tries shortcuts first: the same node, or
 * sums and products for which shares_terms_with holds, are equal without a walk. Otherwise the
 * kinds are compared, and then the parts of each kind.
 */
#include "engine/symbolic/expr_order.hpp"

#include <algorithm>

namespace ov::sym {

namespace {

// Lexicographic comparison: the first unequal pair decides, and otherwise the shorter list sorts
// first, so [x] comes before [x, y].
std::strong_ordering list_cmp(const std::vector<Expr>& a, const std::vector<Expr>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (auto c = expr_key_cmp(a[i], b[i]); c != 0) return c;
  return a.size() <=> b.size();
}

}  // namespace

std::strong_ordering expr_key_cmp(const Expr& a, const Expr& b) {
  if (a.node_ptr() == b.node_ptr()) return std::strong_ordering::equal;
  if (auto c = a.kind() <=> b.kind(); c != 0) return c;
  switch (a.kind()) {
    case ExprKind::Rational: {
      const int c = cmp(a.as_rational(), b.as_rational());
      return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }
    case ExprKind::Pi:
    case ExprKind::E:
    case ExprKind::ComplexInfinity:
    // These kinds have no parts, so two of one kind are equal.
    case ExprKind::NaN: return std::strong_ordering::equal;
    case ExprKind::Symbol: {
      const int c = a.symbol_name().compare(b.symbol_name());
      return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }
    case ExprKind::Sum:
    case ExprKind::Product: return a.shares_terms_with(b) ? std::strong_ordering::equal : list_cmp(a.terms(), b.terms());
    case ExprKind::Power:
      if (auto c = expr_key_cmp(a.base(), b.base()); c != 0) return c;
      return expr_key_cmp(a.exponent(), b.exponent());
    case ExprKind::Function:
      if (auto c = a.function() <=> b.function(); c != 0) return c;
      return expr_key_cmp(a.argument(), b.argument());
  }
  return std::strong_ordering::equal;
}

}  // namespace ov::sym
