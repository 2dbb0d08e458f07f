// The formula tokenizer and parser: node kinds, node counts and the forms
// that fail. (The random comparison with CPython is tests/oracles/expr_syntax.py.)
#include "engine/symbolic/expr_syntax.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ov::sym {
namespace {

// "fail", or the tree as (kind parts...) with Opaque nodes as #count.
std::string tree_of(const SyntaxNode& node) {
  // One case per node kind, so each kind has a short and distinct text in the table.
  switch (node.kind) {
    case SyntaxKind::Integer: return node.integer.get_str();
    // std::to_string prints six decimals, so 1e5 shows as f100000.000000.
    case SyntaxKind::Float: return "f" + std::to_string(node.number);
    // Every constant prints the same, so strings, complex literals and True all show only "const".
    case SyntaxKind::Constant: return "const";
    case SyntaxKind::Name: return node.text;
    case SyntaxKind::Binary:
      // Binary nodes have exactly two children, shown in order, e.g. (** 2 (** 3 2)) for 2**3**2.
      return "(" + node.text + " " + tree_of(*node.children[0]) + " " + tree_of(*node.children[1]) + ")";
    case SyntaxKind::Unary: return "(u" + node.text + " " + tree_of(*node.children[0]) + ")";
    case SyntaxKind::Call: {
      std::string out = "(call " + node.text;
      for (const auto& child : node.children) out += " " + tree_of(*child);
      // node.count is printed after the children as kw followed by its value. The table expects
      // kw2 for f(x, y=1), which has the single child x.
      return out + " kw" + std::to_string(node.count) + ")";
    }
    // Only its count is shown; the table expects it to equal node_count, as in #7 n7.
    case SyntaxKind::Opaque: return "#" + std::to_string(node.count);
  }
  return "?";
}

// Three outcomes: "no tokens" when the tokenizer refuses, e.g. an unclosed bracket, a bare newline
// or a backslash not followed by a newline; "fail" when the parser refuses; and otherwise the tree
// with its node count.
std::string parse(std::string_view text) {
  const auto tokens = tokenize_expression(text);
  if (!tokens) return "no tokens";
  const auto tree = parse_expression(*tokens);
  if (!tree) return "fail";
  // The count follows the tree, e.g. x gives n2 and x + 1 gives n5.
  return tree_of(*tree) + " n" + std::to_string(node_count(*tree));
}

// Rows also fix precedence: -x**2 is a negation of a power, and in 2**-1 the negation binds to the
// exponent.
TEST(ExprSyntax, Table) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"x", "x n2"},
      {"x + 1", "(+ x 1) n5"},
      {"sin(x)", "(call sin x kw0) n5"},
      {"2*x**2", "(* 2 (** x 2)) n8"},
      {"x # comment", "x n2"},
      {"# comment", "fail"},
      {"x\\\n+ 1", "(+ x 1) n5"},
      {"x\ny", "no tokens"},
      {"x\n\n  # note\n", "x n2"},
      {"(x\n+ 1)", "(+ x 1) n5"},
      {"(x", "no tokens"},
      {"x)", "no tokens"},
      {"x \\ y", "no tokens"},
      {"1_000", "1000 n1"},
      {"1__0", "fail"},
      {"1_", "fail"},
      {"007", "fail"},
      {"00", "0 n1"},
      {"1e5", "f100000.000000 n1"},
      {"1.5E-3", "f0.001500 n1"},
      {"1e", "fail"},
      {"1e+", "fail"},
      {"1.2.3", "fail"},
      {".5", "f0.500000 n1"},
      {"5.", "f5.000000 n1"},
      {"2.j", "const n1"},
      {"'a' 'b'", "const n1"},
      {"rb'a'", "const n1"},
      {"'''a\nb'''", "const n1"},
      {"'a", "no tokens"},
      {"x'a'", "fail"},
      {"f(x, y=1)", "(call f x kw2) n7"},
      {"f(*a)", "#7 n7"},
      {"f(x for x in y)", "#11 n11"},
      {"g.f(x)", "#7 n7"},
      {"f(y=1, x)", "fail"},
      {"f(x)(y)", "#8 n8"},
      {"lambda x, y: x", "#8 n8"},
      {"lambda x=1: x", "fail"},
      {"x if y else z", "#7 n7"},
      {"x if y", "fail"},
      {"not x", "#4 n4"},
      {"x and y", "#6 n6"},
      {"a < b < c", "#9 n9"},
      {"x is not y", "#6 n6"},
      {"x not in y", "#6 n6"},
      {"x not y", "fail"},
      {"x | y", "#6 n6"},
      {"x // y", "#6 n6"},
      {"~x", "#4 n4"},
      {"x.y", "#4 n4"},
      {"(x, y)", "#6 n6"},
      {"x, y", "#6 n6"},
      {"x,", "#4 n4"},
      {"()", "#2 n2"},
      {"(x for x in y if x)", "#10 n10"},
      {"*x", "#4 n4"},
      {"(x := 1)", "#4 n4"},
      {"await x", "fail"},
      {"yield", "fail"},
      {"x <> y", "fail"},
      {"x -> y", "fail"},
      {"x += 1", "fail"},
      {"a; b", "fail"},
      {"x!", "no tokens"},
      {"√x", "no tokens"},
      {"θ + x²", "(+ θ x²) n6"},
      {"θ + xª", "(+ θ xª) n6"},
      {"2**3**2", "(** 2 (** 3 2)) n7"},
      {"-x**2", "(u- (** x 2)) n7"},
      {"2*-x", "(* 2 (u- x)) n7"},
      {"2**-1", "(** 2 (u- 1)) n6"},
      {"True", "const n1"},
      {"if", "fail"},
      {"", "fail"},
  };
  // Each failure names its input text.
  for (const auto& c : cases) EXPECT_EQ(parse(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace ov::sym
