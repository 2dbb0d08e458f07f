// The forms of val.hpp added for the choice inputs of procedure bodies, run
// against the step-by-step forms they replace.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/runtime/containers.hpp"
#include "engine/runtime/val.hpp"
#include "engine/runtime/work.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

std::string outcome(const Fallible<bool>& b) {
  if (!b) return b.error().debug_text();
  return *b ? "True" : "False";
}

// equals_text(v, "text") is truthy(v == "text") for every kind of v: the
// same truth, the same error, no work counted by either.
TEST(EqualsText, IsEqualityWithANewStr) {
  const struct {
    Val v;
    std::string_view text;
    std::string expected;
  } cases[] = {
      {S("open"), "open", "True"},
      {S("open"), "crossed", "False"},
      {S("Open"), "open", "False"},
      {S("open "), "open", "False"},
      {S(""), "", "True"},
      {S("é"), "é", "True"},
      {None(), "None", "False"},
      {B(true), "True", "False"},
      {I(0), "0", "False"},
      {F(1.5), "1.5", "False"},
      {C(1, 2), "1+2j", "False"},
      {L({S("open")}), "open", "False"},
      {T({}), "", "False"},
      {Val(ScriptError::overflow()), "open", ScriptError::overflow().debug_text()},
  };
  for (const auto& c : cases) {
    const std::uint64_t start = work_counter();
    const Fallible<bool> fast = equals_text(c.v, c.text);
    const Fallible<bool> step = truthy(c.v == Val(new_str(c.text)));
    EXPECT_EQ(work_counter(), start);
    EXPECT_EQ(outcome(fast), c.expected) << c.text;
    EXPECT_EQ(outcome(fast), outcome(step)) << c.text;
  }
}

}  // namespace
}  // namespace ov::rt
