// Checks substitution, expansion and differentiation against mpmath's values
// read from stdin (rows written by calculus.py check): the transformed tree,
// evaluated in doubles at the row's point, must lie within the row's
// tolerance of mpmath's value of the derivative (a finite difference), of
// the tree itself (expand), or of the tree at the replacement's value (subs).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/symbolic/expr_calculus.hpp"
#include "engine/symbolic/expr_eval.hpp"
#include "engine/symbolic/expr_print.hpp"
#include "engine/tests/expr_prefix.hpp"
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

  std::map<std::string, double, std::less<>> values;
  std::istringstream symbols(line.substr(second + 3, equals - second - 3));
  for (std::string item; symbols >> item;) {
    const std::size_t colon = item.find(':');
    values[item.substr(0, colon)] = std::bit_cast<double>(std::stoull(item.substr(colon + 1), nullptr, 16));
  }
  std::istringstream expected(line.substr(equals + 3));
  std::string value_text, tolerance_text;
  expected >> value_text >> tolerance_text;
  const double value = std::strtod(value_text.c_str(), nullptr);
  const double tolerance = std::strtod(tolerance_text.c_str(), nullptr);

  const auto ours = ov::sym::expr_eval_f64(result, [&](std::string_view name) -> std::optional<double> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  });
  if (!ours)
    return std::string(ours.error() == ov::sym::EvalFailure::NoValue ? "NoValue" : "NotReal") + " for " +
           ov::sym::expr_str(result);
  if (!(std::fabs(*ours - value) <= tolerance))
    return "value " + std::to_string(*ours) + " of " + ov::sym::expr_str(result);
  return {};
}

}  // namespace

int main() { return ov::oracle::check_sample(check_row); }
