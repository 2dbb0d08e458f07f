// Tables of runtime results: each row names an operation, holds its result
// and the expected repr and kind, or the expected error.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <variant>

#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/value.hpp"

namespace ov::rt::testing {

struct Outcome {
  const char* what;
  ScriptResult result;
  std::variant<std::pair<const char*, Kind>, ScriptError> expected;
};

inline std::pair<const char*, Kind> is(const char* repr, Kind kind) { return {repr, kind}; }

inline void check(const Outcome& c) {
  if (const auto* error = std::get_if<ScriptError>(&c.expected)) {
    ASSERT_FALSE(c.result) << c.what << " gave " << value_repr(*c.result);
    EXPECT_EQ(c.result.error(), *error) << c.what;
    return;
  }
  const auto& [repr, kind] = std::get<std::pair<const char*, Kind>>(c.expected);
  ASSERT_TRUE(c.result) << c.what << " failed with " << c.result.error().debug_text();
  EXPECT_EQ(value_repr(*c.result), repr) << c.what;
  EXPECT_EQ(c.result->kind(), kind) << c.what;
}

}  // namespace ov::rt::testing
