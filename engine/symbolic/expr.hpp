// Symbolic expressions: the representation shared by the symbolic layer and
// the runtime's Expr values.
//
// An Expr is a handle to an immutable node; copies share the node. The ten
// variants come in a fixed order, which is also the first criterion of the
// key order of canonical sums and products. The canonicalising constructors
// belong to the symbolic layer; the raw constructors here take their parts
// as given.
#pragma once

#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <expected>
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
  // Raw compound nodes: the caller supplies parts already in canonical form.
  static Expr sum_of(std::vector<Expr> terms);
  static Expr product_of(std::vector<Expr> factors);
  static Expr power_of(Expr base, Expr exponent);
  static Expr function_of(FunctionId id, Expr argument);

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

// Structural equality: same variant and equal parts (nan equals nan here).
bool expr_equal(const Expr& x, const Expr& y);

// The expression's text.
std::string expr_str(const Expr& x);

enum class EvalFailure : std::uint8_t { NoValue, NotReal };
// The expression's value as a double; NoValue when it holds a free symbol,
// zoo or nan.
std::expected<double, EvalFailure> expr_eval_f64(const Expr& x);

}  // namespace ov::sym
