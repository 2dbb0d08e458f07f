/*
 * Turns an Expr tree into text by recursive dispatch. expr_str picks a printer by kind, and the
 * sum, product and power printers call back into expr_str for each part. Sums are reordered for
 * display only. Products gather a leading rational coefficient and any negative-rational powers
 * into a numerator and a denominator. Powers add parentheses around compound bases and spell
 * exponents 1/2, -1 and -1/2 as sqrt or a reciprocal.
 */
#include "engine/symbolic/expr_print.hpp"

#include "engine/symbolic/expr_order.hpp"
#include "engine/symbolic/expr_power.hpp"

namespace ov::sym {

namespace {

// The total degree of a sum term over all its symbols, for display order.
mpq_class print_degree(const Expr& e) {
  // Only symbols and symbol powers with a rational exponent add degree, and a product adds up its
  // factors. So 3*x**2*y gives 0 + 2 + 1 = 3, and a function call or a constant gives 0.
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
  // Higher total degree comes first. Between equal degrees a non-rational term goes before a
  // rational one, so the constant of x**2 + x + 1 is printed last.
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
  // The coefficient p/q is the first factor when it is a rational (as
  // split_coefficient gives it); the other factors keep their stored order.
  const std::vector<Expr>& factors = e.terms();
  // The product must hold at least one factor, since front() is read unconditionally.
  const bool has_coefficient = factors.front().is_rational();
  static const mpq_class one = 1;
  const mpq_class& c = has_coefficient ? factors.front().as_rational() : one;
  std::vector<std::string> top, bottom;
  std::vector<std::string> shown_factors, shown_denominator;
  for (std::size_t i = has_coefficient ? 1 : 0; i < factors.size(); ++i) {
    const Expr& f = factors[i];
    // A factor with a negative rational exponent goes below the line with its exponent negated, so
    // y**-2 is printed there as y**2.
    if (f.kind() == ExprKind::Power && f.exponent().is_rational() && f.exponent().as_rational() < 0)
      shown_denominator.push_back(
          parenthesised_if_sum(pow_expr(f.base(), Expr::rational(-f.exponent().as_rational()))));
    else
      shown_factors.push_back(parenthesised_if_sum(f));
  }
  // The coefficient's numerator is written only when its magnitude is not 1 or when nothing else
  // is on top. For example, coefficient 1 with only x**-1 gives '1/x'. The sign is stripped here
  // and put in front of the whole text instead.
  if (mpz_cmpabs_ui(c.get_num_mpz_t(), 1) != 0 || shown_factors.empty()) {
    top.push_back(c.get_num().get_str());
    if (top.back().front() == '-') top.back().erase(0, 1);
  }
  top.insert(top.end(), shown_factors.begin(), shown_factors.end());
  if (c.get_den() != 1) bottom.push_back(c.get_den().get_str());
  bottom.insert(bottom.end(), shown_denominator.begin(), shown_denominator.end());

  auto joined = [](const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& s : parts) {
      if (!out.empty()) out += '*';
      out += s;
    }
    return out;
  };
  // Example: coefficient -2/3 with factors x and y**-1 gives top 2, x and bottom 3, y, which
  // prints as '-2*x/(3*y)'.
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
      // A fraction or negative number as base is parenthesised, as in (1/2)**x and (-2)**x, while
      // 2**x is not.
      if (b.as_rational().get_den() != 1 || b.as_rational() < 0) shown = "(" + own + ")";
      break;
    default: break;
  }
  switch (x.kind()) {
    case ExprKind::Rational: {
      const mpq_class& r = x.as_rational();
      // The sqrt forms use the bare base text because the call's own parentheses group it. Any
      // other negative or non-integer exponent, such as -2 or 2/3, is printed inside parentheses.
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
      // function_names is indexed by the enum's numeric value, so its entries must follow the
      // enum's order.
      return std::string(function_names[static_cast<int>(e.function())]) + "(" + expr_str(e.argument()) + ")";
    case ExprKind::Sum: return sum_str(e);
    case ExprKind::Product: return product_str(e);
    case ExprKind::Power: return power_str(e);
  }
  return {};
}

}  // namespace ov::sym
