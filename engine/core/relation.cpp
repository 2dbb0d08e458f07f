#include "engine/core/relation.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"
#include "engine/core/coerce.hpp"
#include "engine/core/expr_bounds.hpp"
#include "engine/core/solve.hpp"
#include "engine/core/units.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/work.hpp"

namespace ov::core {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double smallest_normal = 2.2250738585072014e-308;  // 2^-1022
constexpr double polish_epsilon = 2.220446049250313e-16;
constexpr int max_polish_steps = 6;


// Lower case by the root locale's full mapping.
std::string lower_case(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX) / 4) return std::string(text);
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink,
                            nullptr, status);
  return U_FAILURE(status) ? std::string(text) : out;
}

bool inadmissible(std::string_view sign, double x) {
  if (sign == "nonnegative") return x < 0;
  if (sign == "positive") return x <= 0;
  return false;
}

std::string_view sign_word(std::string_view sign) {
  if (sign == "nonnegative") return "zero or more";
  if (sign == "positive") return "greater than zero";
  return "valid";
}

bool finite(ComplexValue z) { return std::isfinite(z.re) && std::isfinite(z.im); }
double modulus(ComplexValue z) { return std::hypot(z.re, z.im); }

// A candidate's value: its arc sines and arc cosines read at +-1 where only
// rounding separates their argument from there (eval_near_branch_points).
std::optional<ComplexValue> finite_value(const NumExpr& expr, const Bindings& values) {
  auto z = eval_near_branch_points(expr, values);
  if (!z || !finite(*z)) return std::nullopt;
  return *z;
}

// The form itself when its value is reliable, else its first reliable variant.
const NumExpr* reliable_expression(const RelationForm& form, const Bindings& values) {
  if (value_is_reliable(form.form, values)) return &form.form;
  for (const NumExpr& variant : form.variants) {
    if (value_is_reliable(variant, values)) return &variant;
  }
  return nullptr;
}

// What the forms left behind when they gave no root.
struct Flags {
  std::optional<double> range;                           // decimal exponent
  std::optional<std::pair<double, double>> impossible;  // sign, decimal exponent
  bool unreliable = false;
  bool range_left = false;  // a value not finite from finite known values, without an estimate
};

// Newton steps on the residual terms, at most six accepted. Gives the
// polished value and its bound, or x0 with an infinite bound when the
// residual cannot be evaluated.
std::pair<double, double> polish(const Relation& relation, const std::string& target, const Bindings& values,
                                 double x0) {
  auto residual = [&](double y) { return residual_sum_at(relation.residual_terms, values, target, y); };
  auto start = residual(x0);
  if (!start) return {x0, infinity};
  double x = x0;
  double r = start->first;
  double eps = start->second;
  double d = 0.0;
  for (int accepted = 0; accepted < max_polish_steps; ++accepted) {
    const double h = std::max(std::fabs(x), 1e-300) * 1e-7;
    auto above = residual(x + h);
    auto below = residual(x - h);
    if (!above || !below) return {x0, infinity};
    d = (above->first - below->first) / (2 * h);
    if (r == 0.0 || 2 * eps >= std::fabs(r) || d == 0.0 || !std::isfinite(d)) break;
    const double next = x - r / d;
    if (!std::isfinite(next) || std::fabs(next - x) > 0.001 * std::max(std::fabs(x), 1e-300)) break;
    auto at_next = residual(next);
    if (!at_next) return {x0, infinity};
    if (std::fabs(at_next->first) >= std::fabs(r)) break;
    x = next;
    r = at_next->first;
    eps = at_next->second;
  }
  const double bound = (d == 0.0 || !std::isfinite(d)) ? infinity : (eps + std::fabs(r)) / std::fabs(d);
  return {x, bound};
}

// The size of an expression's value apart from the conditioning of its
// functions: numbers and symbols at their magnitude, sums adding the sizes of
// their terms, products multiplying those of their factors, a power the size
// of its base raised to the real part of its exponent, and every function at
// 1, the size of its dimensionless value. None when a part has no size.
std::optional<double> natural_size(const NumExpr& expr, const Bindings& values) {
  return std::visit(
      [&](const auto& node) -> std::optional<double> {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, NumExpr::Number>) {
          return std::fabs(node.value);
        } else if constexpr (std::is_same_v<Node, NumExpr::Quotient>) {
          return std::fabs(node.numerator / node.denominator);
        } else if constexpr (std::is_same_v<Node, NumExpr::Complex>) {
          return std::hypot(node.re, node.im);
        } else if constexpr (std::is_same_v<Node, NumExpr::Symbol>) {
          auto value = values.find(node.name);
          if (value == values.end()) return std::nullopt;
          return std::fabs(value->second);
        } else if constexpr (std::is_same_v<Node, NumExpr::Sum>) {
          double size = 0.0;
          for (const NumExpr& term : node.terms) {
            auto term_size = natural_size(term, values);
            if (!term_size) return std::nullopt;
            size += *term_size;
          }
          return size;
        } else if constexpr (std::is_same_v<Node, NumExpr::Product>) {
          double size = 1.0;
          for (const NumExpr& factor : node.factors) {
            auto factor_size = natural_size(factor, values);
            if (!factor_size) return std::nullopt;
            size *= *factor_size;
          }
          return size;
        } else if constexpr (std::is_same_v<Node, NumExpr::Power>) {
          auto base_size = natural_size(*node.base, values);
          auto exponent = eval_complex(*node.exponent, values);
          if (!base_size || !exponent || !std::isfinite(exponent->re)) return std::nullopt;
          return std::pow(*base_size, exponent->re);
        } else {
          return 1.0;
        }
      },
      expr.node);
}

// Whether a value that its rounding bound cannot tell apart from zero is
// zero: the bound must be small beside the size of the expression (a
// difference lost in the rounding of much larger terms, a sine next to its
// zero), within 1e-9 of it, far above the rounding of the steps of any
// formula. A bound that swamps that size (a tangent next to its pole) leaves
// no digit of the value, which is then not zero but unknown. (An arc cosine
// next to 1 reaches zero by the reading of its argument, not by this rule.)
bool zero_within_rounding(const NumExpr& chosen, const Bindings& values, double bound) {
  auto size = natural_size(chosen, values);
  return size && std::isfinite(*size) && bound <= 1e-9 * *size;
}

// Whether a value is an exact zero: 0 with no order of magnitude behind it
// (a zero input, a difference of equal values), not one that underflowed.
bool exact_zero(const NumExpr& expr, const Bindings& values) {
  auto z = eval_near_branch_points(expr, values);
  return z && z->re == 0.0 && z->im == 0.0 && !log10_estimate(expr, values);
}

// Whether the test holds at a node of the tree or at a node below it.
template <class Test>
bool any_node(const NumExpr& expr, const Test& test) {
  if (test(expr)) return true;
  const auto any = [&test](const std::vector<NumExpr>& list) {
    return std::ranges::any_of(list, [&test](const NumExpr& e) { return any_node(e, test); });
  };
  return std::visit(
      [&](const auto& node) -> bool {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, NumExpr::Sum>) {
          return any(node.terms);
        } else if constexpr (std::is_same_v<Node, NumExpr::Product>) {
          return any(node.factors);
        } else if constexpr (std::is_same_v<Node, NumExpr::Power>) {
          return any_node(*node.base, test) || any_node(*node.exponent, test);
        } else if constexpr (std::is_same_v<Node, NumExpr::Function>) {
          return any(node.args);
        } else {
          return false;
        }
      },
      expr.node);
}

// Whether the tree divides by an exact zero (raises it to a negative power)
// or takes its logarithm somewhere: the value is then not a number beyond
// the doubles but none at all.
bool meets_an_exact_zero_pole(const NumExpr& expr, const Bindings& values) {
  return any_node(expr, [&values](const NumExpr& node) {
    if (const auto* power = std::get_if<NumExpr::Power>(&node.node)) {
      auto exponent = eval_near_branch_points(*power->exponent, values);
      return exponent && exponent->re < 0.0 && exact_zero(*power->base, values);
    }
    const auto* function = std::get_if<NumExpr::Function>(&node.node);
    return function && function->code == NumFunction::Log && !function->args.empty() &&
           exact_zero(function->args.front(), values);
  });
}

// Whether a term's value overflows at these values, other than by a division
// by an exact zero.
bool overflows(const NumExpr& term, const Bindings& values) {
  auto z = eval_near_branch_points(term, values);
  return z && !finite(*z) && !meets_an_exact_zero_pole(term, values);
}

// Whether a step of the tree overflows at these values: a finite value taken
// through an infinity (the arc tangent of one, a quotient by one) has lost
// what it stands for.
bool overflows_on_the_way(const NumExpr& expr, const Bindings& values) {
  return any_node(expr, [&values](const NumExpr& node) { return overflows(node, values); });
}

// The order of magnitude behind a value of zero, when the tree gives one: a
// value lost on the way, below the doubles or through a value beyond them
// (a divisor that overflowed), not an exact zero. The zero is the value
// without arc functions read at their ends: such a reading loses nothing.
std::optional<double> lost_zero_magnitude(const NumExpr& expr, const Bindings& values) {
  auto z = eval_complex(expr, values);
  if (!z || z->re != 0.0 || z->im != 0.0) return std::nullopt;
  return log10_estimate(expr, values);
}

}  // namespace

std::optional<std::pair<double, double>> relation_residual(const Relation& relation, const Bindings& values) {
  ComplexValue sum;
  double sizes = 0.0;
  double bounds = 0.0;
  for (const NumExpr& term : relation.residual_terms) {
    auto z = eval_bounded(term, values);
    if (!z || !std::isfinite(z->re) || !std::isfinite(z->im)) return std::nullopt;
    sum.re += z->re;
    sum.im += z->im;
    sizes += std::hypot(z->re, z->im);
    bounds += z->err;
  }
  double bounded = 0.0;
  for (const NumExpr& term : relation.residual_bounded) {
    auto z = eval_complex(term, values);
    if (!z || !finite(*z)) return std::nullopt;
    bounded += modulus(*z);
  }
  const double scale = std::isnan(bounded) ? sizes : std::max(sizes, bounded);
  if (scale > 0) return std::make_pair(modulus(sum) / scale, bounds / scale);
  return std::make_pair(0.0, 0.0);
}

bool relation_holds(std::pair<double, double> residual) {
  return residual.first <= 1e-9 || residual.first <= 4 * residual.second;
}

std::variant<RelationRoot, RelationFailure> solve_for_target(const Relation& relation, const std::string& target,
                                                             const Bindings& values) {
  using F = RelationFailure;
  for (const RelationSymbol& symbol : relation.symbols) {
    auto known = values.find(symbol.name);
    if (known != values.end() && inadmissible(symbol.sign, known->second)) {
      return F{F::InputViolatesSign{symbol.name, known->second}};
    }
  }
  const RelationSymbol* target_symbol = relation.find_symbol(target);
  const std::string sign = target_symbol ? target_symbol->sign : "any";
  const bool positive = sign == "positive";

  auto forms = relation.forms.find(target);
  if (forms == relation.forms.end() || forms->second.empty()) return F{F::NoRealValue{target}};

  std::vector<RelationRoot> roots;
  std::vector<bool> zero_if_lost;  // per root: whether reading it as zero is sound
  std::vector<double> rejected;
  Flags flags;
  const bool finite_known = std::ranges::all_of(values, [](const auto& known) { return std::isfinite(known.second); });

  for (const RelationForm& form : forms->second) {
    const NumExpr* chosen = &form.form;
    auto first = eval_near_branch_points(form.form, values);
    if (!first) continue;
    ComplexValue z = *first;
    bool found_finite = finite(z);
    if (!found_finite) {
      const NumExpr* variant_choice = nullptr;
      ComplexValue variant_value;
      for (const NumExpr& variant : form.variants) {
        if (auto value = finite_value(variant, values)) {
          variant_choice = &variant;
          variant_value = *value;
          break;
        }
      }
      std::optional<ComplexValue> alt_value = form.alt ? finite_value(*form.alt, values) : std::nullopt;
      if (alt_value) {
        chosen = &*form.alt;
        z = *alt_value;
        found_finite = true;
      } else if (variant_choice) {
        chosen = variant_choice;
        z = variant_value;
        found_finite = true;
      }
    }

    if (!found_finite) {
      // Nothing finite: the order of magnitude and sign say why. Without
      // them, finite known values give finite values unless one overflowed
      // on the way (the range rule of the procedures) or the form divides by
      // an exact zero, which has no value.
      flags.range_left = flags.range_left || (finite_known && !meets_an_exact_zero_pole(form.form, values));
      const NumExpr* r = reliable_expression(form, values);
      if (!r) {
        if (contains_log1p(form.form)) flags.unreliable = true;
        continue;
      }
      std::optional<double> m = log10_estimate(*r, values);
      if (!m || *m <= 307) continue;
      std::optional<double> s = sign_of(*r, values);
      if (!s) {
        flags.unreliable = true;
        continue;
      }
      if ((sign == "nonnegative" && *s < 0) || (positive && *s <= 0)) {
        flags.impossible = std::make_pair(*s, *m);
      } else {
        flags.range = *m;
      }
      continue;
    }

    // Accuracy: a variant with a smaller relative bound replaces the choice.
    for (const NumExpr& variant : form.variants) {
      auto chosen_bounded = eval_bounded(*chosen, values);
      auto variant_bounded = eval_bounded(variant, values);
      if (!chosen_bounded || !variant_bounded) continue;
      const ComplexValue zw{variant_bounded->re, variant_bounded->im};
      if (!finite(zw) || modulus(zw) == 0.0) continue;
      const double size = modulus(z);
      const double rc = size == 0.0 ? infinity : chosen_bounded->err / size;
      const double rw = variant_bounded->err / modulus(zw);
      if (rw < rc) {
        chosen = &variant;
        z = zw;
      }
    }

    // Reliability: a reliable variant replaces an unreliable choice.
    if (!value_is_reliable(*chosen, values)) {
      for (const NumExpr& variant : form.variants) {
        if (!value_is_reliable(variant, values)) continue;
        if (auto value = finite_value(variant, values)) {
          chosen = &variant;
          z = *value;
          break;
        }
      }
    }

    // An arc sine or arc cosine whose argument lies within its bound of +-1
    // but farther than rounding alone: the angle stands only where its bound
    // leaves it well determined. That bound is about the square root of twice
    // the argument's: pi and +-pi/2 keep digits, and the answer counts them;
    // 0, at an arc cosine of 1, keeps none.
    if (argument_doubtful_at_an_end(*chosen, values) && !is_well_determined(values, *chosen)) {
      flags.unreliable = true;
      continue;
    }

    if (z.im == 0.0 && std::fabs(z.re) > 0.0 && std::fabs(z.re) < smallest_normal) {
      flags.range = std::log10(std::fabs(z.re));
      continue;
    }

    if (z.re == 0.0 && z.im == 0.0) {
      if (!value_is_reliable(*chosen, values) && contains_log1p(*chosen)) {
        const NumExpr* r = reliable_expression(form, values);
        if (!r) {
          flags.unreliable = true;
          continue;
        }
        if (positive) {
          std::optional<double> m = log10_estimate(*r, values);
          if (m && *m < -307) {
            flags.range = *m;
          } else {
            flags.unreliable = true;
          }
          continue;
        }
      }
      if (positive) {
        std::optional<double> m = log10_estimate(*chosen, values);
        if (m && *m < -307) {
          flags.range = *m;
          continue;
        }
      }
    }

    if (std::fabs(z.im) > 1e-9 * std::max(std::fabs(z.re), 1.0)) continue;

    double x = z.re == 0.0 ? 0.0 : z.re;
    double polish_bound = infinity;
    auto chosen_bounded = eval_bounded(*chosen, values);
    if (x != 0.0 && chosen_bounded && chosen_bounded->err >= std::fabs(x)) {
      if (!zero_within_rounding(*chosen, values, chosen_bounded->err)) {
        flags.unreliable = true;
        continue;
      }
      x = 0.0;
    }
    if (x != 0.0) std::tie(x, polish_bound) = polish(relation, target, values, x);

    // A candidate that breaks the sign rule or misses the relation because a
    // value left the doubles from finite known values says nothing of the
    // inputs (a division by an exact zero has no value): a zero lost below
    // the doubles is out of range, and one lost within them leaves the range,
    // as does a candidate that misses the relation where its form or the
    // check of it (at trial, the values with it) overflows. Notes which and
    // says whether one did.
    Bindings trial = values;
    trial.insert_or_assign(target, x);
    const auto note_lost_range = [&](bool missed) {
      if (!finite_known || meets_an_exact_zero_pole(*chosen, values)) return false;
      const std::optional<double> zero =
          z.re == 0.0 && z.im == 0.0 ? lost_zero_magnitude(*chosen, values) : std::nullopt;
      const auto check_overflows = [&trial](const NumExpr& term) { return overflows(term, trial); };
      if (zero && *zero < -307) {
        flags.range = *zero;
      } else if (zero || (missed && (overflows_on_the_way(*chosen, values) ||
                                     std::ranges::any_of(relation.residual_terms, check_overflows) ||
                                     std::ranges::any_of(relation.residual_bounded, check_overflows)))) {
        flags.range_left = true;
      } else {
        return false;
      }
      return true;
    };
    if (inadmissible(sign, x)) {
      if (!note_lost_range(false)) rejected.push_back(x);
      continue;
    }
    auto residual = relation_residual(relation, trial);
    if (!residual || !relation_holds(*residual)) {
      note_lost_range(true);
      continue;
    }
    const bool duplicate = std::any_of(roots.begin(), roots.end(), [&](const RelationRoot& root) {
      return std::fabs(x - root.value) <= 1e-6 * std::max(std::fabs(root.value), 1.0);
    });
    if (duplicate) continue;
    const double evaluation_bound = chosen_bounded ? chosen_bounded->err : infinity;
    const double bound = std::isnan(polish_bound) ? evaluation_bound : std::min(polish_bound, evaluation_bound);
    roots.push_back(RelationRoot{x, bound});
    zero_if_lost.push_back(zero_within_rounding(*chosen, values, bound));
  }

  if (roots.size() == 1) {
    const RelationRoot root = roots.front();
    if (root.error < std::fabs(root.value) || std::isinf(root.error) || std::isnan(root.error)) return root;
    if (root.value != 0.0 && !zero_if_lost.front()) return F{F::Unreliable{target}};
    if (positive) return F{F::OnlyInadmissible{target, {0.0}}};
    return RelationRoot{0.0, root.error};
  }
  if (roots.size() > 1) {
    std::vector<double> found;
    for (const RelationRoot& root : roots) found.push_back(root.value);
    return F{F::SeveralValues{target, std::move(found)}};
  }
  if (flags.range) return F{F::OutOfRange{target, *flags.range}};
  if (flags.impossible) return F{F::ImpossibleSign{target, flags.impossible->first, flags.impossible->second}};
  if (flags.unreliable) return F{F::Unreliable{target}};
  if (!rejected.empty()) return F{F::OnlyInadmissible{target, std::move(rejected)}};
  if (flags.range_left) return F{F::RangeLeft{target}};
  return F{F::NoRealValue{target}};
}

namespace {

// The texts the path builds from a symbol.
struct SymbolTexts {
  std::string kind_unit;
  std::string message_unit;
  std::string phrase;
};

SymbolTexts symbol_texts(const RelationSymbol& symbol, const Engine& engine) {
  SymbolTexts texts;
  if (const Kind* kind = engine.find_kind(symbol.kind)) texts.kind_unit = kind->unit;
  texts.message_unit = texts.kind_unit == "1" ? std::string() : texts.kind_unit;
  texts.phrase = symbol.desc.empty() ? base::underscores_as_spaces(symbol.kind) : symbol.desc;
  return texts;
}

std::string value_with_unit(double x, const std::string& message_unit) {
  std::string text = base::format_number(x, 4);
  if (!message_unit.empty()) text += " " + message_unit;
  return text;
}

std::string unit_suffix(const std::string& message_unit) {
  return message_unit.empty() ? std::string() : " " + message_unit;
}

const RelationSymbol* symbol_named(const std::vector<RelationSymbol>& symbols, std::string_view name) {
  for (const RelationSymbol& symbol : symbols) {
    if (symbol.name == name) return &symbol;
  }
  return nullptr;
}

constexpr std::string_view hold_sentence = "These inputs cannot all hold at once: check each value and its unit.";

}  // namespace

std::optional<std::string> resolve_quantity_name(const std::vector<RelationSymbol>& symbols, const Engine& engine,
                                                 std::string_view text) {
  for (const RelationSymbol& symbol : symbols) {
    if (symbol.name == text) return symbol.name;
  }
  if (symbols.empty()) return std::nullopt;

  // The single symbol that passes the test, if exactly one does.
  auto only = [&](auto&& test) -> std::optional<std::string> {
    const RelationSymbol* found = nullptr;
    for (const RelationSymbol& symbol : symbols) {
      if (!test(symbol)) continue;
      if (found) return std::nullopt;
      found = &symbol;
    }
    if (!found) return std::nullopt;
    return found->name;
  };

  const std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view kind = text.substr(0, slash);
    std::string_view role = text.substr(slash + 1);
    if (role.empty()) role = "plain";
    return only([&](const RelationSymbol& s) { return s.kind == kind && s.role == role; });
  }

  const std::string normalised = base::underscores_as_spaces(lower_case(base::trim_white_space(text)));
  std::string kind_name = normalised;
  std::replace(kind_name.begin(), kind_name.end(), ' ', '_');
  if (auto found = only([&](const RelationSymbol& s) { return s.kind == kind_name; })) return found;

  auto label = engine.labels.find(normalised);
  if (label != engine.labels.end()) {
    const Label& l = label->second;
    const bool any_with_both = std::any_of(symbols.begin(), symbols.end(), [&](const RelationSymbol& s) {
      return s.kind == l.kind && s.role == l.role;
    });
    if (any_with_both) return only([&](const RelationSymbol& s) { return s.kind == l.kind && s.role == l.role; });
    return only([&](const RelationSymbol& s) { return s.kind == l.kind; });
  }
  return only([&](const RelationSymbol& s) { return lower_case(s.desc) == normalised; });
}

std::string relation_failure_message(const std::vector<RelationSymbol>& symbols, const Engine& engine,
                                     const RelationFailure& failure, const NoteMap& notes) {
  using F = RelationFailure;
  auto texts_of = [&](const std::string& name) {
    const RelationSymbol* symbol = symbol_named(symbols, name);
    return symbol ? std::make_pair(symbol_texts(*symbol, engine), std::string(sign_word(symbol->sign)))
                  : std::make_pair(SymbolTexts{}, std::string(sign_word("any")));
  };
  return std::visit(
      [&](const auto& f) -> std::string {
        using Kind = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<Kind, F::InputViolatesSign>) {
          auto [texts, word] = texts_of(f.name);
          auto note = notes.find(f.name);
          const std::string given = note != notes.end() ? note->second : value_with_unit(f.value, texts.message_unit);
          return texts.phrase + " (" + f.name + ") must be " + word + ", but it was given as " + given +
                 ". Check this input.";
        } else {
          auto [texts, word] = texts_of(f.target);
          const std::string quantity = texts.phrase + " (" + f.target + ")";
          if constexpr (std::is_same_v<Kind, F::OnlyInadmissible>) {
            return "with these inputs, " + quantity + " would come out as " +
                   value_with_unit(f.values.front(), texts.message_unit) + ", which is impossible: it must be " +
                   word + ". " + std::string(hold_sentence);
          } else if constexpr (std::is_same_v<Kind, F::NoRealValue>) {
            return "with these inputs, no real value of " + quantity +
                   " satisfies the formula (it would need, for example, the square root or logarithm of a "
                   "negative number, or a division by zero). " +
                   std::string(hold_sentence);
          } else if constexpr (std::is_same_v<Kind, F::SeveralValues>) {
            std::vector<std::string> listed;
            for (double x : f.values) listed.push_back(value_with_unit(x, texts.message_unit));
            return "these inputs allow " + std::to_string(f.values.size()) + " values of " + quantity + ": " +
                   base::join_texts(listed, ", ") +
                   ". The formula alone cannot choose between them; use a capability or a condition that tells "
                   "them apart.";
          } else if constexpr (std::is_same_v<Kind, F::OutOfRange>) {
            const std::string about = "with these inputs, " + quantity + " comes out at about 1e" +
                                      base::whole_floor_text(f.exponent) + unit_suffix(texts.message_unit);
            if (f.exponent < 0) {
              return about +
                     ", smaller than the smallest number this program can represent (about 1e-308): it is "
                     "effectively zero.";
            }
            return about + ", larger than the largest number this program can represent (about 1e308).";
          } else if constexpr (std::is_same_v<Kind, F::RangeLeft>) {
            return std::string(range_message) + ".";
          } else if constexpr (std::is_same_v<Kind, F::Unreliable>) {
            return "with these inputs " + quantity +
                   " cannot be computed reliably: nearly equal quantities cancel in the formula and no digit of "
                   "the result survives in double precision. Check each value and its unit.";
          } else {
            return "with these inputs, " + quantity + " would come out at about " + (f.sign < 0 ? "-" : "") +
                   "1e" + base::whole_floor_text(f.exponent) + unit_suffix(texts.message_unit) +
                   ", which is impossible: it must be " + word + ". " + std::string(hold_sentence);
          }
        }
      },
      failure.failure);
}

std::vector<GivenInput> given_inputs(const std::vector<std::string>& known, const Relation& relation,
                                     const Engine& engine, const Bindings& values, const NoteMap& notes) {
  std::vector<GivenInput> given;
  given.reserve(known.size());
  for (const std::string& name : known) {
    const RelationSymbol* symbol = relation.find_symbol(name);
    const Kind* kind = symbol ? engine.find_kind(symbol->kind) : nullptr;
    auto note = notes.find(name);
    auto value = values.find(name);
    given.push_back(GivenInput{name, kind ? kind->unit : std::string(),
                               value != values.end() ? value->second : 0.0,
                               note != notes.end() ? note->second : std::string()});
  }
  return given;
}

namespace {

std::string outcome_of(const RelationFailure& failure) {
  using F = RelationFailure;
  if (std::holds_alternative<F::SeveralValues>(failure.failure)) return "AMBIGUOUS";
  if (std::holds_alternative<F::OutOfRange>(failure.failure) || std::holds_alternative<F::Unreliable>(failure.failure) ||
      std::holds_alternative<F::RangeLeft>(failure.failure)) {
    return "OUT_OF_SCOPE";
  }
  return "INVALID_INPUT";
}

}  // namespace

Answer solve_relation(const Engine& engine, std::string_view key, const Relation& relation,
                      const std::vector<std::pair<std::string, InputValue>>& inputs,
                      const std::optional<std::string>& target_text) {
  const std::string key_text(key);
  std::vector<std::string> descriptions;
  for (const RelationSymbol& symbol : relation.symbols) {
    const SymbolTexts texts = symbol_texts(symbol, engine);
    descriptions.push_back(symbol.name + " (" + base::underscores_as_spaces(symbol.kind) +
                           (symbol.role == "plain" ? std::string() : "/" + symbol.role) + ", " + texts.kind_unit +
                           ")");
  }
  const std::string described = base::join_texts(descriptions, ", ");

  Bindings values;
  std::vector<std::string> known;
  NoteMap notes;
  for (const auto& [name, value] : inputs) {
    std::optional<std::string> resolved = resolve_quantity_name(relation.symbols, engine, name);
    if (!resolved) {
      return failed_answer("INVALID_INPUT",
                           "'" + name + "' is not an input of " + key_text + ". It takes: " + described + ".");
    }
    const Kind* kind = engine.find_kind(relation.find_symbol(*resolved)->kind);
    // A symbol whose kind the knowledge base lacks is a defect of the data.
    if (!kind) return internal_error_answer();
    auto cannot_read = [&] {
      return failed_answer("INVALID_INPUT", "cannot read " + name + "=" + input_value_repr(value) +
                                                ": give a number and a unit of " + base::underscores_as_spaces(kind->name) +
                                                " (e.g. '3 " + kind->unit + "').");
    };
    std::optional<NumberAndUnit> given = read_number_and_unit(value, kind->unit);
    if (!given) return cannot_read();
    auto unit = parse_unit(given->unit);
    if (!unit) return cannot_read();
    if (!same_dimensions(unit->dims, kind->dims)) {
      return failed_answer("INVALID_INPUT", name + " is a " + base::underscores_as_spaces(kind->name) +
                                                ": its unit must be like " + kind->unit + ", not '" + given->unit +
                                                "'.");
    }
    // A value beyond the doubles in SI units would pass for an impossible
    // one in every form: it is refused as an input, as by the procedures.
    const double si_value = to_si(given->number, *unit, kind->difference);
    if (!std::isfinite(si_value)) {
      return failed_answer("INVALID_INPUT", non_finite_input_message(name, value, given->number, si_value));
    }
    if (!values.contains(*resolved)) known.push_back(*resolved);
    values.insert_or_assign(*resolved, si_value);
    const std::string note =
        base::format_number(given->number, 6) + " " + (given->unit_given ? given->unit : std::string());
    notes.insert_or_assign(*resolved, std::string(base::trim_white_space(note)));
  }

  std::optional<std::string> target;
  if (target_text) {
    target = resolve_quantity_name(relation.symbols, engine, *target_text);
    if (!target) {
      return failed_answer("INVALID_INPUT", "target '" + *target_text + "' is not a quantity of " + key_text +
                                                ". It has: " + described + ".");
    }
    if (values.contains(*target)) {
      return failed_answer("INVALID_INPUT", *target + " is given as an input and asked for as the target.");
    }
  }

  std::vector<std::string> assumptions = relation.assumptions;
  for (const RelationSymbol& symbol : relation.symbols) {
    if (values.contains(symbol.name) || symbol.name == target || !symbol.default_value) continue;
    const SymbolDefault& fallback = *symbol.default_value;
    auto unit = parse_unit(fallback.unit);
    if (!unit) continue;
    // A default of a difference kind takes no offset, as a given input of
    // that kind does not: "10 °C" of a temperature rise is 10 K.
    const Kind* kind = engine.find_kind(symbol.kind);
    values.insert_or_assign(symbol.name, to_si(fallback.value, *unit, kind && kind->difference));
    known.push_back(symbol.name);
    notes.insert_or_assign(symbol.name, "default: " + fallback.assumption.value_or(""));
    assumptions.push_back(fallback.assumption ? *fallback.assumption : "default " + symbol.name);
  }

  std::vector<std::string> unknowns;
  for (const RelationSymbol& symbol : relation.symbols) {
    if (!values.contains(symbol.name)) unknowns.push_back(symbol.name);
  }
  if (!target) {
    if (unknowns.size() == 1) {
      target = unknowns.front();
    } else if (std::find(unknowns.begin(), unknowns.end(), relation.lhs) != unknowns.end()) {
      target = relation.lhs;
    }
  }
  if (unknowns.empty()) {
    return failed_answer("INVALID_INPUT", "every quantity of " + key_text +
                                              " is given; leave out the one to compute (or pass target=).");
  }
  std::vector<std::string> others;
  for (const std::string& name : unknowns) {
    if (name != target) others.push_back(name);
  }
  if (!target || !others.empty()) {
    std::vector<std::string> missing;
    for (const std::string& name : others) {
      const RelationSymbol& symbol = *relation.find_symbol(name);
      missing.push_back(name + " (" + (symbol.desc.empty() ? symbol.kind : symbol.desc) + ", " +
                        symbol_texts(symbol, engine).kind_unit + ")");
    }
    const std::string skip = target ? *target : relation.lhs;
    std::vector<std::string> examples;
    for (const RelationSymbol& symbol : relation.symbols) {
      if (symbol.name != skip) examples.push_back(symbol.name + "='... " + symbol_texts(symbol, engine).kind_unit + "'");
    }
    return failed_answer("NEEDS_INPUT", key_text + " needs " + base::join_texts(missing, ", ") + ". Example: solve(" +
                                            rt::str_repr(key_text) + ", " + base::join_texts(examples, ", ") + ").");
  }

  SiList si;
  for (const std::string& name : known) si.emplace_back(name, values.at(name));
  auto refusal = [&](const RelationFailure& failure) {
    Answer answer = failed_answer(outcome_of(failure), relation.name + ": " +
                                                           relation_failure_message(relation.symbols, engine,
                                                                                    failure, notes));
    answer.solved_for = *target;
    answer.si = si;
    return answer;
  };

  // An input (or default) below the normal doubles has lost digits before
  // any step: the range rule of the procedures.
  const auto below_normal = [&values](const std::string& name) { return rt::subnormal_double(values.at(name)); };
  if (std::ranges::any_of(known, below_normal)) return refusal(RelationFailure{RelationFailure::RangeLeft{*target}});

  auto solved = solve_for_target(relation, *target, values);
  if (const auto* failure = std::get_if<RelationFailure>(&solved)) return refusal(*failure);
  const RelationRoot root = std::get<RelationRoot>(solved);
  const double x = root.value;

  Bindings trial = values;
  trial.insert_or_assign(*target, x);
  auto residual = relation_residual(relation, trial);
  if (!residual) return refusal(RelationFailure{RelationFailure::NoRealValue{*target}});
  const bool ok = relation_holds(*residual);

  const RelationSymbol& symbol = *relation.find_symbol(*target);
  const SymbolTexts texts = symbol_texts(symbol, engine);
  const double q = x == 0.0 ? 0.0 : root.error / std::fabs(x);
  if (ok && relation.dimensions_consistent && q > 1e-5) {
    const double digits = std::max(std::floor(-std::log10(q)), 0.0);
    std::string message;
    if (digits >= 2) {
      message = relation.name + ": with these inputs only about " + base::format_number(digits, 17) +
                " significant digits of " + texts.phrase + " (" + *target +
                ") are certain (nearly equal quantities cancel in the formula): " + texts.phrase + " ≈ " +
                base::format_number(x, static_cast<unsigned>(digits)) + unit_suffix(texts.message_unit) +
                ". Give the inputs with more significant digits, or check that they are not almost equal by "
                "mistake.";
    } else {
      message = relation.name + ": with these inputs " + texts.phrase + " (" + *target +
                ") cannot be computed reliably: nearly equal quantities cancel in the formula. Give the inputs "
                "with more significant digits, or check that they are not almost equal by mistake.";
    }
    Answer answer = failed_answer("OUT_OF_SCOPE", message);
    answer.solved_for = *target;
    answer.si = si;
    return answer;
  }
  if (!relation.requires_.empty()) {
    std::vector<std::string> situations;
    for (const std::string& text : relation.requires_) situations.push_back(base::underscores_as_spaces(text));
    assumptions.push_back("the situation is: " + base::join_texts(situations, ", "));
  }

  Answer answer;
  const bool solved_ok = ok && relation.dimensions_consistent;
  answer.outcome = solved_ok ? "SOLVED" : "INTERNAL_ERROR";
  if (solved_ok) answer.value = x;
  answer.unit = texts.kind_unit;
  answer.solved_for = *target;
  answer.target = *target;
  answer.si = std::move(si);
  answer.phrase = texts.phrase;
  answer.assumptions = std::move(assumptions);
  answer.name = relation.name;
  answer.equation = relation.equation;
  answer.given = given_inputs(known, relation, engine, values, notes);
  return answer;
}

}  // namespace ov::core
