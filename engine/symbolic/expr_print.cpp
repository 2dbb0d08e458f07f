#include "engine/symbolic/expr_print.hpp"

#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_order.hpp"
#include "engine/symbolic/expr_power.hpp"

namespace ov::sym {

namespace {

// The total degree of a sum term over all its symbols, for display order.
mpq_class print_degree(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Symbol: return 1;
    case ExprKind::Power:
      if (e.base().kind() == ExprKind::Symbol && e.exponent().is_rational()) return e.exponent().as_rational();
      return 0;
    case ExprKind::Product: {
      mpq_class total = 0;
      for (const Expr& f : e.terms()) total += print_degree(f);
      return total;
    }
    default: return 0;
  }
}

std::string sum_str(const Expr& e) {
  struct Shown {
    mpq_class degree;
    const Expr* term;
  };
  std::vector<Shown> shown;
  for (const Expr& t : e.terms()) shown.push_back({print_degree(t), &t});
  stable_key_sort(shown, [](const Shown& a, const Shown& b) {
    if (a.degree != b.degree) return a.degree > b.degree;
    return !a.term->is_rational() && b.term->is_rational();
  });
  std::string out;
  for (const Shown& s : shown) {
    const std::string text = expr_str(*s.term);
    if (out.empty())
      out = text;
    else if (text.starts_with('-'))
      out += " - " + text.substr(1);
    else
      out += " + " + text;
  }
  return out;
}

std::string parenthesised_if_sum(const Expr& e) {
  return e.kind() == ExprKind::Sum ? "(" + expr_str(e) + ")" : expr_str(e);
}

std::string product_str(const Expr& e) {
  const auto [c, rest] = split_coefficient(e);
  std::vector<Expr> numerator, denominator;
  auto place = [&](const Expr& f) {
    if (f.kind() == ExprKind::Power && f.exponent().is_rational() && f.exponent().as_rational() < 0)
      denominator.push_back(pow_expr(f.base(), Expr::rational(-f.exponent().as_rational())));
    else
      numerator.push_back(f);
  };
  if (rest.kind() == ExprKind::Product)
    for (const Expr& f : rest.terms()) place(f);
  else
    place(rest);

  const mpz_class p = abs(c.get_num());
  std::vector<std::string> top, bottom;
  if (p != 1 || numerator.empty()) top.push_back(p.get_str());
  for (const Expr& f : numerator) top.push_back(parenthesised_if_sum(f));
  if (c.get_den() != 1) bottom.push_back(c.get_den().get_str());
  for (const Expr& f : denominator) bottom.push_back(parenthesised_if_sum(f));

  auto joined = [](const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& s : parts) out += (out.empty() ? "" : "*") + s;
    return out;
  };
  std::string out = (c < 0 ? "-" : "") + joined(top);
  if (bottom.size() == 1) out += "/" + bottom.front();
  if (bottom.size() > 1) out += "/(" + joined(bottom) + ")";
  return out;
}

std::string power_str(const Expr& e) {
  const Expr& b = e.base();
  const Expr& x = e.exponent();
  const std::string own = expr_str(b);
  std::string shown = own;
  switch (b.kind()) {
    case ExprKind::Sum:
    case ExprKind::Product:
    case ExprKind::Power: shown = "(" + own + ")"; break;
    case ExprKind::Rational:
      if (b.as_rational().get_den() != 1 || b.as_rational() < 0) shown = "(" + own + ")";
      break;
    default: break;
  }
  switch (x.kind()) {
    case ExprKind::Rational: {
      const mpq_class& r = x.as_rational();
      if (r == mpq_class(1, 2)) return "sqrt(" + own + ")";
      if (r == -1) return "1/" + shown;
      if (r == mpq_class(-1, 2)) return "1/sqrt(" + own + ")";
      if (r.get_den() == 1 && r >= 0) return shown + "**" + r.get_str();
      return shown + "**(" + r.get_str() + ")";
    }
    case ExprKind::Pi:
    case ExprKind::E:
    case ExprKind::Symbol: return shown + "**" + expr_str(x);
    default: return shown + "**(" + expr_str(x) + ")";
  }
}

}  // namespace

std::string expr_str(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Rational: return e.as_rational().get_str();
    case ExprKind::Pi: return "pi";
    case ExprKind::E: return "E";
    case ExprKind::Symbol: return e.symbol_name();
    case ExprKind::ComplexInfinity: return "zoo";
    case ExprKind::NaN: return "nan";
    case ExprKind::Function:
      return std::string(function_names[static_cast<int>(e.function())]) + "(" + expr_str(e.argument()) + ")";
    case ExprKind::Sum: return sum_str(e);
    case ExprKind::Product: return product_str(e);
    case ExprKind::Power: return power_str(e);
  }
  return {};
}

}  // namespace ov::sym
