// The loop forms of the eigenvalue solvers against the Python steps they
// stand for, written out through the Val operations: the same value, error,
// count and exceeded flag, whatever the terms and the work budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/runtime/val.hpp"
#include "engine/runtime/work.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

std::string shown(const Val& v) { return outcome(v.result()); }

// The result, the work counted and the exceeded flag of one run under a budget.
template <class Run>
std::string under_budget(std::uint64_t budget, Run run) {
  const std::uint64_t start = work_counter();
  Val result = 0.0;
  {
    WorkBudget limit(budget);
    result = run();
  }
  return shown(result) + " counted " + std::to_string(work_counter() - start) + " exceeded " +
         std::to_string(take_work_exceeded());
}

// sum([x ** 2 for x in xs]) as written.
Val squares_summed(const std::vector<Val>& xs) {
  ListBuilder squares;
  for (const Val& x : xs) OV_TRY_VOID(squares.append(pow(x, Val(2))));
  return sum(std::move(squares).list());
}

TEST(EigenForms, SumOfSquaresIsTheSumOfTheListOfSquares) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  std::vector<std::vector<Val>> cases = {
      {},
      {Val(3.0)},
      {Val(60e6), Val(30e6), Val(15e6), Val(-2.5e-9), Val(-0.0)},
      // Squares far apart in size: the compensated sum keeps the small ones.
      {Val(1e8), Val(1.0), Val(1.0), Val(-1e8)},
      {Val(1e154), Val(1e154), Val(1e-160)},
      {Val(tiny), Val(1.5e-162), Val(-tiny)},
      {Val(inf), Val(2.0)},
      {Val(2.0), Val(-inf), Val(nan)},
      {Val(nan), Val(1.0)},
      // A square that leaves the doubles is an OverflowError, but not after
      // an earlier error.
      {Val(1.0), Val(1e200), Val(2.0)},
      {Val(1.0), Val(ScriptError::index()), Val(1e200)},
      {Val(1e200), Val(ScriptError::index())},
      // Other numbers go through ** and sum(): an Int total counts its additions.
      {Val(3), Val(4)},
      {Val(3), Val(0.5), Val(4)},
      {Val(2.0), Val(B(true))},
      {Val(2.0), Val(S("x"))},
      {Val(Frac(1, 3)), Val(1.0)},
  };
  // Floats of every size and sign.
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-170, 150);
  for (int n = 0; n < 200; ++n) {
    std::vector<Val>& xs = cases.emplace_back();
    for (int k = 0; k < 1 + n % 12; ++k) xs.emplace_back(std::ldexp(mantissa(random), exponent(random)));
  }
  for (const std::vector<Val>& xs : cases) {
    const auto fast = [&] {
      return sum_of_squares([&](auto&& term) {
        for (const Val& x : xs) term(x);
      });
    };
    std::string terms;
    for (const Val& x : xs) terms += shown(x) + ", ";
    for (std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{100}}) {
      EXPECT_EQ(under_budget(budget, fast), under_budget(budget, [&] { return squares_summed(xs); }))
          << "[" << terms << "] budget " << budget;
    }
  }
}

// The terms are handed over in order, and again when they leave the Floats.
TEST(EigenForms, SumOfSquaresReadsTheTermsInOrder) {
  const ScriptValue M = L({L({F(1.0), F(2.0)}), L({F(3.0)})});
  std::string read;
  const Val total = sum_of_squares([&](auto&& term) {
    for (std::int64_t i = 0; i < 2; ++i) {
      for (std::int64_t j = 0; j < 2; ++j) {
        read += std::to_string(i) + std::to_string(j) + " ";
        term(item(M, Val(i), Val(j)));
      }
    }
  });
  EXPECT_EQ(shown(total), "error Index");
  EXPECT_EQ(read, "00 01 10 11 00 01 10 11 ");
}

// math.sqrt, abs and math.copysign(1.0, x) in formula() on doubles against
// the same formula on Vals.
TEST(EigenForms, SquareRootSignAndMagnitudeInAFormula) {
  // The rotation of a Jacobi step and a root of a difference.
  const auto rotation = [](auto theta, auto y) { return sign_of(theta) / (abs(theta) + sqrt_of((theta * theta) + y)); };
  const auto root = [](auto theta, auto y) { return sqrt_of(theta - y) * 2; };
  const double inf = std::numeric_limits<double>::infinity();
  const Val arguments[][2] = {
      {Val(0.75), Val(1)},
      {Val(-3.5e8), Val(1)},
      {Val(-0.0), Val(1)},
      {Val(0.0), Val(0.0)},  // a zero divisor
      {Val(inf), Val(1)},
      {Val(-inf), Val(1)},
      {Val(std::nan("")), Val(1)},
      {Val(1.0), Val(2.0)},  // the root of a negative number
      {Val(2.0), Val(2.0)},
      {Val(3), Val(1)},  // an Int
      {Val(S("x")), Val(1)},
      {Val(ScriptError::overflow()), Val(1)},
  };
  for (const auto& args : arguments) {
    // Both formulas with both arguments as Floats, then as given.
    for (const bool as_floats : {true, false}) {
      Val x = args[0];
      Val y = args[1];
      if (as_floats && y.ok() && y.value().is_int()) y = Val(static_cast<double>(y.value().as_int()));
      for (std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{4},
                                   std::uint64_t{100}}) {
        const std::string what = shown(x) + " " + shown(y) + ", budget " + std::to_string(budget);
        EXPECT_EQ(under_budget(budget, [&] { return formula(rotation, x, y); }),
                  under_budget(budget, [&] { return rotation(x, y); }))
            << what;
        EXPECT_EQ(under_budget(budget, [&] { return formula(root, x, y); }),
                  under_budget(budget, [&] { return root(x, y); }))
            << what;
      }
    }
  }
}

// x[i], y[j] = c * x[i] - s * y[j], s * x[i] + c * y[j] against the
// assignment written step by step: the same items, error and count, whatever
// the pair, the lists and the budget.
TEST(EigenForms, RotateStepsAsWritten) {
  struct Case {
    const char* name;
    std::function<ScriptValue()> x;
    Val i;
    std::function<ScriptValue(const ScriptValue&)> y;  // given x
    Val j;
    Val c;
    Val s;
  };
  const auto row = [] { return L({F(1.5), F(-2.0), F(0.25)}); };
  const auto other = [](const ScriptValue&) { return L({F(3.0), F(1e300), F(-0.0)}); };
  const auto same = [](const ScriptValue& x) { return x; };
  const Val c = 0.8;
  const Val s = -0.6;
  const Case cases[] = {
      {"two rows", row, Val(0), other, Val(2), c, s},
      {"one row", row, Val(0), same, Val(2), c, s},
      {"one item", row, Val(1), same, Val(1), c, s},
      {"an overflow", row, Val(1), other, Val(1), Val(1e10), Val(1e10)},
      {"negative indices", row, Val(-1), other, Val(-3), c, s},
      {"past the end", row, Val(3), other, Val(0), c, s},
      {"past the end of y", row, Val(0), other, Val(5), c, s},
      {"an int item", [] { return L({I(2), F(1.0)}); }, Val(0), other, Val(0), c, s},
      {"an int cosine", row, Val(0), other, Val(1), Val(1), s},
      {"a text item", row, Val(0), [](const ScriptValue&) { return L({S("x")}); }, Val(0), c, s},
      {"a tuple", row, Val(0), [](const ScriptValue&) { return T({F(1.0)}); }, Val(0), c, s},
      {"a float index", row, Val(0.0), other, Val(0), c, s},
      {"a failed sine", row, Val(0), other, Val(0), c, Val(ScriptError::overflow())},
      {"a failed row", row, Val(0), [](const ScriptValue&) { return None(); }, Val(0), c, s},
  };
  const auto run = [](const Case& c, std::uint64_t budget, bool written_out) {
    const ScriptValue x = c.x();
    const ScriptValue y = c.y(x);
    const std::uint64_t start = work_counter();
    Fallible<void> done;
    {
      WorkBudget limit(budget);
      if (written_out) {
        done = [&]() -> Fallible<void> {
          const Val xi = item(x, c.i);
          const Val yj = item(y, c.j);
          OV_TRY_VOID(set_item(x, c.i, (c.c * xi) - (c.s * yj)));
          return set_item(y, c.j, (c.s * xi) + (c.c * yj));
        }();
      } else {
        done = rotate(x, c.i, y, c.j, c.c, c.s);
      }
    }
    return (done ? std::string("done") : done.error().debug_text()) + " " + value_repr(x) + " " + value_repr(y) +
           " counted " + std::to_string(work_counter() - start) + " exceeded " + std::to_string(take_work_exceeded());
  };
  for (const Case& c : cases) {
    for (std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{3}, std::uint64_t{5}, std::uint64_t{6},
                                 std::uint64_t{100}}) {
      EXPECT_EQ(run(c, budget, false), run(c, budget, true)) << c.name << ", budget " << budget;
    }
  }
}

// x, y = c * x - s * y, s * x + c * y for two held values, against the Val
// steps: the same pair, error, count and flag.
TEST(EigenForms, RotateHeldValuesStepsAsWritten) {
  const double inf = std::numeric_limits<double>::infinity();
  const Val quadruples[][4] = {
      {Val(1.5), Val(-2.0), Val(0.8), Val(-0.6)},
      {Val(1e300), Val(-1e300), Val(1e10), Val(1e10)},
      {Val(inf), Val(0.0), Val(0.0), Val(1.0)},
      {Val(-0.0), Val(std::nan("")), Val(0.8), Val(0.6)},
      {Val(2), Val(1.0), Val(0.8), Val(0.6)},  // an Int
      {Val(1.0), Val(1.0), Val(1), Val(0.6)},
      {Val(1.0), Val(S("x")), Val(0.8), Val(0.6)},
      {Val(ScriptError::index()), Val(1.0), Val(0.8), Val(0.6)},
      {Val(1.0), Val(2.0), Val(0.8), Val(ScriptError::overflow())},
  };
  for (const auto& q : quadruples) {
    for (std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{2}, std::uint64_t{5}, std::uint64_t{6},
                                 std::uint64_t{100}}) {
      const auto run = [&](bool written_out) {
        Val x = q[0];
        Val y = q[1];
        const Val pair = [&] {
          if (written_out) {
            Val new_x = (q[2] * x) - (q[3] * y);
            Val new_y = (q[3] * x) + (q[2] * y);
            x = std::move(new_x);
            y = std::move(new_y);
          } else {
            rotate(x, y, q[2], q[3]);
          }
          return tuple_of({x, y});
        }();
        return shown(pair);
      };
      EXPECT_EQ(under_budget(budget, [&] { return Val(new_str(run(false))); }),
                under_budget(budget, [&] { return Val(new_str(run(true))); }))
          << shown(q[0]) << " " << shown(q[1]) << " " << shown(q[2]) << " " << shown(q[3]) << ", budget " << budget;
    }
  }
}

}  // namespace
}  // namespace ov::rt
