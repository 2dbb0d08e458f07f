// The tokenizer and parser of typed formulas: Python's lexical rules and its
// expression grammar with the full precedence ladder. Everything the reader
// cannot convert (lambda, conditionals, boolean and comparison operators,
// bit operators, tuples, comprehensions, attributes, keyword calls) is still
// checked for well-formedness and kept as an Opaque node that remembers its
// size, so node_count holds for every input that parses. Square brackets and
// braces never get here: the reader turns them into parentheses.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::sym {

enum class TokenKind : std::uint8_t { Number, Name, String, Operator, End };

struct ExprToken {
  TokenKind kind;
  std::string text;  // Number, Name and Operator only
};

enum class SyntaxKind : std::uint8_t { Integer, Float, Constant, Name, Binary, Unary, Call, Opaque };

struct SyntaxNode {
  SyntaxKind kind;
  mpz_class integer;           // Integer
  double number = 0;           // Float
  std::string text;            // Name, the callee of a Call, the operator of Binary and Unary
  std::vector<std::unique_ptr<SyntaxNode>> children;  // operands, a Call's positional arguments
  std::size_t count = 0;       // Opaque: its node count; Call: its keyword count
};

// The tokens of the text ending with End, or none.
std::optional<std::vector<ExprToken>> tokenize_expression(std::string_view text);

// The tree of the whole token list, or none.
std::unique_ptr<SyntaxNode> parse_expression(const std::vector<ExprToken>& tokens);

// The size of a tree: 1 for a number or constant, 2 for a name, 2 more than
// the operands for an operator, 3 more than the arguments for a call.
std::size_t node_count(const SyntaxNode& node);

// A number token as an Integer, Float or Constant (imaginary) node, or none.
std::unique_ptr<SyntaxNode> parse_number_literal(std::string_view text);

// The digits of a number with its underscores checked and removed, or none.
std::optional<std::string> strip_digit_underscores(std::string_view text);

}  // namespace ov::sym
