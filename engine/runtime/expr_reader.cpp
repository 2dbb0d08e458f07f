/*
 * Turns a typed formula into a symbolic expression in three stages: text rewrites, parsing and
 * conversion. read_expression rewrites the text in a fixed order: characters, function powers,
 * identifier splitting, then two regex passes inserting '*'. Each pass relies on the forms the
 * earlier ones produced. The text is then tokenized and parsed, the tree size is bounded, and
 * convert_node walks the tree building canonical expressions. Exponents and exact powers are
 * bounded during conversion, and a result holding an undefined value is refused.
 */
#include "engine/runtime/expr_reader.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/chars.hpp"
#include "engine/runtime/fraction.hpp"
#include "engine/runtime/regex.hpp"
#include "engine/runtime/regex_cells.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_eval.hpp"
#include "engine/symbolic/expr_function.hpp"
#include "engine/symbolic/expr_power.hpp"

namespace ov::sym {

namespace {

using Read = std::expected<Expr, std::string>;

constexpr std::string_view missing_or_too_long = "the expression is missing or too long";

Read failure(std::string message) { return std::unexpected(std::move(message)); }

// Each search resumes after the inserted text, so a replacement containing `from` is not rewritten
// again.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// '^' becomes '**' here, before the function-power pattern looks for '**'. Curly and square
// brackets all become parentheses, so a typed '[x+1]' reads as '(x+1)'.
std::string replace_characters(std::string text) {
  text = replace_all(std::move(text), "^", "**");
  text = replace_all(std::move(text), "\u2212", "-");
  text = replace_all(std::move(text), "\u00b7", "*");
  text = replace_all(std::move(text), "\u00d7", "*");
  text = replace_all(std::move(text), "\u03c0", "pi");
  text = replace_all(std::move(text), "\u00b2", "**2");
  text = replace_all(std::move(text), "\u00b3", "**3");
  text = replace_all(std::move(text), "\u03b8", "theta");
  for (char& c : text) {
    if (c == '{' || c == '[') c = '(';
    if (c == '}' || c == ']') c = ')';
  }
  return text;
}

// The first match of a fixed pattern, or none.
std::optional<rt::Captures> first_match(std::string_view pattern, std::string_view text) {
  // The pattern is compiled on every call; a compile or match failure reads as no match.
  auto compiled = rt::re_compile(pattern);
  if (!compiled) return std::nullopt;
  auto matches = rt::re_captures_all(**compiled, text);
  if (!matches || matches->empty()) return std::nullopt;
  return std::move(matches->front());
}

std::string function_power_pattern() {
  std::vector<std::string_view> names;
  for (const ReaderFunction& f : reader_function_names) names.push_back(f.name);
  std::ranges::stable_sort(names, [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  std::string alternation;
  for (std::string_view name : names) alternation += (alternation.empty() ? "" : "|") + std::string(name);
  // Group 1 is the function name and group 2 the power's digits; the match ends on the opening
  // parenthesis of the argument.
  return "\\b(" + alternation + ")\\s*\\*\\*\\s*(\\d+)\\s*\\(";
}

// 'sin**2(x)' becomes '(sin(x))**2', at most four times.
std::string rewrite_function_powers(std::string text) {
  // Built once, on first use.
  static const std::string pattern = function_power_pattern();
  for (int round = 0; round < max_function_power_rewrites; ++round) {
    const std::optional<rt::Captures> match = first_match(pattern, text);
    if (!match) break;
    // The last matched character is the argument's '('; the scan below counts parentheses from it
    // to its partner.
    const std::size_t open = (*match)[0].end - 1;
    std::size_t close = open;
    int depth = 0;
    for (; close < text.size(); ++close) {
      if (text[close] == '(') ++depth;
      if (text[close] == ')' && --depth == 0) break;
    }
    // An unbalanced argument stops the rewriting and leaves the text as it is.
    if (close == text.size()) break;
    const auto group = [&](std::size_t i) {
      return std::string_view(text).substr((*match)[i].start, (*match)[i].end - (*match)[i].start);
    };
    // Example: 'sin**2(x)+1' becomes '(sin(x))**2+1'. The name and the argument with its
    // parentheses are wrapped together, then '**' and the digits follow.
    text = std::string(text.substr(0, (*match)[0].start)) + "(" + std::string(group(1)) +
           text.substr(open, close + 1 - open) + ")**" + std::string(group(2)) + text.substr(close + 1);
  }
  return text;
}

bool is_function_name(std::string_view word) {
  return std::ranges::any_of(reader_function_names, [&](const ReaderFunction& f) { return f.name == word; });
}

// 'xy' becomes 'x*y' and 'x(' becomes 'x*(' for the symbol letters.
std::string split_identifiers(const std::string& text) {
  auto compiled = rt::re_compile("[A-Za-z_]+");
  if (!compiled) return text;
  auto runs = rt::re_captures_all(**compiled, text);
  if (!runs) return text;
  std::string out;
  std::size_t copied = 0;
  for (const rt::Captures& run : *runs) {
    const std::string_view word = std::string_view(text).substr(run[0].start, run[0].end - run[0].start);
    out += text.substr(copied, run[0].start - copied);
    copied = run[0].end;
    // A symbol or constant directly before '(' gets '*', so 'x(y)' is a product, not a call;
    // function names keep their call.
    const std::string_view suffix = run[0].end < text.size() && text[run[0].end] == '(' ? "*" : "";
    if (is_function_name(word)) {
      out += word;
    } else if (word == "e" || word == "pi" || std::ranges::find(reader_symbol_names, word) != reader_symbol_names.end()) {
      out += std::string(word) + std::string(suffix);
    } else if (std::ranges::all_of(word, [](char c) { return std::string_view("xyzte").find(c) != std::string_view::npos; })) {
      for (std::size_t i = 0; i < word.size(); ++i) out += (i ? "*" : "") + std::string(1, word[i]);
      out += suffix;
    } else {
      // Any other word stays as typed, and convert_node later rejects it as an unknown name or an
      // unsupported call.
      out += word;
    }
  }
  return out + text.substr(copied);
}

std::string unsupported(std::string_view input_text) { return "unsupported syntax in " + rt::str_repr(input_text); }

// Whether a**b for a rational base and exponent would pass the exact-power
// bound of the symbolic core: such a power is refused like a large exponent
// rather than carried as a giant number or an unevaluated tower.
bool exceeds_exact_power(const Expr& a, const Expr& b) {
  // Only a rational base with a rational exponent is checked; symbolic or irrational parts pass.
  if (!a.is_rational() || !b.is_rational()) return false;
  const mpq_class& base = a.as_rational();
  const mpz_class& n = b.as_rational().get_num();
  // For an integer exponent, (bits - 1) times |exponent| is at most the bit length of the power.
  // Base 2**64 has 65 bits, so (2**64)**64 is estimated at 64 * 64 = 4096 bits.
  const std::size_t num_bits = mpz_sizeinbase(base.get_num_mpz_t(), 2);
  const std::size_t den_bits = mpz_sizeinbase(base.get_den_mpz_t(), 2);
  const std::size_t bits = std::max(num_bits, den_bits);
  // Bases 0, 1 and -1 have at most one bit in numerator and denominator and never grow, and
  // exponent 0 gives 1, so neither is refused.
  if (bits <= 1 || n == 0) return false;
  const mpz_class estimate = mpz_class(static_cast<unsigned long>(bits - 1)) * abs(n);
  return estimate > max_exact_power_bits;
}

Read convert_power(Expr base, Expr exponent) {
  // A symbolic exponent has no magnitude and skips this bound: x**70 and 2**(-65) are refused
  // while x**y passes.
  const std::optional<double> magnitude = constant_magnitude(exponent);
  if (magnitude && *magnitude > max_reader_exponent) return failure("exponents are limited to 64 in size");
  // Each exponent may be allowed and the number still too long: (((2**64)**64)**64)**17.
  if (exceeds_exact_power(base, exponent))
    return failure("a power in the expression has too many digits to compute exactly (more than " +
                   std::to_string(max_exact_power_bits) + " bits)");
  return pow_expr(std::move(base), std::move(exponent));
}

}  // namespace

std::string regex_replace_all(std::string_view pattern, std::string_view replacement, std::string_view text) {
  auto compiled = rt::re_compile(pattern);
  // A compile failure, or a result that is not a string, returns the text unchanged.
  if (!compiled) return std::string(text);
  auto result = rt::re_sub(**compiled, rt::new_str(replacement), rt::new_str(text));
  if (!result || !result->is_str()) return std::string(text);
  return std::string(result->as_str());
}

std::optional<double> constant_magnitude(const Expr& e) {
  if (!has_no_symbols(e)) return std::nullopt;
  // A symbol-free expression that expr_eval_f64 cannot evaluate gives none, as does any expression
  // with symbols.
  const auto value = expr_eval_f64(e);
  if (!value) return std::nullopt;
  return std::fabs(*value);
}

bool contains_undefined(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN: return true;
    case ExprKind::Sum:
    // Recurses through sums, products, powers and function arguments; every other kind is a leaf.
    case ExprKind::Product: return std::ranges::any_of(e.terms(), contains_undefined);
    case ExprKind::Power: return contains_undefined(e.base()) || contains_undefined(e.exponent());
    case ExprKind::Function: return contains_undefined(e.argument());
    default: return false;
  }
}

Read convert_node(const SyntaxNode& node, std::string_view input_text) {
  switch (node.kind) {
    case SyntaxKind::Integer: return Expr::rational(mpq_class(node.integer));
    case SyntaxKind::Float: {
      // The literal's text, not a double, goes to fraction_from_text, so the digits as typed
      // decide the rational.
      const std::optional<mpq_class> exact = rt::fraction_from_text(node.number);
      if (!exact) return failure(unsupported(input_text));
      return Expr::rational(*exact);
    }
    case SyntaxKind::Constant:
    case SyntaxKind::Opaque: return failure(unsupported(input_text));
    case SyntaxKind::Name: {
      if (node.text == "pi") return Expr::pi();
      if (node.text == "e") return Expr::e();
      if (std::ranges::find(reader_symbol_names, node.text) != reader_symbol_names.end()) return Expr::symbol(node.text);
      return failure("unknown name " + rt::str_repr(node.text) + " (this capability uses x, y, z, t)");
    }
    case SyntaxKind::Binary: {
      Read left = convert_node(*node.children[0], input_text);
      if (!left) return left;
      Read right = convert_node(*node.children[1], input_text);
      if (!right) return right;
      if (node.text == "+") return add_exprs(*std::move(left), *std::move(right));
      if (node.text == "-") return add_exprs(*std::move(left), neg_expr(*std::move(right)));
      if (node.text == "*") return mul_expr(*std::move(left), *std::move(right));
      if (node.text == "/") {
        // A divisor equal to the integer 0 is refused before div_expr sees it.
        if (equals_integer(*right, 0)) return failure("division by zero in the expression");
        return div_expr(*std::move(left), *std::move(right));
      }
      return convert_power(*std::move(left), *std::move(right));
    }
    case SyntaxKind::Unary: {
      Read operand = convert_node(*node.children[0], input_text);
      // Unary '+' returns the operand itself, and a failed operand passes through unchanged.
      if (!operand || node.text == "+") return operand;
      return neg_expr(*std::move(operand));
    }
    case SyntaxKind::Call: {
      const auto function = std::ranges::find_if(reader_function_names,
                                                 [&](const ReaderFunction& f) { return f.name == node.text; });
      // Only a known function name with exactly one child and a zero count is accepted; anything
      // else reports the whole input as unsupported.
      if (function == reader_function_names.end() || node.children.size() != 1 || node.count != 0)
        return failure(unsupported(input_text));
      Read argument = convert_node(*node.children[0], input_text);
      if (!argument) return argument;
      // sqrt has no function id and becomes the power 1/2 of its argument.
      if (!function->id) return pow_expr(*std::move(argument), Expr::rational(mpq_class(1, 2)));
      return apply_function(*function->id, *std::move(argument));
    }
  }
  return failure(unsupported(input_text));
}

std::expected<Expr, std::string> read_expression(std::string_view text) {
  const std::string_view trimmed = base::trim_white_space(text);
  // Emptiness is judged on the trimmed text but the length limit on the full input in code points,
  // so surrounding white space counts toward the 300.
  if (trimmed.empty() || base::collect_chars(text).size() > max_reader_code_points)
    return failure(std::string(missing_or_too_long));
  // Order matters here. '^' and brackets must be normalised before the function-power pattern
  // looks for '**' and '('. Function powers must be rewritten before the digit pass, which would
  // otherwise turn 'sin**2(x)' into 'sin**2*(x)'.
  std::string normal = replace_characters(std::string(trimmed));
  normal = rewrite_function_powers(std::move(normal));
  normal = split_identifiers(normal);
  // A digit before a letter or '(' gets '*', so '2x' becomes '2*x' and '3(x+1)' becomes '3*(x+1)'.
  // The lookahead keeps exponent notation such as '1e5' or '2E-3' intact.
  normal = regex_replace_all("(\\d)\\s*(?![eE][-+]?\\d)([A-Za-z(])", "\\1*\\2", normal);
  // A ')' before a letter, digit or '(' gets '*', so '(x+1)(x-1)' becomes '(x+1)*(x-1)'.
  normal = regex_replace_all("\\)\\s*([A-Za-z0-9(])", ")*\\1", normal);

  const auto tokens = tokenize_expression(normal);
  std::unique_ptr<SyntaxNode> tree = tokens ? parse_expression(*tokens) : nullptr;
  if (!tree) return failure("cannot read the expression " + rt::str_repr(text));
  // The node bound applies to the parsed tree, before any conversion work.
  if (node_count(*tree) > max_reader_nodes) return failure("the expression is too complex");
  // Messages quote the original text, not the normalised one.
  Read result = convert_node(*tree, text);
  // A conversion that succeeds can still hold zoo or nan, and such a result is refused as a whole.
  if (result && contains_undefined(*result)) return failure("the expression is undefined");
  return result;
}

}  // namespace ov::sym
