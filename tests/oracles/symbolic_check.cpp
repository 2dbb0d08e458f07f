// Compares the symbolic core with mpmath's values read from stdin (rows
// written by symbolic.py eval): each tree must build the same canonical
// expression with the arguments of its sums and products in any order, and
// its double value must lie within the row's tolerance of mpmath's.
#include <stdexcept>
#include <string>

#include "engine/symbolic/expr_order.hpp"
#include "engine/symbolic/expr_print.hpp"
#include "engine/tests/expr_prefix.hpp"
#include "tests/oracles/expr_value_check.hpp"
#include "tests/oracles/oracle_check.hpp"

namespace {

using ov::sym::Expr;

std::string check_row(const std::string& line) {
  // <prefix> ; <permuted prefix> ; x:<hex> y:<hex> z:<hex> = <value> <tolerance>
  const std::size_t first = line.find(" ; ");
  const std::size_t second = line.find(" ; ", first + 3);
  const std::size_t equals = line.find(" = ", second);
  if (first == std::string::npos || second == std::string::npos || equals == std::string::npos)
    return "malformed row";
  Expr tree, permuted;
  try {
    tree = ov::sym::testing::prefix(line.substr(0, first));
    permuted = ov::sym::testing::prefix(line.substr(first + 3, second - first - 3));
  } catch (const std::invalid_argument& e) {
    return std::string("malformed expression: ") + e.what();
  }
  if (ov::sym::expr_key_cmp(tree, permuted) != 0)
    return "the order of arguments changes the canonical form: " + ov::sym::expr_str(tree) + " against " +
           ov::sym::expr_str(permuted);

  return ov::oracle::check_expr_value(tree, line.substr(second + 3, equals - second - 3), line.substr(equals + 3));
}

}  // namespace

int main() { return ov::oracle::check_sample(check_row); }
