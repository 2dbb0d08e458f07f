// A small prefix notation for building expressions through the canonical
// constructors, shared by the symbolic tests and the SymPy/mpmath tables
// (tests/oracles/symbolic.py reads the same notation):
//
//   3  -2  1/2  pi  E  zoo  nan  x  x_1        atoms
//   (add a b ...)  (mul a b ...)               build_sum, build_product
//   (pow a b)  (div a b)  (neg a)  (sqrt a)    pow_expr, div_expr, neg_expr, sqrt_expr
//   (sin a) ... (Abs a)                        apply_function by name
//
// and the stored form of an expression, which shows the canonical order the
// printer hides: [+ 2 x], [* -1 x y], [^ x 2], sin(x).
#pragma once

#include <cctype>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_function.hpp"
#include "engine/symbolic/expr_power.hpp"

namespace ov::sym::testing {

class PrefixReader {
 public:
  explicit PrefixReader(std::string_view text) : text_(text) {}

  Expr read() {
    Expr e = next();
    skip_space();
    if (pos_ != text_.size()) fail("trailing text");
    return e;
  }

 private:
  Expr next() {
    skip_space();
    if (pos_ >= text_.size()) fail("unexpected end");
    if (text_[pos_] != '(') return atom(word());
    ++pos_;
    const std::string head = word();
    std::vector<Expr> args;
    for (skip_space(); pos_ < text_.size() && text_[pos_] != ')'; skip_space()) args.push_back(next());
    if (pos_ >= text_.size()) fail("missing )");
    ++pos_;
    auto arity = [&](std::size_t n) {
      if (args.size() != n) fail(head + " takes " + std::to_string(n));
    };
    if (head == "add") return build_sum(std::move(args));
    if (head == "mul") return build_product(std::move(args));
    if (head == "pow") return arity(2), pow_expr(args[0], args[1]);
    if (head == "div") return arity(2), div_expr(args[0], args[1]);
    if (head == "neg") return arity(1), neg_expr(args[0]);
    if (head == "sqrt") return arity(1), sqrt_expr(args[0]);
    for (std::size_t id = 0; id < function_names.size(); ++id)
      if (function_names[id] == head) return arity(1), apply_function(static_cast<FunctionId>(id), args[0]);
    fail("unknown head " + head);
    return {};
  }

  static Expr atom(const std::string& w) {
    if (w == "pi") return Expr::pi();
    if (w == "E") return Expr::e();
    if (w == "zoo") return Expr::complex_infinity();
    if (w == "nan") return Expr::nan();
    if (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-') return Expr::rational(mpq_class(w));
    return Expr::symbol(w);
  }

  std::string word() {
    skip_space();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) && text_[pos_] != '(' &&
           text_[pos_] != ')')
      ++pos_;
    if (pos_ == start) fail("a word is expected");
    return std::string(text_.substr(start, pos_ - start));
  }

  void skip_space() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw std::invalid_argument(what + " at " + std::to_string(pos_) + " in " + std::string(text_));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

inline Expr prefix(std::string_view text) { return PrefixReader(text).read(); }

inline std::string stored(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Rational: return e.as_rational().get_str();
    case ExprKind::Pi: return "pi";
    case ExprKind::E: return "E";
    case ExprKind::Symbol: return e.symbol_name();
    case ExprKind::ComplexInfinity: return "zoo";
    case ExprKind::NaN: return "nan";
    case ExprKind::Sum:
    case ExprKind::Product: {
      std::string out = e.kind() == ExprKind::Sum ? "[+" : "[*";
      for (const Expr& part : e.terms()) out += " " + stored(part);
      return out + "]";
    }
    case ExprKind::Power: return "[^ " + stored(e.base()) + " " + stored(e.exponent()) + "]";
    case ExprKind::Function:
      return std::string(function_names[static_cast<int>(e.function())]) + "(" + stored(e.argument()) + ")";
  }
  return {};
}

}  // namespace ov::sym::testing
