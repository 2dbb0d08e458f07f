// Integer powers in a formula on doubles: pow(x, n) with a constant int
// exponent gives what x ** n gives on the Vals (value, error and count)
// across bases that underflow, overflow, are zero, signed zero, NaN or
// infinite, or whose square by the library's pow is not their product, and
// across work budgets.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/runtime/val.hpp"
#include "engine/runtime/work.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

std::string shown(const Val& v) { return testing::outcome(v.result()); }

// (y * x ** N) - y ** N, on doubles when both are Floats.
template <int N>
constexpr auto powers = [](auto x, auto y) { return (y * pow(x, N)) - pow(y, N); };

template <int N>
void expect_powers_agree() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const Val bases[] = {Val(2.5),    Val(-3.0), Val(0.0),  Val(-0.0), Val(1e200), Val(-1e200), Val(1e-200),
                       Val(std::numeric_limits<double>::quiet_NaN()), Val(inf), Val(-inf),
                       Val(1.7079579852470808),  // the library's x ** 2 is not x * x here
                       Val(3)};                  // an Int: the Val formula
  const Val others[] = {Val(1.5), Val(-2.0), Val(0.0)};
  const auto run = [](const Val& x, const Val& y, std::uint64_t budget, bool on_vals) {
    const std::uint64_t start = work_counter();
    Val result = 0.0;
    {
      WorkBudget limit(budget);
      result = on_vals ? powers<N>(x, y) : formula(powers<N>, x, y);
    }
    return shown(result) + " counted " + std::to_string(work_counter() - start) + " exceeded " +
           std::to_string(take_work_exceeded());
  };
  for (const Val& x : bases) {
    for (const Val& y : others) {
      for (const std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{100}}) {
        EXPECT_EQ(run(x, y, budget, false), run(x, y, budget, true))
            << "x " << shown(x) << ", y " << shown(y) << ", n " << N << ", budget " << budget;
      }
    }
  }
}

TEST(SectionsForms, IntegerPowersOnDoublesAgreeWithTheValFormula) {
  expect_powers_agree<0>();
  expect_powers_agree<1>();
  expect_powers_agree<2>();
  expect_powers_agree<3>();
  expect_powers_agree<-1>();  // a zero base divides by zero
  expect_powers_agree<-2>();
}

}  // namespace
}  // namespace ov::rt
