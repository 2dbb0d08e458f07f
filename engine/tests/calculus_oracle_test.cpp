// Substitution, expansion and differentiation against SymPy's results
// (tests/oracles/golden/calculus, written by tests/oracles/calculus.py):
// SymPy's text, read back through the expression reader, must be the very
// canonical expression our transformation builds. Undefined results (zoo,
// nan), which the reader refuses, are compared as printed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/runtime/expr_reader.hpp"
#include "engine/symbolic/expr_calculus.hpp"
#include "engine/symbolic/expr_order.hpp"
#include "engine/symbolic/expr_print.hpp"
#include "engine/tests/expr_prefix.hpp"

namespace ov::sym {
namespace {

// SymPy writes Euler's number E; the reader's name for it is e.
std::string with_reader_names(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool word_before = i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
    const bool word_after =
        i + 1 < text.size() && (std::isalnum(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_');
    out += text[i] == 'E' && !word_before && !word_after ? 'e' : text[i];
  }
  return out;
}

// Our result for a row "op <prefix> [<arguments>]"; the prefix reader takes
// the row as one list: (op prefix arguments...).
Expr transform(const std::string& row) {
  const std::size_t space = row.find(' ');
  const std::string op = row.substr(0, space);
  const std::size_t last = row.rfind(' ');
  if (op == "expand") return expand_expr(testing::prefix(row.substr(space + 1)));
  if (op == "diff") return diff_expr(testing::prefix(row.substr(space + 1, last - space - 1)), row.substr(last + 1));
  // subs <prefix> <variable> <replacement>: the replacement is the last
  // balanced part, the variable the word before it.
  std::size_t depth = 0, start = row.size();
  for (std::size_t i = row.size(); i-- > space;) {
    if (row[i] == ')') ++depth;
    if (row[i] == '(') --depth;
    if (depth == 0 && (i == 0 || row[i - 1] == ' ')) {
      start = i;
      break;
    }
  }
  const std::size_t variable_start = row.rfind(' ', start - 2) + 1;
  const Expr e = testing::prefix(row.substr(space + 1, variable_start - space - 2));
  return substitute(e, {{row.substr(variable_start, start - 1 - variable_start), testing::prefix(row.substr(start))}});
}

TEST(CalculusOracle, SympyTable) {
  std::ifstream in(std::string(OV_SOURCE_DIR) + "/tests/oracles/golden/calculus/sympy.txt");
  ASSERT_TRUE(in) << "golden table missing";
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const std::size_t equals = line.find(" = ");
    std::string row = line.substr(0, equals);
    const std::string sympy = line.substr(equals + 3);
    const bool departure = !row.starts_with("diff ") && !row.starts_with("expand ") && !row.starts_with("subs ");
    if (departure) row = row.substr(row.find(' ') + 1);
    const Expr ours = transform(row);
    ++rows;
    if (departure) {
      EXPECT_NE(expr_str(ours), sympy) << "a departure now agrees with SymPy: " << line;
      continue;
    }
    if (sympy == "zoo" || sympy == "nan") {
      EXPECT_EQ(expr_str(ours), sympy) << line;
      continue;
    }
    const auto theirs = read_expression(with_reader_names(sympy));
    ASSERT_TRUE(theirs) << line << ": " << theirs.error();
    EXPECT_TRUE(expr_equal(ours, *theirs)) << line << "\n  ours: " << expr_str(ours);
  }
  EXPECT_GT(rows, 50);
}

}  // namespace
}  // namespace ov::sym
