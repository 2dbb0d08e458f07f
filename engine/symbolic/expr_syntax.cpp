/*
 * Tokenizes typed formula text by Python's lexical rules and parses the tokens by recursive
 * descent down the Python precedence ladder. Tokenizer walks code points once, tracking bracket
 * depth so that line breaks inside brackets are skipped. It emits Number, Name, String and
 * Operator tokens ending with End. Parser reads that list with a single cursor. Sums, products,
 * powers, unary signs, names, numbers, constants and plain name calls become typed nodes, and
 * every other accepted form collapses to an Opaque node carrying the node count its parts add up
 * to. Number tokens are lexed greedily and only checked later by parse_number_literal.
 */
#include "engine/symbolic/expr_syntax.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "engine/base/chars.hpp"

namespace ov::sym {

namespace {

// Python's reserved words: none of them may be a plain name, a lambda parameter or an attribute;
// True, False and None instead become Constant nodes in atom.
constexpr std::array<std::string_view, 35> keywords = {
    "False", "None",     "True",   "and",   "as",     "assert", "async",  "await",    "break",
    "class", "continue", "def",    "del",   "elif",   "else",   "except", "finally",  "for",
    "from",  "global",   "if",     "import", "in",    "is",     "lambda", "nonlocal", "not",
    "or",    "pass",     "raise",  "return", "try",   "while",  "with",   "yield"};

// Operators are matched longest first, three characters, then two, then one, so '**=' is never
// split into '**' and '='.
constexpr std::array<std::string_view, 5> three_char_operators = {"**=", "//=", ">>=", "<<=", "..."};
constexpr std::array<std::string_view, 19> two_char_operators = {"**", "//", "<<", ">>", "<=", ">=", "==",
                                                                 "!=", "->", ":=", "+=", "-=", "*=", "/=",
                                                                 "%=", "&=", "|=", "^=", "@="};
constexpr std::string_view one_char_operators = "+-*/%@&|^~<>()[]{},:.;=";

bool is_keyword(std::string_view name) { return std::ranges::find(keywords, name) != keywords.end(); }

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }
bool is_numeric(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0; }

// Names start with an ASCII letter, an underscore or, from U+00AA up, any code point with the
// Unicode Alphabetic property; later characters may also be ASCII digits or Unicode numerics.
bool starts_name(char32_t c) { return is_ascii_letter(c) || c == '_' || (c >= 0xAA && is_alphabetic(c)); }
bool continues_name(char32_t c) {
  return is_ascii_letter(c) || is_digit(c) || c == '_' || (c >= 0xAA && (is_alphabetic(c) || is_numeric(c)));
}

// A name of at most two characters drawn from b, f, r and u in either case counts as a string
// prefix, such as rb or F.
bool is_string_prefix(std::span<const char32_t> name) {
  if (name.size() > 2) return false;
  return std::ranges::all_of(name, [](char32_t c) { return std::u32string_view(U"bBfFrRuU").find(c) != std::u32string_view::npos; });
}

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : chars_(base::collect_chars(text)) {}

  // Returns no tokens on the first character that fits no rule, on an unbalanced bracket or on a
  // stray backslash.
  std::optional<std::vector<ExprToken>> run() {
    while (pos_ < chars_.size()) {
      const char32_t c = chars_[pos_];
      if (c == ' ' || c == '\t' || c == '\f') {
        ++pos_;
      } else if (c == '\n' || c == '\r') {
        // A line break outside brackets ends the formula; anything other than blank or comment
        // lines after it rejects the whole input. Inside brackets the break is just skipped.
        if (depth_ == 0) {
          if (!rest_is_blank()) return std::nullopt;
          break;
        }
        ++pos_;
      } else if (c == '#') {
        while (pos_ < chars_.size() && chars_[pos_] != '\n') ++pos_;
      } else if (c == '\\') {
        // A backslash is accepted only as a line continuation, directly followed by a line break,
        // and both characters are skipped.
        if (pos_ + 1 >= chars_.size() || (chars_[pos_ + 1] != '\n' && chars_[pos_ + 1] != '\r')) return std::nullopt;
        pos_ += 2;
      } else if (is_digit(c) || (c == '.' && pos_ + 1 < chars_.size() && is_digit(chars_[pos_ + 1]))) {
        number();
      } else if (starts_name(c)) {
        if (!name()) return std::nullopt;
      } else if (c == '\'' || c == '"') {
        if (!string()) return std::nullopt;
      } else if (!op()) {
        return std::nullopt;
      }
    }
    if (depth_ != 0) return std::nullopt;
    tokens_.push_back({TokenKind::End, {}});
    return std::move(tokens_);
  }

 private:
  std::string text_of(std::size_t from, std::size_t to) const {
    return base::string_from_chars(std::span(chars_).subspan(from, to - from));
  }

  // From a line break at depth 0: every remaining line must be blank or a comment.
  bool rest_is_blank() const {
    const std::string rest = text_of(pos_, chars_.size());
    std::size_t start = 0;
    // Using <= visits the final segment after the last newline, including an empty one when the
    // text ends with '\n'.
    while (start <= rest.size()) {
      std::size_t end = rest.find('\n', start);
      if (end == std::string::npos) end = rest.size();
      const std::string_view line = base::trim_white_space(std::string_view(rest).substr(start, end - start));
      // A line counts as blank when trimming leaves it empty or starting with '#'.
      if (!line.empty() && line.front() != '#') return false;
      start = end + 1;
    }
    return true;
  }

  void number() {
    const std::size_t start = pos_;
    while (pos_ < chars_.size()) {
      const char32_t c = chars_[pos_];
      // A plus or minus is absorbed only right after e or E, so '1e-5' stays one token while '1-5'
      // splits into 1, -, 5.
      const bool sign_of_exponent = (c == '+' || c == '-') && pos_ > start && (chars_[pos_ - 1] == 'e' || chars_[pos_ - 1] == 'E');
      // Letters, dots and underscores are all taken in, so '0x1f', '1_000' and '1.2.3' each come
      // out as one token; parse_number_literal decides later whether it is valid.
      if (!(is_ascii_letter(c) || is_digit(c) || c == '.' || c == '_' || sign_of_exponent)) break;
      ++pos_;
    }
    tokens_.push_back({TokenKind::Number, text_of(start, pos_)});
  }

  bool name() {
    const std::size_t start = pos_;
    while (pos_ < chars_.size() && continues_name(chars_[pos_])) ++pos_;
    // A short prefix name directly followed by a quote, as in r'x', is lexed as a string starting
    // at that quote, so no Name token is emitted for the prefix.
    if (pos_ < chars_.size() && (chars_[pos_] == '\'' || chars_[pos_] == '"') &&
        is_string_prefix(std::span(chars_).subspan(start, pos_ - start)))
      return string();
    tokens_.push_back({TokenKind::Name, text_of(start, pos_)});
    return true;
  }

  bool string() {
    const char32_t quote = chars_[pos_];
    // Three equal quotes open a triple-quoted string, which may span lines and ends only at three
    // matching quotes.
    const bool triple = pos_ + 2 < chars_.size() && chars_[pos_ + 1] == quote && chars_[pos_ + 2] == quote;
    pos_ += triple ? 3 : 1;
    while (pos_ < chars_.size()) {
      const char32_t c = chars_[pos_];
      if (c == '\\') {
        // A backslash skips the next character too, so an escaped quote does not close the string.
        pos_ += 2;
        continue;
      }
      if (!triple && c == '\n') return false;
      if (c == quote) {
        if (!triple) {
          ++pos_;
          // String tokens carry no text; the parser only needs to know a string literal stood
          // there.
          tokens_.push_back({TokenKind::String, {}});
          return true;
        }
        if (pos_ + 2 < chars_.size() && chars_[pos_ + 1] == quote && chars_[pos_ + 2] == quote) {
          pos_ += 3;
          tokens_.push_back({TokenKind::String, {}});
          return true;
        }
      }
      ++pos_;
    }
    return false;
  }

  bool op() {
    const auto matches = [&](std::string_view candidate) {
      if (pos_ + candidate.size() > chars_.size()) return false;
      for (std::size_t i = 0; i < candidate.size(); ++i)
        if (chars_[pos_ + i] != static_cast<char32_t>(candidate[i])) return false;
      return true;
    };
    std::string_view found;
    for (std::string_view candidate : three_char_operators)
      if (found.empty() && matches(candidate)) found = candidate;
    for (std::string_view candidate : two_char_operators)
      if (found.empty() && matches(candidate)) found = candidate;
    if (found.empty()) {
      const char32_t c = chars_[pos_];
      // Code points at or above 0x80 can never be operators, which keeps the narrowing to char
      // exact.
      const std::size_t at = c < 0x80 ? one_char_operators.find(static_cast<char>(c)) : std::string_view::npos;
      if (at == std::string_view::npos) return false;
      found = one_char_operators.substr(at, 1);
      if (c == '(' || c == '[' || c == '{') ++depth_;
      if (c == ')' || c == ']' || c == '}') {
        // A closing bracket with no open one fails at once instead of driving depth negative.
        if (depth_ == 0) return false;
        --depth_;
      }
    }
    pos_ += found.size();
    tokens_.push_back({TokenKind::Operator, std::string(found)});
    return true;
  }

  // chars_ holds the decoded code points.
  std::vector<char32_t> chars_;
  // pos_ indexes chars_.
  std::size_t pos_ = 0;
  // depth_ counts open brackets.
  int depth_ = 0;
  // tokens_ collects output until run moves it out.
  std::vector<ExprToken> tokens_;
};

using Node = std::unique_ptr<SyntaxNode>;

Node make(SyntaxKind kind) {
  auto node = std::make_unique<SyntaxNode>();
  node->kind = kind;
  return node;
}

// An Opaque node stands for any construct that is checked but not converted; count is the
// node_count it reports.
Node opaque(std::size_t count) {
  Node node = make(SyntaxKind::Opaque);
  node->count = count;
  return node;
}

Node binary(std::string op, Node left, Node right) {
  Node node = make(SyntaxKind::Binary);
  node->text = std::move(op);
  node->children.push_back(std::move(left));
  node->children.push_back(std::move(right));
  return node;
}

// Recursive descent with one cursor; every rule answers nullptr on a token
// it does not expect, and End is never passed.
class Parser {
 public:
  explicit Parser(const std::vector<ExprToken>& tokens) : tokens_(tokens) {}

  // Top-level commas make a tuple: its count is the elements' total plus 2, and a trailing comma
  // is allowed, so 'x,' is a one-element tuple. One element without a comma is returned unchanged.
  Node input() {
    if (at_end()) return nullptr;
    std::vector<Node> elements;
    bool comma = false;
    while (true) {
      Node element = starred();
      if (!element) return nullptr;
      elements.push_back(std::move(element));
      if (!accept_op(",")) break;
      comma = true;
      if (at_end()) break;
    }
    if (!at_end()) return nullptr;
    if (!comma) return std::move(elements.front());
    return opaque(sum_of(elements) + 2);
  }

 private:
  const ExprToken& peek(std::size_t ahead = 0) const {
    // Reads past the end clamp to the final End token, so lookahead never runs off the list.
    return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
  }
  bool at_end() const { return peek().kind == TokenKind::End; }
  bool is_op(std::string_view text, std::size_t ahead = 0) const {
    return peek(ahead).kind == TokenKind::Operator && peek(ahead).text == text;
  }
  bool is_word(std::string_view text, std::size_t ahead = 0) const {
    return peek(ahead).kind == TokenKind::Name && peek(ahead).text == text;
  }
  bool accept_op(std::string_view text) {
    if (!is_op(text)) return false;
    ++pos_;
    return true;
  }
  bool accept_word(std::string_view text) {
    if (!is_word(text)) return false;
    ++pos_;
    return true;
  }
  static std::size_t sum_of(const std::vector<Node>& nodes) {
    std::size_t total = 0;
    for (const Node& n : nodes) total += node_count(*n);
    return total;
  }

  Node starred() {
    // A starred operand counts 2 more than its operand.
    if (accept_op("*")) {
      Node operand = or_expression();
      return operand ? opaque(node_count(*operand) + 2) : nullptr;
    }
    Node target = test();
    // The walrus form target := value counts both sides plus 1.
    if (!target || !accept_op(":=")) return target;
    Node value = test();
    return value ? opaque(node_count(*target) + node_count(*value) + 1) : nullptr;
  }

  Node test() {
    // Lambda parameters are skipped up to the colon, accepting only names that are not keywords
    // and the separators *, **, comma, / and =. Each name adds 2 and the lambda itself 2, so
    // 'lambda x: x' counts 2 + 2 + 2 = 6.
    if (accept_word("lambda")) {
      std::size_t parameters = 0;
      while (!accept_op(":")) {
        const ExprToken& token = peek();
        if (token.kind == TokenKind::Name) {
          if (is_keyword(token.text)) return nullptr;
          ++parameters;
        } else if (!(is_op("*") || is_op("**") || is_op(",") || is_op("/") || is_op("="))) {
          return nullptr;
        }
        ++pos_;
      }
      Node body = test();
      return body ? opaque(node_count(*body) + 2 * parameters + 2) : nullptr;
    }
    Node value = or_test();
    // A conditional 'a if c else b' needs both the if and the else parts; it counts its three
    // parts plus 1.
    if (!value || !accept_word("if")) return value;
    Node condition = or_test();
    if (!condition || !accept_word("else")) return nullptr;
    Node otherwise = test();
    if (!otherwise) return nullptr;
    return opaque(node_count(*value) + node_count(*condition) + node_count(*otherwise) + 1);
  }

  // or-test and and-test: two or more operands make one Opaque node.
  Node boolean_chain(std::string_view word, Node (Parser::*operand)()) {
    Node first = (this->*operand)();
    // A single operand passes through untouched; a chain of any length counts all its operands
    // plus 2, so 'a or b or c' is 6 + 2 = 8.
    if (!first || !is_word(word)) return first;
    std::size_t total = node_count(*first);
    while (accept_word(word)) {
      Node next = (this->*operand)();
      if (!next) return nullptr;
      total += node_count(*next);
    }
    return opaque(total + 2);
  }
  Node or_test() { return boolean_chain("or", &Parser::and_test); }
  Node and_test() { return boolean_chain("and", &Parser::not_test); }

  Node not_test() {
    if (accept_word("not")) {
      Node operand = not_test();
      return operand ? opaque(node_count(*operand) + 2) : nullptr;
    }
    return comparison();
  }

  // Consumes one comparison operator; false when there is none here, and
  // sets failed when "not" is not followed by "in".
  bool comparison_operator(bool& failed) {
    for (std::string_view op : {"<", ">", "==", ">=", "<=", "!="})
      if (accept_op(op)) return true;
    if (accept_word("in")) return true;
    if (accept_word("not")) {
      // After 'not' a missing 'in' still reports an operator consumed but sets failed, and
      // comparison then rejects the input.
      if (!accept_word("in")) failed = true;
      return true;
    }
    if (accept_word("is")) {
      // 'is' may be followed by an optional 'not'.
      accept_word("not");
      return true;
    }
    return false;
  }

  Node comparison() {
    Node first = or_expression();
    if (!first) return nullptr;
    std::size_t total = node_count(*first);
    std::size_t operators = 0;
    bool failed = false;
    while (comparison_operator(failed)) {
      if (failed) return nullptr;
      Node next = or_expression();
      if (!next) return nullptr;
      total += node_count(*next);
      ++operators;
    }
    // A chain counts its operands, 1 per operator and 1 more, so 'a < b < c' gives 6 + 2 + 1 = 9.
    // Without any operator the operand is returned as it was.
    return operators == 0 ? std::move(first) : opaque(total + operators + 1);
  }

  // The bit operators, left-associative, each step an Opaque node.
  Node bit_level(std::initializer_list<std::string_view> ops, Node (Parser::*operand)()) {
    Node left = (this->*operand)();
    while (left) {
      bool matched = false;
      // Checking matched first stops accept_op from running for later candidates once one has
      // matched.
      for (std::string_view op : ops) matched = matched || accept_op(op);
      if (!matched) break;
      Node right = (this->*operand)();
      if (!right) return nullptr;
      // Each step folds left, so 'a | b | c' is an Opaque of (a | b) with c, counting (2 + 2 + 2)
      // + 2 + 2 = 10.
      left = opaque(node_count(*left) + node_count(*right) + 2);
    }
    return left;
  }
  Node or_expression() { return bit_level({"|"}, &Parser::xor_expression); }
  Node xor_expression() { return bit_level({"^"}, &Parser::and_expression); }
  Node and_expression() { return bit_level({"&"}, &Parser::shift); }
  Node shift() { return bit_level({"<<", ">>"}, &Parser::sum); }

  Node sum() {
    Node left = term();
    while (left && (is_op("+") || is_op("-"))) {
      std::string op = peek().text;
      ++pos_;
      Node right = term();
      if (!right) return nullptr;
      // Plus and minus build left-associative Binary nodes, so 'a - b - c' becomes (a - b) - c.
      left = binary(std::move(op), std::move(left), std::move(right));
    }
    return left;
  }

  Node term() {
    Node left = factor();
    while (left) {
      if (is_op("*") || is_op("/")) {
        std::string op = peek().text;
        ++pos_;
        Node right = factor();
        if (!right) return nullptr;
        left = binary(std::move(op), std::move(left), std::move(right));
      } else if (accept_op("//") || accept_op("%") || accept_op("@")) {
        Node right = factor();
        if (!right) return nullptr;
        left = opaque(node_count(*left) + node_count(*right) + 2);
      } else {
        break;
      }
    }
    return left;
  }

  Node factor() {
    // Unary signs nest, so '--x' becomes two Unary nodes around x.
    if (is_op("+") || is_op("-")) {
      Node node = make(SyntaxKind::Unary);
      node->text = peek().text;
      ++pos_;
      Node operand = factor();
      if (!operand) return nullptr;
      node->children.push_back(std::move(operand));
      return node;
    }
    if (accept_op("~")) {
      Node operand = factor();
      return operand ? opaque(node_count(*operand) + 2) : nullptr;
    }
    // 'await' is rejected here; atom would refuse it as a keyword anyway.
    if (is_word("await")) return nullptr;
    return power();
  }

  Node power() {
    Node base = primary();
    if (!base || !accept_op("**")) return base;
    // The exponent is parsed as a factor, which makes ** right-associative and lets it take a
    // signed exponent, as in 2**-x. A sign before the base binds looser, so '-x**2' is -(x**2).
    Node exponent = factor();
    if (!exponent) return nullptr;
    return binary("**", std::move(base), std::move(exponent));
  }

  Node primary() {
    Node node = atom();
    while (node && (is_op("(") || is_op("."))) {
      if (accept_op(".")) {
        // An attribute name must be a non-keyword name, and the access counts the object plus 2.
        if (peek().kind != TokenKind::Name || is_keyword(peek().text)) return nullptr;
        ++pos_;
        node = opaque(node_count(*node) + 2);
      } else {
        ++pos_;
        node = call(std::move(node));
      }
    }
    return node;
  }

  // The argument list after "(", up to and including ")".
  Node call(Node callee) {
    std::vector<Node> positional;
    std::size_t keyword_count = 0;
    std::size_t star_count = 0;
    bool after_keyword = false;
    while (!accept_op(")")) {
      // A name directly followed by '=' is a keyword argument; it counts its value plus 1 into
      // keyword_count.
      if (peek().kind == TokenKind::Name && is_op("=", 1)) {
        pos_ += 2;
        Node value = test();
        if (!value) return nullptr;
        keyword_count += node_count(*value) + 1;
        after_keyword = true;
      } else if (is_op("*") || is_op("**")) {
        const bool double_star = is_op("**");
        ++pos_;
        Node value = test();
        if (!value) return nullptr;
        // '*' adds 2 and '**' adds 1 on top of the value. After '**', as after a keyword argument,
        // no positional argument may follow.
        star_count += node_count(*value) + (double_star ? 1 : 2);
        after_keyword = after_keyword || double_star;
      } else {
        Node value = test();
        if (!value) return nullptr;
        // A bare generator argument, as in f(x for x in y), is counted like a starred argument, so
        // the call becomes Opaque.
        if (is_word("for")) {
          Node generator = comprehension(std::move(value));
          if (!generator) return nullptr;
          star_count += node_count(*generator);
        } else {
          if (after_keyword) return nullptr;
          positional.push_back(std::move(value));
        }
      }
      // Each argument must be followed by a comma or the closing parenthesis; a trailing comma
      // before ')' is accepted.
      if (!accept_op(",") && !is_op(")")) return nullptr;
    }
    // Only a plain name callee without star or generator arguments becomes a Call node. Its
    // keyword arguments survive only as a count, so node_count gives 3 + keyword count +
    // positional arguments. Any other call becomes Opaque with a matching total.
    if (callee->kind == SyntaxKind::Name && star_count == 0) {
      Node node = make(SyntaxKind::Call);
      node->text = std::move(callee->text);
      node->children = std::move(positional);
      node->count = keyword_count;
      return node;
    }
    return opaque(keyword_count + star_count + sum_of(positional) + node_count(*callee) + 1);
  }

  Node comprehension(Node element) {
    // The element counts once plus 1. Each for-clause adds its target, its iterable and 1, and
    // each if-condition adds its own count.
    std::size_t total = node_count(*element) + 1;
    if (!is_word("for")) return nullptr;
    while (accept_word("for")) {
      Node target = or_expression();
      if (!target || !accept_word("in")) return nullptr;
      Node iterable = or_test();
      if (!iterable) return nullptr;
      total += node_count(*target) + node_count(*iterable) + 1;
      while (accept_word("if")) {
        Node condition = or_test();
        if (!condition) return nullptr;
        total += node_count(*condition);
      }
    }
    return opaque(total);
  }

  Node atom() {
    const ExprToken& token = peek();
    switch (token.kind) {
      case TokenKind::Name: {
        ++pos_;
        // The Name token is consumed before keywords are checked, which is harmless because a
        // rejected keyword fails the whole parse.
        if (token.text == "True" || token.text == "False" || token.text == "None") return make(SyntaxKind::Constant);
        if (is_keyword(token.text)) return nullptr;
        Node node = make(SyntaxKind::Name);
        node->text = token.text;
        return node;
      }
      case TokenKind::String:
        while (peek().kind == TokenKind::String) ++pos_;
        return make(SyntaxKind::Constant);
      // A malformed number literal returns nullptr here, failing the parse.
      case TokenKind::Number: ++pos_; return parse_number_literal(token.text);
      case TokenKind::Operator:
        if (accept_op("...")) return make(SyntaxKind::Constant);
        if (accept_op("(")) return parenthesised();
        return nullptr;
      case TokenKind::End: return nullptr;
    }
    return nullptr;
  }

  Node parenthesised() {
    // '()' is the empty tuple and counts 2.
    if (accept_op(")")) return opaque(2);
    Node element = starred();
    if (!element) return nullptr;
    if (is_word("for")) {
      Node generator = comprehension(std::move(element));
      return generator && accept_op(")") ? std::move(generator) : nullptr;
    }
    // A single element in parentheses is plain grouping and is returned unchanged; with commas it
    // is a tuple counting its elements plus 2, and '(x,)' is allowed.
    if (accept_op(")")) return element;
    std::vector<Node> elements;
    elements.push_back(std::move(element));
    while (accept_op(",")) {
      if (is_op(")")) break;
      Node next = starred();
      if (!next) return nullptr;
      elements.push_back(std::move(next));
    }
    if (!accept_op(")")) return nullptr;
    return opaque(sum_of(elements) + 2);
  }

  const std::vector<ExprToken>& tokens_;
  std::size_t pos_ = 0;
};

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool all_digits(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::vector<ExprToken>> tokenize_expression(std::string_view text) { return Tokenizer(text).run(); }

std::unique_ptr<SyntaxNode> parse_expression(const std::vector<ExprToken>& tokens) {
  // The list must end with End, as tokenize_expression produces it; Parser relies on that for
  // peek's clamping.
  if (tokens.empty() || tokens.back().kind != TokenKind::End) return nullptr;
  return Parser(tokens).input();
}

std::size_t node_count(const SyntaxNode& node) {
  switch (node.kind) {
    case SyntaxKind::Integer:
    case SyntaxKind::Float:
    case SyntaxKind::Constant: return 1;
    case SyntaxKind::Name: return 2;
    case SyntaxKind::Binary:
    case SyntaxKind::Unary:
    case SyntaxKind::Call: {
      // Example: f(x, k=1) has keyword count 1 + 1 = 2 and one positional name, so 3 + 2 + 2 = 7.
      std::size_t total = node.kind == SyntaxKind::Call ? 3 + node.count : 2;
      for (const auto& child : node.children) total += node_count(*child);
      return total;
    }
    case SyntaxKind::Opaque: return node.count;
  }
  return 0;
}

std::optional<std::string> strip_digit_underscores(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '_') {
      out += text[i];
      continue;
    }
    // An underscore must sit between two hex digits, so '1_000' becomes '1000' while '1__0', '_1'
    // and '1_' fail. Hex letters count because the caller has already lowercased the text.
    if (i == 0 || i + 1 == text.size() || !is_hex_digit(text[i - 1]) || !is_hex_digit(text[i + 1])) return std::nullopt;
  }
  return out;
}

std::unique_ptr<SyntaxNode> parse_number_literal(std::string_view literal) {
  std::string lowered(literal);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // A trailing j marks an imaginary literal. The rest must itself be a valid number, and the
  // result is an opaque Constant.
  if (!lowered.empty() && lowered.back() == 'j') {
    if (!parse_number_literal(std::string_view(lowered).substr(0, lowered.size() - 1))) return nullptr;
    return make(SyntaxKind::Constant);
  }
  const std::optional<std::string> stripped = strip_digit_underscores(lowered);
  if (!stripped) return nullptr;
  const std::string& text = *stripped;
  if (all_digits(text)) {
    // Leading zeros are rejected unless every digit is zero, so '0' and '00' pass while '007'
    // fails.
    if (text.size() > 1 && text[0] == '0' && text.find_first_not_of('0') != std::string::npos) return nullptr;
    Node node = make(SyntaxKind::Integer);
    node->integer = mpz_class(text, 10);
    return node;
  }
  // Anything that is not all digits must be a decimal float: at most one dot, digits only before
  // an optional e, and after it an optionally signed digit run. Prefixed literals such as '0x1f'
  // therefore fail.
  const std::size_t e = text.find('e');
  const std::string_view mantissa = std::string_view(text).substr(0, e);
  if (e != std::string::npos) {
    std::string_view exponent = std::string_view(text).substr(e + 1);
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
    if (!all_digits(exponent)) return nullptr;
  }
  if (mantissa.empty() || mantissa == "." || std::ranges::count(mantissa, '.') > 1) return nullptr;
  if (!std::ranges::all_of(mantissa, [](char c) { return c == '.' || (c >= '0' && c <= '9'); })) return nullptr;
  Node node = make(SyntaxKind::Float);
  // Example: '1.5e-3' splits into mantissa '1.5' and exponent '3', and strtod gives 0.0015.
  node->number = std::strtod(text.c_str(), nullptr);
  return node;
}

}  // namespace ov::sym
