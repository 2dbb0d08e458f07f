// Symbolic expressions: the representation shared by the symbolic layer and
// the runtime's Expr values.
//
// An Expr is a handle to an immutable node; copies share the node. The ten
// variants come in a fixed order, which is also the first criterion of the
// key order of canonical sums and products (expr_order.hpp). Atoms are made
// here; compound nodes only by the canonical constructors (build_sum and
// build_product in expr_build.hpp, pow_expr in expr_power.hpp, apply_function
// in expr_function.hpp), so every expression in memory is canonical.
#pragma once

#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/rc.hpp"

namespace ov::sym {

enum class ExprKind : std::uint8_t { Rational, Pi, E, Symbol, Sum, Product, Power, Function, ComplexInfinity, NaN };

enum class FunctionId : std::uint8_t { Sin, Cos, Tan, Sec, Csc, Cot, Asin, Acos, Atan, Sinh, Cosh, Tanh, Exp, Log, Abs };
inline constexpr std::array<std::string_view, 15> function_names = {
    "sin", "cos", "tan", "sec", "csc", "cot", "asin", "acos", "atan", "sinh", "cosh", "tanh", "exp", "log", "Abs"};

struct ExprNode;
class Expr;

// Shared immutable parts: a symbol's name and the term or factor list of a
// sum or product.
struct SharedText : base::RcBase {
  std::string text;
  explicit SharedText(std::string t) : text(std::move(t)) {}
};
struct ExprList;

class Expr {
 public:
  // The rational 0.
  Expr();
  static Expr rational(mpq_class value);  // canonicalised to lowest terms
  static Expr integer(long value);
  static Expr pi();
  static Expr e();
  static Expr symbol(std::string name);
  static Expr complex_infinity();
  static Expr nan();
  // Adopts a node reference (used by the runtime's Expr values).
  static Expr share(const ExprNode* node);

  ExprKind kind() const;
  const ExprNode& node() const { return *node_; }
  const ExprNode* node_ptr() const { return node_.get(); }

  bool is_rational() const { return kind() == ExprKind::Rational; }
  const mpq_class& as_rational() const;
  const std::string& symbol_name() const;
  const std::vector<Expr>& terms() const;  // Sum terms or Product factors
  bool shares_terms_with(const Expr& other) const;
  const Expr& base() const;      // Power
  const Expr& exponent() const;  // Power
  FunctionId function() const;   // Function
  const Expr& argument() const;  // Function

 private:
  friend struct RawNode;  // the canonical constructors' way to a compound node
  explicit Expr(base::Rc<const ExprNode> node) : node_(std::move(node)) {}
  base::Rc<const ExprNode> node_;
};

struct ExprList : base::RcBase {
  std::vector<Expr> items;
  explicit ExprList(std::vector<Expr> v) : items(std::move(v)) {}
};

struct PowerParts {
  Expr base;
  Expr exponent;
};
struct FunctionParts {
  FunctionId id;
  Expr argument;
};
struct NoPayload {};

struct ExprNode : base::RcBase {
  ExprKind kind;
  std::variant<NoPayload, mpq_class, base::Rc<SharedText>, base::Rc<ExprList>, PowerParts, FunctionParts> payload;
};

inline ExprKind Expr::kind() const { return node_->kind; }

// Whether x is the rational n.
inline bool equals_integer(const Expr& x, long n) { return x.is_rational() && x.as_rational() == n; }

// Structural equality: same variant and equal parts (nan equals nan here).
bool expr_equal(const Expr& x, const Expr& y);

}  // namespace ov::sym
