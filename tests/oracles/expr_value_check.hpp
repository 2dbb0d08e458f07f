// The numeric half of the symbolic oracle rows: an expression evaluated in
// doubles at the row's symbol values ("x:3ff0000000000000 y:..." with each
// value's bits in hex) against mpmath's value and tolerance ("1.5 1e-12").
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/symbolic/expr_eval.hpp"
#include "engine/symbolic/expr_print.hpp"

namespace ov::oracle {

// Nothing when the value agrees, else what went wrong.
inline std::string check_expr_value(const sym::Expr& e, const std::string& symbols, const std::string& expected) {
  std::map<std::string, double, std::less<>> values;
  std::istringstream symbol_items(symbols);
  for (std::string item; symbol_items >> item;) {
    const std::size_t colon = item.find(':');
    values[item.substr(0, colon)] = std::bit_cast<double>(std::stoull(item.substr(colon + 1), nullptr, 16));
  }
  std::istringstream expected_items(expected);
  std::string value_text, tolerance_text;
  expected_items >> value_text >> tolerance_text;
  const double value = std::strtod(value_text.c_str(), nullptr);
  const double tolerance = std::strtod(tolerance_text.c_str(), nullptr);

  const auto ours = sym::expr_eval_f64(e, [&](std::string_view name) -> std::optional<double> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  });
  if (!ours) {
    return std::string(ours.error() == sym::EvalFailure::NoValue ? "NoValue" : "NotReal") + " for " + sym::expr_str(e);
  }
  if (!(std::fabs(*ours - value) <= tolerance)) return "value " + std::to_string(*ours) + " of " + sym::expr_str(e);
  return {};
}

}  // namespace ov::oracle
