// The forms of val.hpp added for the stress and vibration bodies, run against
// the runtime calls they stand for.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/val.hpp"
#include "engine/runtime/work.hpp"
#include "engine/tests/runtime_values.hpp"
#include "tests/support/script_text.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// The value or error, and the work counted.
std::string counted(const std::function<Val()>& run) {
  const std::uint64_t start = work_counter();
  const Val v = run();
  return test::repr_or_error(v.result()) + " counted " + std::to_string(work_counter() - start);
}

// hypot_of(x, y) is hypot(x, y) and atan2_of(y, x) is atan2(y, x) for every
// pair of these values, bit for bit (repr round-trips), error for error,
// without counted work, under a budget of none as well.
TEST(HypotAndAtan2Of, AgreeWithTheRuntimeFunctions) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<Val> values;
  for (const double x : {0.0, -0.0, 1.0, -3.0, 4.0, 1e-310, 5e-324, 1e308, -1.7976931348623157e308, 0.1, inf, -inf,
                         nan, 6.123233995736766e-17}) {
    values.emplace_back(F(x));
  }
  values.emplace_back(I(3));
  values.emplace_back(B(true));
  values.emplace_back(S("x"));
  values.emplace_back(None());
  values.emplace_back(ScriptError::zero_division());
  for (const Val& a : values) {
    for (const Val& b : values) {
      const std::string pair = test::repr_or_error(a.result()) + ", " + test::repr_or_error(b.result());
      for (const bool budgeted : {false, true}) {
        std::optional<WorkBudget> none_left;
        if (budgeted) none_left.emplace(0);
        EXPECT_EQ(counted([&] { return hypot_of(a, b); }), counted([&] { return hypot(a, b); })) << pair;
        EXPECT_EQ(counted([&] { return atan2_of(a, b); }), counted([&] { return atan2(a, b); })) << pair;
      }
      EXPECT_FALSE(take_work_exceeded()) << pair;
    }
  }
}

}  // namespace
}  // namespace ov::rt
