/*
 * Makes expression nodes and reads them back. Each maker fills a fresh node through a mutable
 * handle and then hands it on as a const one, so a node does not change once an Expr holds it.
 * Atoms come from Expr's static makers; compound nodes come from RawNode, which checks only part
 * counts and leaves merging and order to its callers. The accessors take the payload alternative
 * that matches the kind. expr_equal compares structurally, with shortcuts where two handles share
 * a node or a term list.
 */
#include "engine/symbolic/expr.hpp"

#include <cassert>

#include "engine/symbolic/expr_nodes.hpp"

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

// A real node rather than an empty handle, so every accessor can dereference node_.
Expr::Expr() : Expr(rational(mpq_class(0))) {}

Expr Expr::rational(mpq_class value) {
  // Lowest terms with a positive denominator, e.g. 4/-6 becomes -2/3, so equal values compare
  // equal wherever they are met.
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

Expr RawNode::sum(std::vector<Expr> terms) {
  // Fewer than two parts never form a stored sum or product: the builders return a lone part bare.
  assert(terms.size() >= 2);
  return Expr(make_node(ExprKind::Sum, base::Rc<ExprList>::make(std::move(terms))));
}
Expr RawNode::product(std::vector<Expr> factors) {
  assert(factors.size() >= 2);
  return Expr(make_node(ExprKind::Product, base::Rc<ExprList>::make(std::move(factors))));
}
Expr RawNode::power(Expr base, Expr exponent) {
  return Expr(make_node(ExprKind::Power, PowerParts{std::move(base), std::move(exponent)}));
}
Expr RawNode::function(FunctionId id, Expr argument) {
  return Expr(make_node(ExprKind::Function, FunctionParts{id, std::move(argument)}));
}
Expr Expr::share(const ExprNode* node) { return Expr(base::Rc<const ExprNode>::share(node)); }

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
  // Only for two sums or products, whose payload is a list; the same list pointer means the same
  // parts without a walk.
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
      // Pairwise comparison in stored order works because canonical sums and products keep their
      // parts in key order, so equal ones line up.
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
  // Reached only for a kind outside the enumerators.
  return false;
}

}  // namespace ov::sym
