// How the procedure tests read a body's result: the outputs as compact JSON
// (floats in their shortest form, so 0.0 and 0 differ, keys in the body's
// order), or the error in its diagnostics form: Value("message"), Overflow.
// Tables of cases run through check_cases.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/json/json.hpp"
#include "engine/runtime/procedure_io.hpp"
#include "engine/runtime/val.hpp"
#include "tests/support/script_text.hpp"

namespace me::test {

inline std::string outcome(const ov::rt::ScriptResult& result) {
  if (!result) return result.error().debug_text();
  return ov::json::write(ov::rt::value_to_json(*result));
}
inline std::string outcome(const ov::rt::Val& v) { return outcome(v.result()); }

// The outcome of a body that refuses its inputs with this message.
inline std::string refusal(std::string_view message) { return ov::rt::value_error(message).debug_text(); }

// An input as Python writes it (nan stays nan), or its error.
inline std::string written(const ov::rt::Val& v) { return ov::test::repr_or_error(v.result()); }

// One row of a procedure's table: what it shows, the body's inputs in the
// body's order, and the expected outcome as outcome() writes it.
template <std::size_t N>
struct ProcedureCase {
  const char* name;
  std::array<ov::rt::Val, N> inputs;
  std::string expected;
};

// Calls the body with each row's inputs and compares the outcome with the
// row's; a failure names the row and shows its inputs. A body reads its
// inputs and never changes them (lists included).
template <class Body, std::size_t N, std::size_t Rows>
void check_cases(Body body, const ProcedureCase<N> (&cases)[Rows]) {
  for (const ProcedureCase<N>& c : cases) {
    std::array<std::string, N> before;
    std::string inputs;
    for (std::size_t i = 0; i < N; ++i) {
      before[i] = written(c.inputs[i]);
      inputs += (i ? ", " : "") + before[i];
    }
    const ov::rt::ScriptResult got = std::apply([&](const auto&... input) { return body(input...); }, c.inputs);
    EXPECT_EQ(outcome(got), c.expected) << c.name << " (" << inputs << ")";
    for (std::size_t i = 0; i < N; ++i) {
      EXPECT_EQ(written(c.inputs[i]), before[i]) << c.name << ": input " << i + 1 << " changed";
    }
  }
}

}  // namespace me::test
