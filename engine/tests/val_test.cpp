#include "engine/runtime/val.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/work.hpp"

namespace ov::rt {
namespace {

// The shear stress of a solid shaft, written the way procedure bodies are.
Fallible<ScriptValue> shaft_stress(const Val& T, const Val& d) {
  const Val pi = std::numbers::pi;
  if (OV_TRY(truthy(d <= 0))) return fail(value_error("d must be a positive number"));
  const Val tau = Val(16) * T / (pi * pow(d, 3));
  return std::move(tau).result();
}

TEST(Val, ABodyCountsOnlyItsCountedOperations) {
  const std::uint64_t start = work_counter();
  auto tau = shaft_stress(1200.0, 0.05);
  ASSERT_TRUE(tau);
  EXPECT_EQ(value_repr(*tau), "48892398.51783024");
  // <= once, then * / * (the power counts nothing).
  EXPECT_EQ(work_counter() - start, 4u);

  auto refused = shaft_stress(1200.0, -1.0);
  EXPECT_EQ(refused.error(), value_error("d must be a positive number"));
}

TEST(Val, TheLeftErrorWins) {
  const Val left = ScriptError::zero_division();
  const Val right = ScriptError::overflow();
  EXPECT_EQ((left + right).error(), ScriptError::zero_division());
  EXPECT_EQ((right * left).error(), ScriptError::overflow());
  EXPECT_EQ((left > right).error(), ScriptError::zero_division());
  EXPECT_EQ((Val(1) / Val(0) + right).error(), ScriptError::zero_division());
  EXPECT_EQ((-left).error(), ScriptError::zero_division());

  // An operand error stops the operation before it counts.
  const std::uint64_t start = work_counter();
  (void)(left + Val(1));
  EXPECT_EQ(work_counter(), start);
}

TEST(Val, ComparisonsFollowPython) {
  EXPECT_EQ(truthy(Val(3) > Val(2.5)), true);
  EXPECT_EQ(truthy(Val(2) >= Val(2.0)), true);
  EXPECT_EQ(truthy(Val(1) == Val(1.0)), true);
  EXPECT_EQ(truthy(Val(1) != Val(1.0)), false);
  EXPECT_EQ(truthy(Val(0.0)), false);
  EXPECT_EQ(value_repr((floordiv(Val(7), Val(-2))).value()), "-4");
  EXPECT_EQ(value_repr((Val(7) % Val(-2)).value()), "-1");
}

}  // namespace
}  // namespace ov::rt
