/*
 * Decides Python == for every pair of runtime values that values_equal does not settle inline, and
 * also provides `is` and an exact numeric ordering. equal_cases tries numbered cases in a fixed
 * order, so an earlier case wins over the numeric cases below it; earlier cases cover same-kind
 * containers, Mpf, polynomials and expressions. Container cases recurse through values_equal, hold
 * shared borrows on lists, sets and dicts while walking them, and count their nesting in a
 * thread-local depth that a guard object raises and lowers. compare_exact turns both numbers into
 * rationals, so big integers and fractions compare without rounding.
 */
#include "engine/runtime/equality.hpp"

#include <cmath>

#include "engine/base/exact.hpp"
#include "engine/runtime/mpf.hpp"
#include "engine/symbolic/expr.hpp"
#include "engine/symbolic/poly.hpp"

namespace ov::rt {

namespace {

// Containers that hold themselves would compare forever; past this depth of
// nested container comparisons the answer is "unequal".
constexpr int max_compare_depth = 2000;
// Kept per thread, so comparisons running on different threads keep separate counts.
thread_local int compare_depth = 0;

// Raises the depth for the lifetime of one container comparison; the destructor lowers it on every
// return path, early returns included.
class DepthGuard {
 public:
  DepthGuard() { ++compare_depth; }
  ~DepthGuard() { --compare_depth; }
  // Checked after the increment, so the 2001st nested container comparison is the first to answer
  // unequal.
  bool too_deep() const { return compare_depth > max_compare_depth; }
};

bool items_equal(const Items& a, const Items& b) {
  // Elements are paired by position once the sizes agree, so order matters.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!values_equal(a[i], b[i])) return false;
  return true;
}

bool contains_equal(const Items& items, const ScriptValue& wanted) {
  // This is a linear search, so comparing two sets costs about size times size calls of
  // values_equal.
  for (const ScriptValue& item : items)
    if (values_equal(item, wanted)) return true;
  return false;
}

bool polys_equal(const sym::PolyRecord& a, const sym::PolyRecord& b) {
  if (a.generator->text != b.generator->text) return false;
  if (a.coefficients != b.coefficients) return false;
  const auto& x = a.irrational_coefficients;
  const auto& y = b.irrational_coefficients;
  // Both absent counts as equal, and exactly one absent counts as unequal.
  if (!x || !y) return !x && !y;
  // Sharing one object settles equality without walking the items.
  if (x.get() == y.get()) return true;
  if (x->items.size() != y->items.size()) return false;
  for (std::size_t i = 0; i < x->items.size(); ++i)
    if (!sym::expr_equal(x->items[i], y->items[i])) return false;
  return true;
}

bool is_plain_number(const ScriptValue& v) {
  return v.is_bool() || v.is_int() || v.is_big_int() || v.is_float();
}

// Reached only after step 7 of equal_cases has taken every big integer, so a non-Bool here is an
// Int; True and False count as 1 and 0.
std::int64_t small_integer(const ScriptValue& v) { return v.is_bool() ? (v.as_bool() ? 1 : 0) : v.as_int(); }

// A side of an exact comparison: a rational, or the mark of a NaN.
Fallible<std::optional<mpq_class>> exact_side(const ScriptValue& v) {
  if (v.is_float()) {
    // An empty optional marks a NaN, which compare_exact reports as Unordered.
    if (std::isnan(v.as_float())) return std::optional<mpq_class>();
    // A finite float becomes the exact ratio of its binary value, so 0.1 compares as the ratio of
    // the double, not as 1/10.
    return std::optional<mpq_class>(base::float_as_ratio(v.as_float()));
  }
  auto q = value_as_rational(v);
  // Any value that value_as_rational refuses fails with a Type error.
  if (!q) return fail(ScriptError::type("unsupported operand for <"));
  return std::optional<mpq_class>(std::move(*q));
}

}  // namespace

Fallible<Ordering> compare_exact(const ScriptValue& a, const ScriptValue& b) {
  // Infinities are settled before exact_side, which expects finite floats. An infinite b decides
  // first, +inf giving Less and -inf giving Greater; an infinite a is checked next.
  if (b.is_float() && std::isinf(b.as_float())) return b.as_float() > 0 ? Ordering::Less : Ordering::Greater;
  if (a.is_float() && std::isinf(a.as_float())) return a.as_float() > 0 ? Ordering::Greater : Ordering::Less;
  auto x = OV_TRY(exact_side(a));
  auto y = OV_TRY(exact_side(b));
  if (!x || !y) return Ordering::Unordered;
  // Example: Fraction 1/3 against Float 0.5 compares 1/3 with 1/2, so cmp is negative and the
  // result is Less.
  const int c = cmp(*x, *y);
  return c < 0 ? Ordering::Less : c > 0 ? Ordering::Greater : Ordering::Equal;
}

bool detail::equal_cases(const ScriptValue& a, const ScriptValue& b) {
  // 1. By the kind of a, when b is of the same kind.
  switch (a.kind()) {
    case Kind::None: return b.is_none();
    case Kind::Str:
      // Sharing one cell settles equality before the text is compared.
      if (b.is_str()) return a.cell() == b.cell() || a.as_str() == b.as_str();
      break;
    case Kind::List:
      if (b.is_list()) {
        DepthGuard depth;
        if (depth.too_deep()) return false;
        // Both lists stay borrowed for reading until every item, including nested values, has been
        // compared.
        SharedBorrow left(a.list().borrow);
        SharedBorrow right(b.list().borrow);
        return items_equal(a.list().items, b.list().items);
      }
      break;
    case Kind::Tuple:
      if (b.is_tuple()) {
        DepthGuard depth;
        if (depth.too_deep()) return false;
        return items_equal(a.tuple().items, b.tuple().items);
      }
      break;
    case Kind::Set:
      if (b.is_set()) {
        DepthGuard depth;
        if (depth.too_deep()) return false;
        SharedBorrow left(a.set().borrow);
        SharedBorrow right(b.set().borrow);
        const Items& x = a.set().items;
        const Items& y = b.set().items;
        // Members match in any order: each member of a is searched for in all of b.
        if (x.size() != y.size()) return false;
        for (const ScriptValue& item : x)
          if (!contains_equal(y, item)) return false;
        return true;
      }
      break;
    case Kind::Poly:
      if (b.is_poly()) return polys_equal(a.poly(), b.poly());
      break;
    // An Mpf on the left is decided by mpf_compare whatever b's kind, never falling through to the
    // cases below.
    case Kind::Mpf: return mpf_compare(a, b) == std::strong_ordering::equal;
    default: break;
  }
  // 2. An Mpf on the right.
  if (b.is_mpf()) return mpf_compare(a, b) == std::strong_ordering::equal;
  // 3. A polynomial equals nothing but a polynomial.
  if (a.is_poly() || b.is_poly()) return false;
  // 4. Symbolic: both sides as exact expressions.
  if (a.is_expr() || b.is_expr()) {
    // Either side failing to convert makes the pair unequal rather than an error.
    auto x = value_as_expr(a);
    auto y = value_as_expr(b);
    return x && y && sym::expr_equal(*x, *y);
  }
  // 5. Dicts: the same pairs in any order.
  if (a.is_dict() && b.is_dict()) {
    DepthGuard depth;
    if (depth.too_deep()) return false;
    SharedBorrow left(a.dict().borrow);
    SharedBorrow right(b.dict().borrow);
    const Pairs& x = a.dict().pairs;
    const Pairs& y = b.dict().pairs;
    if (x.size() != y.size()) return false;
    // Each pair of a must find a pair of b with an equal key and an equal value. Order is ignored,
    // at a cost of about size times size pair comparisons.
    for (const auto& [key, item] : x) {
      bool found = false;
      for (const auto& [other_key, other_item] : y) {
        if (values_equal(key, other_key) && values_equal(item, other_item)) {
          found = true;
          break;
        }
      }
      if (!found) return false;
    }
    return true;
  }
  // 6. Complex: both parts as doubles.
  if (a.is_complex() || b.is_complex()) {
    // If either side has no complex parts, the pair falls through to the cases below instead of
    // being unequal here.
    auto x = complex_parts(a);
    auto y = complex_parts(b);
    if (x && y) return x->first == y->first && x->second == y->second;
  }
  // 7. Exact comparison when a big integer or a fraction takes part.
  if (a.is_big_int() || a.is_fraction() || b.is_big_int() || b.is_fraction()) {
    // A comparison error, such as a big integer against a string, counts as unequal.
    auto order = compare_exact(a, b);
    return order && *order == Ordering::Equal;
  }
  // 8. Small integers exactly, anything with a float as doubles.
  if (is_plain_number(a) && is_plain_number(b)) {
    // Two non-floats compare as integers, with no rounding. With a float on either side both go to
    // doubles, so True == 1.0 holds.
    if (!a.is_float() && !b.is_float()) return small_integer(a) == small_integer(b);
    auto x = value_to_f64(a);
    auto y = value_to_f64(b);
    return x && y && *x == *y;
  }
  // 9. Everything else.
  return false;
}

bool op_is(const ScriptValue& a, const ScriptValue& b) {
  switch (a.kind()) {
    case Kind::None: return b.is_none();
    case Kind::Bool: return b.is_bool() && a.as_bool() == b.as_bool();
    // Equal Ints are identical only within -5..256; outside that range `is` is false even for
    // equal values.
    case Kind::Int: return b.is_int() && a.as_int() == b.as_int() && a.as_int() >= -5 && a.as_int() <= 256;
    case Kind::Str:
    case Kind::List:
    case Kind::Tuple:
    case Kind::Dict:
    // Strings and containers are identical only when both sides share one cell.
    case Kind::Set: return a.kind() == b.kind() && a.cell() == b.cell();
    // Every other kind, floats and big integers among them, is never identical, not even to
    // itself.
    default: return false;
  }
}

}  // namespace ov::rt
