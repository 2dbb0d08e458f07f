// Costs of the symbolic core's canonical constructors and printer: building
// and printing a sum of 50 terms and a product of 20 powers. The parts are
// made once, in an order the constructors must sort.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_power.hpp"
#include "engine/symbolic/expr_print.hpp"

namespace {

using ov::sym::Expr;

// (i + 1)/(i + 2) * x_i**2 for i = 49 down to 0, so the terms arrive in
// reverse key order.
std::vector<Expr> sum_terms() {
  std::vector<Expr> terms;
  for (int i = 49; i >= 0; --i)
    terms.push_back(ov::sym::build_product({Expr::rational(mpq_class(i + 1, i + 2)),
                                            ov::sym::pow_expr(Expr::symbol("x" + std::to_string(i)), Expr::integer(2))}));
  return terms;
}

// y_i**(i + 2) for i = 19 down to 0, with a coefficient 3/7 in the middle.
std::vector<Expr> product_factors() {
  std::vector<Expr> factors;
  for (int i = 19; i >= 0; --i) {
    factors.push_back(ov::sym::pow_expr(Expr::symbol("y" + std::to_string(i)), Expr::integer(i + 2)));
    if (i == 10) factors.push_back(Expr::rational(mpq_class(3, 7)));
  }
  return factors;
}

void BM_BuildSum50(benchmark::State& state) {
  const std::vector<Expr> terms = sum_terms();
  for (auto _ : state) benchmark::DoNotOptimize(ov::sym::build_sum(terms));
}
BENCHMARK(BM_BuildSum50);

void BM_PrintSum50(benchmark::State& state) {
  const Expr sum = ov::sym::build_sum(sum_terms());
  for (auto _ : state) benchmark::DoNotOptimize(ov::sym::expr_str(sum));
}
BENCHMARK(BM_PrintSum50);

void BM_BuildProduct20(benchmark::State& state) {
  const std::vector<Expr> factors = product_factors();
  for (auto _ : state) benchmark::DoNotOptimize(ov::sym::build_product(factors));
}
BENCHMARK(BM_BuildProduct20);

void BM_PrintProduct20(benchmark::State& state) {
  const Expr product = ov::sym::build_product(product_factors());
  for (auto _ : state) benchmark::DoNotOptimize(ov::sym::expr_str(product));
}
BENCHMARK(BM_PrintProduct20);

}  // namespace
