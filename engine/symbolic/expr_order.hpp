// The key order of expressions: the one total order in which sums and
// products store their parts, and the stable sort that puts them in it.
#pragma once

#include <algorithm>
#include <compare>
#include <vector>

#include "engine/symbolic/expr.hpp"

namespace ov::sym {

// Variant index first, then the parts: rationals by value, symbols by the
// bytes of their names, sums and products element by element (a prefix sorts
// first), powers by base then exponent, functions by id then argument.
// Equal means structurally identical.
std::strong_ordering expr_key_cmp(const Expr& a, const Expr& b);

struct ExprKeyLess {
  bool operator()(const Expr& a, const Expr& b) const { return expr_key_cmp(a, b) < 0; }
};

// A stable sort of `items` by `less`: insertion for up to 20 items, a merge
// sort above; both give the same order.
template <class T, class Less>
void stable_key_sort(std::vector<T>& items, Less less) {
  if (items.size() < 21) {
    for (std::size_t i = 1; i < items.size(); ++i)
      for (std::size_t j = i; j > 0 && less(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
    return;
  }
  std::stable_sort(items.begin(), items.end(), less);
}

}  // namespace ov::sym
