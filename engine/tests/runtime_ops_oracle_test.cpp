// The operators and built-ins against CPython's answers on chosen operands:
// the golden tables of tests/oracles/golden/runtime_ops/, one per operation,
// written by tests/oracles/runtime_ops.py (the deliberate departures from
// CPython are left out there, by name).
#include <gtest/gtest.h>

#include <string>

#include "tests/oracles/runtime_ops_record.hpp"
#include "tests/support/golden.hpp"

namespace ov::rt {
namespace {

class RuntimeOpsOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(RuntimeOpsOracle, AgreesWithCPython) {
  std::size_t rows = 0;
  std::size_t mismatches = 0;
  for (const std::string& line : ov::test::golden_rows(std::string("runtime_ops/") + GetParam() + ".txt")) {
    if (!oracle::is_row_line(line)) continue;
    const auto row = oracle::read_row(line);
    ASSERT_TRUE(row) << "malformed row: " << line;
    ++rows;
    const std::string problem = oracle::check_row(*row);
    if (problem.empty()) continue;
    // The first few disagreements in full; the count tells the rest.
    if (++mismatches <= 25) ADD_FAILURE() << line << "\n    " << problem;
  }
  EXPECT_GT(rows, 0u);
  EXPECT_EQ(mismatches, 0u) << "of " << rows << " rows";
}

INSTANTIATE_TEST_SUITE_P(Tables, RuntimeOpsOracle,
                         ::testing::Values("add", "sub", "mul", "div", "floordiv", "mod", "neg", "pow", "lt", "le",
                                           "eq", "min", "max", "abs", "int", "float", "sum"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace ov::rt
