/*
 * Implements the arithmetic operators' slow paths: the cascades behind + - * / that the inline
 * operators hand over, floor division, modulo and unary minus, plus complex product and quotient
 * and a compensated Euclidean norm. Each cascade first offers the pair to the Mpf case and then
 * the symbolic case. After that come exact integers, Complex, Fraction, Fraction with Float,
 * sequences and finally plain doubles. The first case that accepts the pair produces the result.
 * Integer results pass through int_value, so they become a BigInt exactly when they leave the
 * 64-bit range. Fraction-with-Float pairs are turned into Floats and dispatched again through the
 * public operators.
 */
#include "engine/runtime/operators.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "engine/runtime/equality.hpp"
#include "engine/base/exact.hpp"
#include "engine/runtime/mpf.hpp"
#include "engine/runtime/symbolic_hook.hpp"

namespace ov::rt {

namespace {

// The largest exact integer product the runtime computes, in bits.
constexpr std::size_t max_product_bits = std::size_t{1} << 22;

ScriptError unsupported_operand(std::string_view op) {
  return ScriptError::type("unsupported operand for " + std::string(op));
}

bool is_small_integer(const ScriptValue& v) { return v.is_int() || v.is_bool(); }
bool is_integer(const ScriptValue& v) { return is_small_integer(v) || v.is_big_int(); }
// Complex and Fraction are not numbers here; they have their own cases, which run before the
// double fallback that uses this test.
bool is_number(const ScriptValue& v) { return is_integer(v) || v.is_float() || v.is_mpf(); }

// A Bool stands for 0 or 1, so True + True takes the small-integer path and gives the Int 2.
std::int64_t small_integer(const ScriptValue& v) { return v.is_bool() ? (v.as_bool() ? 1 : 0) : v.as_int(); }

mpz_class exact_integer(const ScriptValue& v) {
  if (v.is_big_int()) return v.as_big_int();
  return mpz_class(static_cast<long>(small_integer(v)));
}

// One BigInt, the other an integer of any kind.
bool is_big_integer_pair(const ScriptValue& a, const ScriptValue& b) {
  return (a.is_big_int() && is_integer(b)) || (b.is_big_int() && is_integer(a));
}

bool is_fraction_float_pair(const ScriptValue& a, const ScriptValue& b) {
  return (a.is_fraction() && b.is_float()) || (a.is_float() && b.is_fraction());
}

// mpz_sizeinbase gives 1 for zero, hence the special case; the sign is ignored, so 255 gives 8 and
// -256 gives 9.
std::size_t bit_length(const mpz_class& n) { return n == 0 ? 0 : mpz_sizeinbase(n.get_mpz_t(), 2); }

// The cases every arithmetic operator of + - * / ** tries first.
std::optional<ScriptResult> first_cases(const ScriptValue& a, const ScriptValue& b, std::string_view op) {
  // The Mpf case is asked before the symbolic one, so a pair holding an Mpf never reaches
  // sym_binary_op unless mpf_binary_op declines it.
  if (auto result = mpf_binary_op(a, b, op)) return result;
  return sym_binary_op(a, b, op);
}

// Both operands as doubles, a first.
Fallible<std::pair<double, double>> both_doubles(const ScriptValue& a, const ScriptValue& b) {
  // a is converted first, so when both conversions fail the error is a's.
  const double x = OV_TRY(value_to_f64(a));
  const double y = OV_TRY(value_to_f64(b));
  return std::pair{x, y};
}

// Both operands' (real, imaginary) pairs when either is Complex.
std::optional<std::pair<std::pair<double, double>, std::pair<double, double>>> complex_pair(const ScriptValue& a,
                                                                                            const ScriptValue& b) {
  if (!a.is_complex() && !b.is_complex()) return std::nullopt;
  auto x = complex_parts(a);
  // If one side is Complex but the other yields no parts, nullopt lets the later cases try the
  // pair, and it usually ends as an unsupported operand.
  if (!x) return std::nullopt;
  auto y = complex_parts(b);
  if (!y) return std::nullopt;
  return std::pair{*x, *y};
}

// Both operands as rationals when either is a Fraction.
std::optional<std::pair<mpq_class, mpq_class>> fraction_pair(const ScriptValue& a, const ScriptValue& b) {
  if (!a.is_fraction() && !b.is_fraction()) return std::nullopt;
  auto x = value_as_rational(a);
  if (!x) return std::nullopt;
  auto y = value_as_rational(b);
  if (!y) return std::nullopt;
  return std::pair{std::move(*x), std::move(*y)};
}

ScriptValue complex_value(std::pair<double, double> z) { return ScriptValue::from_complex(z.first, z.second); }

// ---------------------------------------------------------------------------
// + - *

enum class Arith { Add, Sub, Mul };

std::string_view arith_text(Arith op) { return op == Arith::Add ? "+" : op == Arith::Sub ? "-" : "*"; }

ScriptResult apply(Arith op, const ScriptValue& a, const ScriptValue& b) {
  switch (op) {
    case Arith::Add: return op_add(a, b);
    case Arith::Sub: return op_sub(a, b);
    case Arith::Mul: return op_mul(a, b);
  }
  // Reached only for an Arith outside the three enumerators.
  return fail(unsupported_operand(arith_text(op)));
}

// Items of a list or set under a shared borrow.
Items container_items(const ScriptValue& v) {
  if (v.is_list()) {
    SharedBorrow borrow(v.list().borrow);
    // The return value is copied before the borrow's destructor runs, so the caller gets its own
    // Items and no borrow outlives this call.
    return v.list().items;
  }
  SharedBorrow borrow(v.set().borrow);
  return v.set().items;
}

// a - b for lists and sets: the items of a equal to no item of b, each once.
ScriptValue set_difference(const ScriptValue& a, const ScriptValue& b) {
  // The cost is quadratic: each item of a is checked against every item of b and every kept item.
  // For example, [1, 2, 2, 3] - [3] gives the set {1, 2}; the result is a set even when both
  // operands are lists.
  const Items left = container_items(a);
  const Items right = container_items(b);
  Items kept;
  for (const ScriptValue& item : left) {
    bool excluded = false;
    for (const ScriptValue& other : right)
      if (values_equal(other, item)) {
        excluded = true;
        break;
      }
    // Drops duplicates within a, so each surviving value is kept once, at its first position.
    for (const ScriptValue& earlier : kept)
      if (!excluded && values_equal(earlier, item)) excluded = true;
    if (!excluded) kept.push_back(item);
  }
  return new_set(std::move(kept));
}

// Reached when the inline path missed, either because an operand is a Bool or because the 64-bit
// result overflowed. On overflow the operation is redone on mpz values, so INT64_MAX + 1 gives the
// BigInt 2^63.
ScriptResult small_integer_arith(Arith op, std::int64_t x, std::int64_t y) {
  std::int64_t r;
  bool overflow = false;
  switch (op) {
    case Arith::Add: overflow = __builtin_add_overflow(x, y, &r); break;
    case Arith::Sub: overflow = __builtin_sub_overflow(x, y, &r); break;
    case Arith::Mul: overflow = __builtin_mul_overflow(x, y, &r); break;
  }
  if (!overflow) return ScriptValue::from_int(r);
  const mpz_class a(static_cast<long>(x));
  const mpz_class b(static_cast<long>(y));
  switch (op) {
    case Arith::Add: return int_value(a + b);
    case Arith::Sub: return int_value(a - b);
    case Arith::Mul: return int_value(a * b);
  }
  // Reached only for an Arith outside the three enumerators.
  return int_value(0);
}

ScriptResult big_integer_arith(Arith op, const mpz_class& a, const mpz_class& b) {
  switch (op) {
    case Arith::Add: return int_value(a + b);
    case Arith::Sub: return int_value(a - b);
    case Arith::Mul: {
      mpz_class product = a * b;
      // Sums and differences are unbounded; only products are capped, and only after they are
      // computed. Squaring a number of 2^21 + 1 bits gives 2^22 + 1 bits and fails.
      if (bit_length(product) > max_product_bits) return fail(ScriptError::unsupported("an integer beyond 64 bits"));
      return int_value(product);
    }
  }
  return int_value(0);
}

// A text or list repeated n times (n < 1 gives an empty one). A result whose
// size does not fit memory's address range is an Overflow.
std::optional<ScriptResult> repeat(const ScriptValue& sequence, const ScriptValue& count) {
  // Only an Int count repeats. A Bool count or a text count falls through the remaining cases to
  // the unsupported-operand error.
  if (!count.is_int()) return std::nullopt;
  if (!sequence.is_str() && !sequence.is_list()) return std::nullopt;
  // A list's items are read in place: copying them changes nothing.
  static const Items no_items;
  // The list's borrow is held until the new list is built, because items refers to the list's own
  // storage.
  std::optional<SharedBorrow> reading;
  if (sequence.is_list()) reading.emplace(sequence.list().borrow);
  const Items& items = sequence.is_list() ? sequence.list().items : no_items;
  const std::size_t unit = sequence.is_str() ? sequence.as_str().size() : items.size();
  const std::int64_t n = count.as_int();
  // A count of 0 or less, or an empty unit, gives times 0, so "ab" * -3 is "" and total is 0.
  const std::size_t times = n > 0 && unit > 0 ? static_cast<std::size_t>(n) : 0;
  std::size_t total;
  // Units are characters or items. A unit of 2^20 repeated 2^29 times is 2^49 units, which passes
  // 2^48 and gives Overflow before any memory is reserved.
  if (__builtin_mul_overflow(unit, times, &total) || total > (std::size_t{1} << 48))
    return ScriptResult(fail(ScriptError::overflow()));
  if (sequence.is_str()) {
    std::string text;
    text.reserve(total);
    for (std::size_t i = 0; i < times; ++i) text += sequence.as_str();
    return ScriptResult(new_str(text));
  }
  Items out;
  if (items.size() == 1) {
    out.assign(times, items[0]);  // [v] * n, the common case
  } else {
    out.reserve(total);
    for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), items.begin(), items.end());
  }
  return ScriptResult(new_list(std::move(out)));
}

std::optional<ScriptResult> sequence_arith(Arith op, const ScriptValue& a, const ScriptValue& b) {
  if (op == Arith::Add) {
    if (a.is_str() && b.is_str()) {
      std::string text(a.as_str());
      text += b.as_str();
      return new_str(text);
    }
    if (a.is_list() && b.is_list()) {
      // Each side copied once, under its own borrow, into the new list.
      const Items& left = a.list().items;
      const Items& right = b.list().items;
      Items items;
      items.reserve(left.size() + right.size());
      {
        SharedBorrow reading(a.list().borrow);
        items.insert(items.end(), left.begin(), left.end());
      }
      SharedBorrow reading(b.list().borrow);
      items.insert(items.end(), right.begin(), right.end());
      return new_list(std::move(items));
    }
    if (a.is_tuple() && b.is_tuple()) {
      Items items = a.tuple().items;
      items.insert(items.end(), b.tuple().items.begin(), b.tuple().items.end());
      return new_tuple(std::move(items));
    }
    return std::nullopt;
  }
  if (op == Arith::Mul) {
    // The sequence may be on either side, so 3 * "ab" and "ab" * 3 both give "ababab". A text on
    // the left is never retried on the right, so "a" * [1] returns nullopt.
    if (a.is_str() || a.is_list()) return repeat(a, b);
    if (b.is_str() || b.is_list()) return repeat(b, a);
  }
  return std::nullopt;
}

ScriptResult arith_cases(Arith op, const ScriptValue& a, const ScriptValue& b) {
  const std::string_view text = arith_text(op);
  if (auto result = first_cases(a, b, text)) return *std::move(result);
  // Set difference is tried before the integer cases; other list or set pairs fall through to the
  // later cases.
  if (op == Arith::Sub && (a.is_list() || a.is_set()) && (b.is_list() || b.is_set())) return set_difference(a, b);
  if (is_small_integer(a) && is_small_integer(b)) return small_integer_arith(op, small_integer(a), small_integer(b));
  if (is_big_integer_pair(a, b)) return big_integer_arith(op, exact_integer(a), exact_integer(b));
  // Complex is tried before Fraction, so a pair that holds both is computed on doubles as a
  // complex number whenever complex_parts accepts the other side.
  if (auto parts = complex_pair(a, b)) {
    const auto [x, y] = *parts;
    switch (op) {
      case Arith::Add: return complex_value({x.first + y.first, x.second + y.second});
      case Arith::Sub: return complex_value({x.first - y.first, x.second - y.second});
      case Arith::Mul: return complex_value(complex_product(x, y));
    }
  }
  if (auto q = fraction_pair(a, b)) {
    const auto& [x, y] = *q;
    switch (op) {
      case Arith::Add: return ScriptValue::from_fraction(x + y);
      case Arith::Sub: return ScriptValue::from_fraction(x - y);
      case Arith::Mul: return ScriptValue::from_fraction(x * y);
    }
  }
  // The doubles re-enter op_add, op_sub or op_mul, which count another unit of work and take their
  // inline Float path.
  if (is_fraction_float_pair(a, b)) {
    const auto [x, y] = OV_TRY(both_doubles(a, b));
    return apply(op, ScriptValue::from_float(x), ScriptValue::from_float(y));
  }
  if (auto result = sequence_arith(op, a, b)) return *std::move(result);
  // What remains here are pairs such as a Float with a Bool or a BigInt, which the inline path
  // rejects.
  if (is_number(a) && is_number(b)) {
    const auto [x, y] = OV_TRY(both_doubles(a, b));
    switch (op) {
      case Arith::Add: return ScriptValue::from_float(x + y);
      case Arith::Sub: return ScriptValue::from_float(x - y);
      case Arith::Mul: return ScriptValue::from_float(noted_product(x, y));
    }
  }
  return fail(unsupported_operand(text));
}

// ---------------------------------------------------------------------------
// // and %

enum class FloorOp { Div, Mod };

ScriptResult floor_cases(FloorOp op, const ScriptValue& a, const ScriptValue& b) {
  // Unlike + - * /, these operators count no work, and their Fraction-with-Float case calls back
  // into them without counting.
  const std::string_view text = op == FloorOp::Div ? "//" : "%";
  if (is_small_integer(a) && is_small_integer(b)) {
    const std::int64_t x = small_integer(a);
    const std::int64_t y = small_integer(b);
    if (y == 0) return fail(ScriptError::zero_division());
    // INT64_MIN // -1 is 2^63, which has no int64 form, and the C++ division would overflow; the
    // quotient becomes a BigInt and the remainder is 0.
    if (x == std::numeric_limits<std::int64_t>::min() && y == -1)
      return op == FloorOp::Div ? int_value(-mpz_class(static_cast<long>(x))) : ScriptValue::from_int(0);
    std::int64_t q = x / y;
    std::int64_t r = x % y;
    // C++ truncates toward zero; floor semantics need the remainder to take the divisor's sign.
    // For -7 // 2 this gives q = -3 and r = -1, which becomes q = -4 and r = 1.
    if (r != 0 && ((r < 0) != (y < 0))) {
      --q;
      r += y;
    }
    return ScriptValue::from_int(op == FloorOp::Div ? q : r);
  }
  if (is_big_integer_pair(a, b)) {
    const mpz_class x = exact_integer(a);
    const mpz_class y = exact_integer(b);
    if (y == 0) return fail(ScriptError::zero_division());
    mpz_class out;
    // The mpz_fdiv functions round toward minus infinity, which matches the small-integer branch
    // above.
    if (op == FloorOp::Div)
      mpz_fdiv_q(out.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
    else
      mpz_fdiv_r(out.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
    return int_value(out);
  }
  if (auto q = fraction_pair(a, b)) {
    const auto& [x, y] = *q;
    if (y == 0) return fail(ScriptError::zero_division());
    const mpq_class quotient = x / y;
    mpz_class floor;
    // For 7/2 // 1/3 the quotient is 21/2 and its floor is 10, so the modulo is 7/2 - 10/3 = 1/6.
    mpz_fdiv_q(floor.get_mpz_t(), quotient.get_num_mpz_t(), quotient.get_den_mpz_t());
    if (op == FloorOp::Div) return int_value(floor);
    return ScriptValue::from_fraction(x - y * mpq_class(floor));
  }
  if (is_fraction_float_pair(a, b)) {
    const auto [x, y] = OV_TRY(both_doubles(a, b));
    return op == FloorOp::Div ? op_floordiv(ScriptValue::from_float(x), ScriptValue::from_float(y))
                              : op_mod(ScriptValue::from_float(x), ScriptValue::from_float(y));
  }
  if (is_number(a) && is_number(b)) {
    const auto [x, y] = OV_TRY(both_doubles(a, b));
    if (y == 0.0) return fail(ScriptError::zero_division());
    // fmod takes the sign of x. For -7.0 % 2.0 it gives -1.0, so q = -3. The signs differ, so m
    // becomes 1.0 and q becomes -4.
    double m = std::fmod(x, y);
    double q = (x - m) / y;
    if (m != 0.0) {
      if ((y < 0) != (m < 0)) {
        m += y;
        q -= 1.0;
      }
    } else {
      // A zero remainder takes the divisor's sign, so 4.0 % -2.0 gives -0.0.
      m = std::copysign(0.0, y);
    }
    double f;
    if (q != 0.0) {
      // q is the floor in exact arithmetic, but the division can leave it just off an integer; it
      // is snapped to the nearest integer.
      f = std::floor(q);
      if (q - f > 0.5) f += 1.0;
    } else {
      // A zero quotient gets the sign of x / y, so 1.0 // 3.0 gives 0.0 and -0.0 // 3.0 gives
      // -0.0.
      f = std::copysign(0.0, x / y);
    }
    return ScriptValue::from_float(op == FloorOp::Div ? f : m);
  }
  return fail(unsupported_operand(text));
}

}  // namespace

// ---------------------------------------------------------------------------

std::pair<double, double> complex_product(std::pair<double, double> a, std::pair<double, double> b) {
  // The textbook formula, with no scaling, so large parts can overflow to infinity or lose digits
  // to cancellation.
  const auto [p, q] = a;
  const auto [r, s] = b;
  return {p * r - q * s, p * s + q * r};
}

Fallible<std::pair<double, double>> complex_quotient(std::pair<double, double> a, std::pair<double, double> b) {
  const auto [p, q] = a;
  const auto [c, d] = b;
  // Divides by the divisor component that is larger in magnitude, which keeps |r| at most 1. For
  // (1+2i)/(3+4i) the second branch runs: r = 0.75, n = 6.25, and the result is 0.44 + 0.08i.
  if (std::fabs(c) >= std::fabs(d)) {
    // Given |c| >= |d|, c is zero only when the whole divisor is zero.
    if (c == 0.0) return fail(ScriptError::zero_division());
    const double r = d / c;
    const double n = c + d * r;
    return std::pair{(p + q * r) / n, (q - p * r) / n};
  }
  if (std::fabs(d) >= std::fabs(c)) {
    const double r = c / d;
    const double n = c * r + d;
    return std::pair{(p * r + q) / n, (q * r - p) / n};
  }
  // Both tests fail only when c or d is NaN, and the result is then NaN in both parts.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return std::pair{nan, nan};
}

namespace detail {

ScriptResult add_cases(const ScriptValue& a, const ScriptValue& b) { return arith_cases(Arith::Add, a, b); }
ScriptResult sub_cases(const ScriptValue& a, const ScriptValue& b) { return arith_cases(Arith::Sub, a, b); }
ScriptResult mul_cases(const ScriptValue& a, const ScriptValue& b) { return arith_cases(Arith::Mul, a, b); }

ScriptResult div_cases(const ScriptValue& a, const ScriptValue& b) {
  // Two Ints, and a Float pair whose divisor is zero, arrive here from op_div; both reach the
  // final number case, so 7 / 2 gives 3.5 and 1.0 / 0.0 fails with ZeroDivision.
  if (auto result = first_cases(a, b, "/")) return *std::move(result);
  if (auto parts = complex_pair(a, b)) {
    const auto quotient = OV_TRY(complex_quotient(parts->first, parts->second));
    return complex_value(quotient);
  }
  if (auto q = fraction_pair(a, b)) {
    const auto& [x, y] = *q;
    if (y == 0) return fail(ScriptError::zero_division());
    return ScriptValue::from_fraction(x / y);
  }
  if (is_fraction_float_pair(a, b)) {
    const auto [x, y] = OV_TRY(both_doubles(a, b));
    return op_div(ScriptValue::from_float(x), ScriptValue::from_float(y));
  }
  if (is_big_integer_pair(a, b)) {
    const mpz_class x = exact_integer(a);
    const mpz_class y = exact_integer(b);
    if (y == 0) return fail(ScriptError::zero_division());
    mpq_class exact(x, y);
    exact.canonicalize();  // the sign moves to the numerator
    // The exact ratio is rounded once, so 10**400 / 10**399 gives 10.0 even though neither operand
    // has a finite double form.
    const double quotient = base::nearest_double(exact);
    if (std::isinf(quotient)) return fail(ScriptError::overflow());
    return ScriptValue::from_float(quotient);
  }
  if (is_number(a) && is_number(b)) {
    // The divisor is converted and checked before the dividend, so a zero divisor is reported even
    // when a would fail to convert.
    const double y = OV_TRY(value_to_f64(b));
    if (y == 0.0) return fail(ScriptError::zero_division());
    const double x = OV_TRY(value_to_f64(a));
    return ScriptValue::from_float(noted_quotient(x, y));
  }
  return fail(unsupported_operand("/"));
}

}  // namespace detail

ScriptResult op_floordiv(const ScriptValue& a, const ScriptValue& b) { return floor_cases(FloorOp::Div, a, b); }
ScriptResult op_mod(const ScriptValue& a, const ScriptValue& b) { return floor_cases(FloorOp::Mod, a, b); }

ScriptResult op_neg(const ScriptValue& a) {
  switch (a.kind()) {
    case Kind::Bool: return ScriptValue::from_int(a.as_bool() ? -1 : 0);
    case Kind::Int:
      // -INT64_MIN does not fit in 64 bits, so the result is the BigInt 2^63.
      if (a.as_int() == std::numeric_limits<std::int64_t>::min()) return int_value(-exact_integer(a));
      return ScriptValue::from_int(-a.as_int());
    case Kind::BigInt: return int_value(-a.as_big_int());
    case Kind::Float: return ScriptValue::from_float(-a.as_float());
    case Kind::Complex: return ScriptValue::from_complex(-a.real(), -a.imag());
    case Kind::Fraction: return ScriptValue::from_fraction(-a.as_fraction());
    case Kind::Expr:
    case Kind::Poly: return symbolic_negate(a);
    case Kind::Mpf: {
      // The negated cell keeps the operand's precision, so the negation is exact; mpf_value then
      // decides whether the result is a Float or an Mpf.
      MpfCell negated(mpfr_get_prec(a.mpf().value));
      mpfr_neg(negated.value, a.mpf().value, MPFR_RNDN);
      return mpf_value(negated);
    }
    default: return fail(unsupported_operand("unary -"));
  }
}

double euclidean_norm(std::span<const double> magnitudes, double largest, bool nan_seen) {
  if (std::isinf(largest)) return largest;
  if (nan_seen) return std::numeric_limits<double>::quiet_NaN();
  // A norm of one magnitude is that magnitude, so it is returned without rounding.
  if (largest == 0.0 || magnitudes.size() <= 1) return largest;
  int exponent;
  // frexp writes largest as m·2^exponent with m in [0.5, 1), so scaling by 2^-exponent brings
  // every magnitude into [0, 1) and no square can overflow.
  std::frexp(largest, &exponent);
  // Below 2^-1024, 2^-exponent is not a finite double. For largest = 2^-1030 the exponent is
  // -1029, so the values are first lifted by 2^1022, which gives an exponent of -7.
  if (exponent < -1023) {
    // Below the normal range: scale up by 2^1022, take the norm, scale back.
    std::vector<double> scaled(magnitudes.begin(), magnitudes.end());
    for (double& x : scaled) x = std::ldexp(x, 1022);
    return std::ldexp(euclidean_norm(scaled, std::ldexp(largest, 1022), false), -1022);
  }
  const double scale = std::ldexp(1.0, -exponent);
  // The sum starts at 1.0 so that every addend is at most it. Then (csum - t) + hi recovers each
  // addition's exact rounding error into frac2, while frac1 gathers the exact error of each square
  // from fma.
  double csum = 1.0;
  double frac1 = 0.0;
  double frac2 = 0.0;
  for (double x : magnitudes) {
    x *= scale;
    const double hi = x * x;
    const double lo = std::fma(x, x, -hi);
    const double t = csum + hi;
    frac2 += (csum - t) + hi;
    csum = t;
    frac1 += lo;
  }
  // The starting 1.0 is taken off, and both error sums are folded in before the root.
  double h = std::sqrt(csum - 1.0 + (frac1 + frac2));
  const double hi = -h * h;
  // The lines below compute the residual of h² against the compensated sum exactly, and add one
  // Newton step, residual / 2h, to h.
  const double lo = std::fma(-h, h, h * h);
  const double t = csum + hi;
  const double error = (csum - t) + hi;
  const double x = (t - 1.0) + ((frac1 + lo) + (frac2 + error));
  h += x / (2.0 * h);
  // Undoes the scaling by 2^-exponent.
  return h / scale;
}

}  // namespace ov::rt
