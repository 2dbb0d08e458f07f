/*
 * Checks a maths tree recursively before layout. Each node is checked by its tag and its argument
 * count. Child nodes go back through check_math_tree depth first, in argument order, and the first
 * fault found comes back as a message. A well-formed tree yields nothing.
 */
#include "desktop/math/math_tree.hpp"

#include <string_view>

namespace ov::desktop {
namespace {

using json::Value;

// A null large-operator limit is allowed; anything else must be a full node.
std::optional<std::string> check_nullable(const Value& value) {
  if (value.is_null()) return std::nullopt;
  return check_math_tree(value);
}

}  // namespace

std::optional<std::string> check_math_tree(const Value& tree) {
  if (!tree.is_array() || tree.as_array().empty() || !tree.as_array().front().is_string()) {
    return "not a node: " + json::write(tree);
  }
  const json::Array& node = tree.as_array();
  const std::string& tag = node.front().as_string();
  const std::size_t a = node.size();
  const auto text_at = [&](std::size_t i) { return node[i].is_string(); };
  const auto not_text = [&] { return std::optional<std::string>(tag + ": text"); };

  // Each single-letter text tag in this string needs only a text first argument; any elements
  // after it are not checked.
  if (tag.size() == 1 && std::string_view("iknoprt").find(tag) != std::string_view::npos) {
    if (a < 2 || !text_at(1)) return not_text();
    return std::nullopt;
  }
  if (tag == "s") {
    if (a < 2 || !node[1].is_number()) return "s: em";
    return std::nullopt;
  }
  if (tag == "g") {
    if (a < 2 || !node[1].is_array()) return "g: row";
    for (const Value& item : node[1].as_array()) {
      if (auto fault = check_math_tree(item)) return fault;
    }
    return std::nullopt;
  }
  // Every argument from `first` on must be a node.
  const auto check_nodes = [&](std::size_t first, std::size_t end) -> std::optional<std::string> {
    for (std::size_t i = first; i < end; ++i) {
      if (auto fault = check_math_tree(node[i])) return fault;
    }
    return std::nullopt;
  };
  // A tag with a fixed arity falls through to the unknown-node message when the count differs:
  // ["^", x] gives "unknown node ^ with 1 arguments".
  if ((tag == "^" || tag == "_") && a == 3) return check_nodes(1, 3);
  if (tag == "^_" && a == 4) return check_nodes(1, 4);
  // Only the numerator and denominator are checked; a fourth element of the fraction is not.
  if (tag == "f" && a >= 3) return check_nodes(1, 3);
  if (tag == "q" && a >= 2) return check_nodes(1, a >= 3 ? 3 : 2);
  if (tag == "L" && a == 4) {
    if (!text_at(1)) return not_text();
    if (auto fault = check_nullable(node[2])) return fault;
    return check_nullable(node[3]);
  }
  if (tag == "a" && a == 3) {
    if (!text_at(1)) return not_text();
    return check_math_tree(node[2]);
  }
  if (tag == "d" && a == 4) {
    if (!text_at(1) || !text_at(2)) return not_text();
    return check_math_tree(node[3]);
  }
  // Cells are checked before the delimiters, so a bad cell is reported ahead of a non-text
  // delimiter; elements past the fourth are not checked.
  if (tag == "m" && a >= 4) {
    if (!node[1].is_array()) return "m: rows";
    for (const Value& row : node[1].as_array()) {
      if (!row.is_array()) return "m: row";
      for (const Value& cell : row.as_array()) {
        if (auto fault = check_math_tree(cell)) return fault;
      }
    }
    if (!text_at(2) || !text_at(3)) return not_text();
    return std::nullopt;
  }
  return "unknown node " + tag + " with " + std::to_string(a - 1) + " arguments";
}

}  // namespace ov::desktop
