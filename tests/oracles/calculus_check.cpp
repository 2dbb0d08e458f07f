// Checks substitution, expansion and differentiation against mpmath's values
// read from stdin (rows written by calculus.py check): the transformed tree,
// evaluated in doubles at the row's point, must lie within the row's
// tolerance of mpmath's value of the derivative (a finite difference), of
// the tree itself (expand), or of the tree at the replacement's value (subs).
#include <stdexcept>
#include <string>

#include "engine/symbolic/expr_calculus.hpp"
#include "engine/symbolic/expr_print.hpp"
#include "engine/tests/expr_prefix.hpp"
#include "tests/oracles/expr_value_check.hpp"
#include "tests/oracles/oracle_check.hpp"

namespace {

using ov::sym::Expr;

std::string check_row(const std::string& line) {
  // <op> <prefix> ; <argument> ; x:<hex> y:<hex> z:<hex> = <value> <tolerance>
  const std::size_t space = line.find(' ');
  const std::size_t first = line.find(" ; ");
  const std::size_t second = line.find(" ; ", first + 3);
  const std::size_t equals = line.find(" = ", second);
  if (space == std::string::npos || first == std::string::npos || second == std::string::npos ||
      equals == std::string::npos)
    return "malformed row";
  const std::string op = line.substr(0, space);
  const std::string argument = line.substr(first + 3, second - first - 3);
  Expr result;
  try {
    const Expr tree = ov::sym::testing::prefix(line.substr(space + 1, first - space - 1));
    if (op == "diff") {
      result = ov::sym::diff_expr(tree, argument);
    } else if (op == "expand") {
      result = ov::sym::expand_expr(tree);
    } else if (op == "subs") {
      const std::string variable = argument.substr(0, argument.find(' '));
      result = ov::sym::substitute(tree, {{variable, ov::sym::testing::prefix(argument.substr(variable.size() + 1))}});
    } else {
      return "unknown transformation " + op;
    }
  } catch (const std::invalid_argument& e) {
    return std::string("malformed expression: ") + e.what();
  }

  return ov::oracle::check_expr_value(result, line.substr(second + 3, equals - second - 3), line.substr(equals + 3));
}

}  // namespace

int main() { return ov::oracle::check_sample(check_row); }
