#include "engine/symbolic/expr_power.hpp"

#include <bit>
#include <vector>

#include "engine/base/exact.hpp"
#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_function.hpp"
#include "engine/symbolic/expr_nodes.hpp"

namespace ov::sym {

namespace {

const mpq_class one_half(1, 2);
constexpr unsigned long trial_division_bound = 100000;

bool is_integer(const mpq_class& r) { return r.get_den() == 1; }

std::uint64_t bit_length(const mpz_class& n) { return n == 0 ? 0 : mpz_sizeinbase(n.get_mpz_t(), 2); }

// Whether |n|**e stays within the exact-power bound.
bool power_fits(const mpz_class& n, std::uint64_t e) {
  const std::uint64_t bits = bit_length(n);
  std::uint64_t estimate = 0;
  return bits <= 1 || (!__builtin_mul_overflow(bits - 1, e, &estimate) && estimate <= max_exact_power_bits);
}

mpz_class power(const mpz_class& base, std::uint64_t e) {
  mpz_class out;
  mpz_pow_ui(out.get_mpz_t(), base.get_mpz_t(), e);
  return out;
}

// a**k exactly for a nonzero rational a and a 64-bit k (through 1/a for a
// negative k), or none past the size bound.
std::optional<mpq_class> exact_integer_power(const mpq_class& a, std::int64_t k) {
  const std::uint64_t magnitude = k < 0 ? 0 - static_cast<std::uint64_t>(k) : static_cast<std::uint64_t>(k);
  const mpz_class& n = a.get_num();
  const mpz_class& d = a.get_den();
  if (!power_fits(n, magnitude) || !power_fits(d, magnitude)) return std::nullopt;
  // |n| and d of one bit are 1: their powers are 1, with the sign of n**k.
  auto raise = [&](const mpz_class& x) {
    if (abs(x) == 1) return mpz_class(x < 0 && magnitude % 2 == 1 ? -1 : 1);
    return power(x, magnitude);
  };
  mpq_class out = k < 0 ? mpq_class(raise(d), raise(n)) : mpq_class(raise(n), raise(d));
  out.canonicalize();
  return out;
}

// The product of the primes below the trial-division bound.
const mpz_class& small_primes_product() {
  static const mpz_class product = [] {
    std::vector<bool> composite(trial_division_bound);
    mpz_class out = 1;
    for (unsigned long f = 2; f < trial_division_bound; ++f) {
      if (composite[f]) continue;
      out *= f;
      for (unsigned long k = f * f; k < trial_division_bound; k += f) composite[k] = true;
    }
    return out;
  }();
  return product;
}

}  // namespace

std::pair<mpz_class, mpz_class> perfect_power_split(const mpz_class& m, std::uint64_t q) {
  mpz_class outside = 1;
  mpz_class rest = m;
  // Only a divisor f whose primes all divide m can divide it, so a large m
  // is tested against the divisors of its common part with the small primes
  // (a composite f**q never divides once its primes are taken out).
  mpz_class common;
  mpz_gcd(common.get_mpz_t(), m.get_mpz_t(), small_primes_product().get_mpz_t());
  for (unsigned long f = 2; f < trial_division_bound && mpz_cmp_ui(rest.get_mpz_t(), f * f) >= 0; ++f) {
    // f**q has at least (bit length of f - 1) * q + 1 bits: once that passes
    // the rest, no larger f divides it either.
    const std::uint64_t low_bits = std::bit_width(f) - 1;
    std::uint64_t estimate = 0;
    if (__builtin_mul_overflow(low_bits, q, &estimate) || estimate >= bit_length(rest)) break;
    // Dividing by f**q while it divides: f's multiplicity v leaves v mod q
    // factors f in the rest and adds v div q to the outside.
    if (!mpz_divisible_ui_p(common.get_mpz_t(), f) || !mpz_divisible_ui_p(rest.get_mpz_t(), f)) continue;
    const std::uint64_t v = mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), mpz_class(f).get_mpz_t());
    rest *= power(mpz_class(f), v % q);
    outside *= power(mpz_class(f), v / q);
  }
  // A rest below 2**q is 1 or has no q-th root above 1.
  if (q < bit_length(rest)) {
    mpz_class t;
    if (mpz_root(t.get_mpz_t(), rest.get_mpz_t(), q) != 0) {
      outside *= t;
      rest = 1;
    }
  }
  return {outside, rest};
}

std::optional<Expr> rational_power(const mpq_class& a, const mpq_class& b) {
  const mpz_class& p = b.get_num();
  const mpz_class& q = b.get_den();
  if (q == 1) {
    const std::optional<std::int64_t> e = base::to_int64(p);
    if (!e) return std::nullopt;
    if (a == 0) return *e > 0 ? Expr::integer(0) : Expr::complex_infinity();
    std::optional<mpq_class> value = exact_integer_power(a, *e);
    if (!value) return std::nullopt;
    return Expr::rational(std::move(*value));
  }
  if (a == 0) return b > 0 ? Expr::integer(0) : Expr::complex_infinity();
  if (a < 0) return std::nullopt;
  if (bit_length(q) > 32) return std::nullopt;
  const std::uint64_t degree = q.get_ui();
  mpz_class k;
  mpz_fdiv_q(k.get_mpz_t(), p.get_mpz_t(), q.get_mpz_t());
  const std::optional<std::int64_t> whole = base::to_int64(k);
  if (!whole) return std::nullopt;
  const mpz_class r_big = p - k * q;
  const std::uint64_t r = r_big.get_ui();

  std::optional<mpq_class> coefficient = exact_integer_power(a, *whole);
  if (!coefficient) return std::nullopt;
  const auto [outside_num, inside_num] = perfect_power_split(a.get_num(), degree);
  const auto [outside_den, inside_den] = perfect_power_split(a.get_den(), degree);
  mpq_class taken_out(power(outside_num, r), power(outside_den, r));
  taken_out.canonicalize();
  *coefficient *= taken_out;

  std::vector<Expr> residual;
  const mpq_class root(mpz_class(r), q);
  if (inside_num != 1) residual.push_back(RawNode::power(Expr::rational(inside_num), Expr::rational(root)));
  if (inside_den != 1) residual.push_back(RawNode::power(Expr::rational(inside_den), Expr::rational(-root)));
  if (residual.empty()) return Expr::rational(std::move(*coefficient));
  if (residual.size() == 1) return scale_term(*coefficient, std::move(residual.front()));
  return scale_term(*coefficient, RawNode::product(std::move(residual)));
}

std::vector<Expr> power_each_factor(const std::vector<Expr>& factors, const Expr& n) {
  std::vector<Expr> out;
  out.reserve(factors.size());
  for (const Expr& f : factors) out.push_back(pow_expr(f, n));
  return out;
}

Expr pow_expr(Expr base, Expr exponent) {
  if (base.kind() == ExprKind::NaN || exponent.kind() == ExprKind::NaN) return Expr::nan();
  if (equals_integer(exponent, 0)) return Expr::integer(1);
  if (equals_integer(exponent, 1)) return base;
  if (equals_integer(base, 1)) return Expr::integer(1);
  if (base.kind() == ExprKind::E) return apply_function(FunctionId::Exp, std::move(exponent));
  if (base.kind() == ExprKind::ComplexInfinity) {
    if (!exponent.is_rational()) return Expr::nan();
    return exponent.as_rational() > 0 ? Expr::complex_infinity() : Expr::integer(0);
  }
  if (!exponent.is_rational()) return RawNode::power(std::move(base), std::move(exponent));
  const mpq_class& x = exponent.as_rational();
  const bool even_integer = is_integer(x) && mpz_even_p(x.get_num_mpz_t());
  if (base.kind() == ExprKind::Function && base.function() == FunctionId::Abs && even_integer)
    return pow_expr(base.argument(), std::move(exponent));
  if (base.kind() == ExprKind::Power && x == one_half && base.exponent().is_rational()) {
    const mpq_class& e = base.exponent().as_rational();
    if (is_integer(e) && e > 0 && mpz_even_p(e.get_num_mpz_t()) && !has_no_symbols(base.base()))
      return pow_expr(apply_function(FunctionId::Abs, base.base()), Expr::rational(e / 2));
  }
  if (base.is_rational()) {
    if (std::optional<Expr> value = rational_power(base.as_rational(), x)) return std::move(*value);
    if (base.as_rational() == 0) return x < 0 ? Expr::complex_infinity() : Expr::integer(0);
  }
  if (is_integer(x)) {
    if (base.kind() == ExprKind::Function && base.function() == FunctionId::Exp)
      return apply_function(FunctionId::Exp, mul_expr(base.argument(), exponent));
    if (base.kind() == ExprKind::Power) return pow_expr(base.base(), mul_expr(base.exponent(), exponent));
    if (base.kind() == ExprKind::Product) return build_product(power_each_factor(base.terms(), exponent));
  }
  return RawNode::power(std::move(base), std::move(exponent));
}

}  // namespace ov::sym
