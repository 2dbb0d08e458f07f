// The symbolic core against the SymPy and mpmath tables of
// tests/oracles/symbolic.py: printed texts where our rules agree with SymPy,
// our own texts where they depart (by name), and double evaluation against
// mpmath.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/symbolic/expr_eval.hpp"
#include "engine/symbolic/expr_print.hpp"
#include "engine/tests/expr_prefix.hpp"

namespace ov::sym {
namespace {

using testing::prefix;

struct Row {
  std::string head;  // the departure's name, or empty
  std::string input;
  std::string expected;
};

// Rows "[<name> ]<prefix> = <text>[ | <SymPy's text>]".
std::vector<Row> read_table(const std::string& name, bool named) {
  std::ifstream in(std::string(OV_SOURCE_DIR) + "/tests/oracles/golden/symbolic/" + name);
  EXPECT_TRUE(in) << name;
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    Row row;
    if (named) {
      row.head = line.substr(0, line.find(' '));
      line = line.substr(row.head.size() + 1);
    }
    const std::size_t equals = line.find(" = ");
    row.input = line.substr(0, equals);
    row.expected = line.substr(equals + 3, line.find(" | ") == std::string::npos ? std::string::npos
                                                                                 : line.find(" | ") - equals - 3);
    rows.push_back(std::move(row));
  }
  return rows;
}

TEST(SymbolicOracle, PrinterAgreesWithSymPy) {
  const std::vector<Row> rows = read_table("sympy.txt", false);
  EXPECT_GT(rows.size(), 600u);
  for (const Row& row : rows) EXPECT_EQ(expr_str(prefix(row.input)), row.expected) << row.input;
}

TEST(SymbolicOracle, DeparturesGiveOurOwnTexts) {
  for (const Row& row : read_table("departures.txt", true))
    EXPECT_EQ(expr_str(prefix(row.input)), row.expected) << row.head << ": " << row.input;
}

TEST(SymbolicOracle, EvaluationAgreesWithMpmath) {
  for (const Row& row : read_table("eval.txt", false)) {
    const double exact = std::strtod(row.expected.c_str(), nullptr);
    const auto ours = expr_eval_f64(prefix(row.input));
    ASSERT_TRUE(ours) << row.input;
    EXPECT_LE(std::fabs(*ours - exact), 1e-14 * std::fabs(exact)) << row.input << " gives " << *ours;
  }
}

}  // namespace
}  // namespace ov::sym
