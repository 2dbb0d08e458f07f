/*
 * Small readers of tree nodes and JSON numbers that never throw on input of the wrong shape; each
 * then returns an empty view, 0 or false.
 */
#include "desktop/math/nodes.hpp"

#include <charconv>

namespace ov::desktop {

std::string_view node_tag(const json::Value& node) {
  if (!node.is_array() || node.as_array().empty() || !node.as_array().front().is_string()) return {};
  return node.as_array().front().as_string();
}

std::string_view node_text(const json::Value& node) {
  if (!node.is_array() || node.as_array().size() < 2 || !node.as_array()[1].is_string()) return {};
  return node.as_array()[1].as_string();
}

double number_of(const json::Value& number) {
  if (!number.is_number()) return 0.0;
  const std::string& text = number.number_text();
  double value = 0.0;
  // When parsing fails, from_chars leaves value untouched, so it stays 0.0.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool is_integer_zero(const json::Value& value) {
  if (!value.is_number()) return false;
  std::string_view digits = value.number_text();
  if (digits.starts_with('-')) digits.remove_prefix(1);
  // "-0" and "00" pass, "0.0" fails on its point, and a lone "-" leaves nothing and fails.
  return !digits.empty() && digits.find_first_not_of('0') == std::string_view::npos;
}

}  // namespace ov::desktop
