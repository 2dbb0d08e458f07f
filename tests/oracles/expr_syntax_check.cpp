// Compares the formula tokenizer and parser with CPython's ast module on the
// corpus from stdin (rows written by expr_syntax.py check): the same verdict,
// and for an accepted text the same tree in the node kinds the parser keeps.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/symbolic/expr_syntax.hpp"
#include "tests/oracles/oracle_check.hpp"

namespace {

using ov::sym::SyntaxKind;
using ov::sym::SyntaxNode;

std::string shape(const SyntaxNode& node) {
  switch (node.kind) {
    case SyntaxKind::Integer: return "int:" + node.integer.get_str();
    case SyntaxKind::Float: {
      char hex[17];
      std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(node.number)));
      return std::string("float:") + hex;
    }
    case SyntaxKind::Constant: return "const";
    case SyntaxKind::Name: return "name:" + node.text;
    case SyntaxKind::Binary: return "(" + node.text + " " + shape(*node.children[0]) + " " + shape(*node.children[1]) + ")";
    case SyntaxKind::Unary: return "(u" + node.text + " " + shape(*node.children[0]) + ")";
    case SyntaxKind::Call: {
      std::string out = "(call " + node.text;
      for (const auto& child : node.children) out += " " + shape(*child);
      return out + ")";
    }
    case SyntaxKind::Opaque: return "?";
  }
  return "!";
}

// The parts of a shape: "(", ")" and the words between them.
std::vector<std::string> shape_parts(std::string_view text) {
  std::vector<std::string> parts;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '(' || c == ')') {
      if (!word.empty()) parts.push_back(std::move(word));
      word.clear();
      if (c != ' ') parts.emplace_back(1, c);
    } else {
      word += c;
    }
  }
  if (!word.empty()) parts.push_back(word);
  return parts;
}

// Whether the shapes agree, where '*' in CPython's stands for any one
// subtree of ours (a call with a generator argument, opaque on our side).
bool shapes_match(std::string_view theirs, std::string_view ours) {
  const std::vector<std::string> a = shape_parts(theirs), b = shape_parts(ours);
  std::size_t j = 0;
  for (std::size_t i = 0; i < a.size(); ++i, ++j) {
    if (j >= b.size()) return false;
    if (a[i] != "*") {
      if (a[i] != b[j]) return false;
      continue;
    }
    if (b[j] != "(") continue;
    for (int depth = 0; j < b.size(); ++j) {
      depth += b[j] == "(" ? 1 : b[j] == ")" ? -1 : 0;
      if (depth == 0) break;
    }
  }
  return j == b.size();
}

std::string from_hex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

std::string check_row(const std::string& line) {
  const std::size_t tab1 = line.find('\t');
  const std::size_t tab2 = line.find('\t', tab1 + 1);
  if (tab1 == std::string::npos || tab2 == std::string::npos) return "malformed row";
  const std::string text = from_hex(line.substr(0, tab1));
  const std::string verdict = line.substr(tab1 + 1, tab2 - tab1 - 1);
  const std::string theirs = line.substr(tab2 + 1);
  const auto tokens = ov::sym::tokenize_expression(text);
  const auto tree = tokens ? ov::sym::parse_expression(*tokens) : nullptr;
  if ((verdict == "ok") != (tree != nullptr))
    return "CPython " + verdict + ", ours " + (tree ? "ok " + shape(*tree) : tokens ? "parse fails" : "tokenizing fails") +
           " for " + text;
  if (tree && !shapes_match(theirs, shape(*tree))) return "shape " + shape(*tree) + " for " + text;
  return {};
}

}  // namespace

int main() { return ov::oracle::check_sample(check_row); }
