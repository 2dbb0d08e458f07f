#include "engine/symbolic/expr.hpp"

#include "engine/base/exact.hpp"

#include <cassert>
#include <cmath>
#include <numbers>

namespace ov::sym {

namespace {

base::Rc<const ExprNode> make_node(ExprKind kind) {
  auto node = base::Rc<ExprNode>::make();
  node->kind = kind;
  return base::Rc<const ExprNode>::adopt(node.release());
}

template <class Payload>
base::Rc<const ExprNode> make_node(ExprKind kind, Payload payload) {
  auto node = base::Rc<ExprNode>::make();
  node->kind = kind;
  node->payload = std::move(payload);
  return base::Rc<const ExprNode>::adopt(node.release());
}

}  // namespace

Expr::Expr() : Expr(rational(mpq_class(0))) {}

Expr Expr::rational(mpq_class value) {
  value.canonicalize();
  return Expr(make_node(ExprKind::Rational, std::move(value)));
}
Expr Expr::integer(long value) { return rational(mpq_class(value)); }
Expr Expr::pi() { return Expr(make_node(ExprKind::Pi)); }
Expr Expr::e() { return Expr(make_node(ExprKind::E)); }
Expr Expr::symbol(std::string name) {
  return Expr(make_node(ExprKind::Symbol, base::Rc<SharedText>::make(std::move(name))));
}
Expr Expr::complex_infinity() { return Expr(make_node(ExprKind::ComplexInfinity)); }
Expr Expr::nan() { return Expr(make_node(ExprKind::NaN)); }
Expr Expr::sum_of(std::vector<Expr> terms) {
  return Expr(make_node(ExprKind::Sum, base::Rc<ExprList>::make(std::move(terms))));
}
Expr Expr::product_of(std::vector<Expr> factors) {
  return Expr(make_node(ExprKind::Product, base::Rc<ExprList>::make(std::move(factors))));
}
Expr Expr::power_of(Expr base, Expr exponent) {
  return Expr(make_node(ExprKind::Power, PowerParts{std::move(base), std::move(exponent)}));
}
Expr Expr::function_of(FunctionId id, Expr argument) {
  return Expr(make_node(ExprKind::Function, FunctionParts{id, std::move(argument)}));
}
Expr Expr::share(const ExprNode* node) { return Expr(base::Rc<const ExprNode>::share(node)); }

ExprKind Expr::kind() const { return node_->kind; }

const mpq_class& Expr::as_rational() const {
  assert(kind() == ExprKind::Rational);
  return std::get<mpq_class>(node_->payload);
}
const std::string& Expr::symbol_name() const {
  assert(kind() == ExprKind::Symbol);
  return std::get<base::Rc<SharedText>>(node_->payload)->text;
}
const std::vector<Expr>& Expr::terms() const {
  assert(kind() == ExprKind::Sum || kind() == ExprKind::Product);
  return std::get<base::Rc<ExprList>>(node_->payload)->items;
}
bool Expr::shares_terms_with(const Expr& other) const {
  return std::get<base::Rc<ExprList>>(node_->payload).get() == std::get<base::Rc<ExprList>>(other.node_->payload).get();
}
const Expr& Expr::base() const { return std::get<PowerParts>(node_->payload).base; }
const Expr& Expr::exponent() const { return std::get<PowerParts>(node_->payload).exponent; }
FunctionId Expr::function() const { return std::get<FunctionParts>(node_->payload).id; }
const Expr& Expr::argument() const { return std::get<FunctionParts>(node_->payload).argument; }

namespace {
bool same_or_equal(const Expr& x, const Expr& y) { return x.node_ptr() == y.node_ptr() || expr_equal(x, y); }
}  // namespace

bool expr_equal(const Expr& x, const Expr& y) {
  if (x.kind() != y.kind()) return false;
  switch (x.kind()) {
    case ExprKind::Rational:
      return x.as_rational() == y.as_rational();
    case ExprKind::Pi:
    case ExprKind::E:
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN:
      return true;
    case ExprKind::Symbol:
      return x.symbol_name() == y.symbol_name();
    case ExprKind::Sum:
    case ExprKind::Product: {
      if (x.shares_terms_with(y)) return true;
      const auto& a = x.terms();
      const auto& b = y.terms();
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!expr_equal(a[i], b[i])) return false;
      return true;
    }
    case ExprKind::Power:
      return same_or_equal(x.base(), y.base()) && same_or_equal(x.exponent(), y.exponent());
    case ExprKind::Function:
      return x.function() == y.function() && same_or_equal(x.argument(), y.argument());
  }
  return false;
}

// A plain infix text; the symbolic layer's printer refines the layout of
// sums, products and powers.
std::string expr_str(const Expr& x) {
  auto wrapped = [](const Expr& part) {
    const ExprKind k = part.kind();
    bool atomic = k == ExprKind::Symbol || k == ExprKind::Pi || k == ExprKind::E || k == ExprKind::Function ||
                  (k == ExprKind::Rational && part.as_rational().get_den() == 1 && part.as_rational() >= 0);
    return atomic ? expr_str(part) : "(" + expr_str(part) + ")";
  };
  switch (x.kind()) {
    case ExprKind::Rational:
      return x.as_rational().get_str();
    case ExprKind::Pi:
      return "pi";
    case ExprKind::E:
      return "E";
    case ExprKind::Symbol:
      return x.symbol_name();
    case ExprKind::ComplexInfinity:
      return "zoo";
    case ExprKind::NaN:
      return "nan";
    case ExprKind::Sum:
    case ExprKind::Product: {
      std::string out;
      const char* joint = x.kind() == ExprKind::Sum ? " + " : "*";
      for (const Expr& term : x.terms()) {
        if (!out.empty()) out += joint;
        out += x.kind() == ExprKind::Sum ? expr_str(term) : wrapped(term);
      }
      return out;
    }
    case ExprKind::Power:
      return wrapped(x.base()) + "**" + wrapped(x.exponent());
    case ExprKind::Function:
      return std::string(function_names[static_cast<int>(x.function())]) + "(" + expr_str(x.argument()) + ")";
  }
  return {};
}

namespace {

double rational_to_double(const mpq_class& q) { return base::nearest_double(q); }

double apply_function(FunctionId id, double v) {
  switch (id) {
    case FunctionId::Sin: return std::sin(v);
    case FunctionId::Cos: return std::cos(v);
    case FunctionId::Tan: return std::tan(v);
    case FunctionId::Sec: return 1.0 / std::cos(v);
    case FunctionId::Csc: return 1.0 / std::sin(v);
    case FunctionId::Cot: return 1.0 / std::tan(v);
    case FunctionId::Asin: return std::asin(v);
    case FunctionId::Acos: return std::acos(v);
    case FunctionId::Atan: return std::atan(v);
    case FunctionId::Sinh: return std::sinh(v);
    case FunctionId::Cosh: return std::cosh(v);
    case FunctionId::Tanh: return std::tanh(v);
    case FunctionId::Exp: return std::exp(v);
    case FunctionId::Log: return std::log(v);
    case FunctionId::Abs: return std::fabs(v);
  }
  return std::nan("");
}

}  // namespace

// A direct evaluation in doubles; the symbolic layer's evaluation refines
// the handling of real domains.
std::expected<double, EvalFailure> expr_eval_f64(const Expr& x) {
  switch (x.kind()) {
    case ExprKind::Rational:
      return rational_to_double(x.as_rational());
    case ExprKind::Pi:
      return std::numbers::pi;
    case ExprKind::E:
      return std::numbers::e;
    case ExprKind::Symbol:
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN:
      return std::unexpected(EvalFailure::NoValue);
    case ExprKind::Sum:
    case ExprKind::Product: {
      double total = x.kind() == ExprKind::Sum ? 0.0 : 1.0;
      for (const Expr& term : x.terms()) {
        auto v = expr_eval_f64(term);
        if (!v) return v;
        total = x.kind() == ExprKind::Sum ? total + *v : total * *v;
      }
      return total;
    }
    case ExprKind::Power: {
      auto b = expr_eval_f64(x.base());
      if (!b) return b;
      auto e = expr_eval_f64(x.exponent());
      if (!e) return e;
      double v = std::pow(*b, *e);
      if (std::isnan(v) && !std::isnan(*b) && !std::isnan(*e)) return std::unexpected(EvalFailure::NotReal);
      return v;
    }
    case ExprKind::Function: {
      auto a = expr_eval_f64(x.argument());
      if (!a) return a;
      return apply_function(x.function(), *a);
    }
  }
  return std::unexpected(EvalFailure::NoValue);
}

}  // namespace ov::sym
