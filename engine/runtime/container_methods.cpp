// The methods of lists, tuples and dicts, and of Expr and Poly values.
//
// A method that changes a list or dict changes the shared body in place, so
// every holder sees it. Searches (which compare items and may read the very
// container through an item that holds it) run under a shared borrow that is
// released before the exclusive borrow of the change is taken. Arguments that
// are iterables are collected into a snapshot before anything is written, so
// l.extend(l), l.update(l) and d.update(d) read the receiver as it was.
// Values taken out of a container are released only after its borrow ends.
#include <gmpxx.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/runtime/containers.hpp"
#include "engine/runtime/equality.hpp"
#include "engine/base/exact.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/symbolic_hook.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/value.hpp"
#include "engine/symbolic/expr.hpp"
#include "engine/symbolic/expr_calculus.hpp"
#include "engine/symbolic/poly.hpp"

namespace ov::rt {

namespace {

ScriptError no_method(std::string_view name) { return ScriptError::unsupported("method ." + std::string(name)); }

// The position of the first item equal to `wanted`.
std::optional<std::size_t> find_equal(const Items& items, const ScriptValue& wanted) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (values_equal(items[i], wanted)) return i;
  return std::nullopt;
}

// The same search over a list's current items, under a shared borrow.
std::optional<std::size_t> find_in_list(ListCell& list, const ScriptValue& wanted) {
  SharedBorrow borrow(list.borrow);
  return find_equal(list.items, wanted);
}

std::optional<std::size_t> find_key(DictCell& dict, const ScriptValue& key) {
  SharedBorrow borrow(dict.borrow);
  for (std::size_t i = 0; i < dict.pairs.size(); ++i)
    if (values_equal(dict.pairs[i].first, key)) return i;
  return std::nullopt;
}

std::size_t list_length(ListCell& list) {
  SharedBorrow borrow(list.borrow);
  return list.items.size();
}

void list_push(ListCell& list, ScriptValue item) {
  ExclusiveBorrow borrow(list.borrow);
  list.items.push_back(std::move(item));
}

// Removes and returns the item at i (which the caller has checked).
ScriptValue list_take(ListCell& list, std::size_t i) {
  ExclusiveBorrow borrow(list.borrow);
  ScriptValue item = std::move(list.items[i]);
  list.items.erase(list.items.begin() + static_cast<std::ptrdiff_t>(i));
  return item;
}

ScriptResult list_pop(ListCell& list, Args args) {
  const std::size_t length = list_length(list);
  if (length == 0) return fail(ScriptError::index());
  if (args.empty()) return list_take(list, length - 1);
  std::int64_t i = OV_TRY(to_index(args[0]));
  const auto signed_length = static_cast<std::int64_t>(length);
  if (i < 0) i += signed_length;
  if (i < 0 || i >= signed_length) return fail(ScriptError::index());
  return list_take(list, static_cast<std::size_t>(i));
}

ScriptResult list_insert(ListCell& list, Args args) {
  std::int64_t i = OV_TRY(to_index(OV_TRY(method_arg(args, 0, "insert"))));
  ScriptValue item = OV_TRY(method_arg(args, 1, "insert"));
  ExclusiveBorrow borrow(list.borrow);
  const auto length = static_cast<std::int64_t>(list.items.size());
  if (i < 0) i = std::max<std::int64_t>(i + length, 0);
  if (i > length) i = length;
  list.items.insert(list.items.begin() + static_cast<std::ptrdiff_t>(i), std::move(item));
  return ScriptValue::none();
}

// Appends each of `items` that no item of the list equals, counting the ones
// appended before it.
void list_add_new(ListCell& list, Items items) {
  for (ScriptValue& item : items)
    if (!find_in_list(list, item)) list_push(list, std::move(item));
}

// expr_contains: structural containment of `target` in `e`.
bool expr_contains(const sym::Expr& e, const sym::Expr& target) {
  if (sym::expr_equal(e, target)) return true;
  switch (e.kind()) {
    case sym::ExprKind::Power: return expr_contains(e.base(), target) || expr_contains(e.exponent(), target);
    case sym::ExprKind::Function: return expr_contains(e.argument(), target);
    case sym::ExprKind::Sum:
    case sym::ExprKind::Product:
      for (const sym::Expr& part : e.terms())
        if (expr_contains(part, target)) return true;
      return false;
    default: return false;
  }
}

// The substitution pairs of a dict's items, in the dict's order; the first
// item that is not a variable and an expression ends the walk with its error.
Fallible<sym::Substitutions> read_substitutions(const ScriptValue& dict) {
  Pairs items;
  {
    SharedBorrow borrow(dict.dict().borrow);
    items = dict.dict().pairs;
  }
  sym::Substitutions pairs;
  for (const auto& [key, value] : items) {
    std::string variable = OV_TRY(expect_variable(key));
    pairs.emplace_back(std::move(variable), OV_TRY(value_to_expr(value)));
  }
  return pairs;
}

// e.subs({old: new, ...}) or e.subs(old, new).
ScriptResult expr_subs(const sym::Expr& e, Args args) {
  if (args.empty()) return fail(ScriptError::type(".subs() missing an argument"));
  sym::Substitutions pairs;
  if (args.size() == 1) {
    if (!args[0].is_dict()) return fail(ScriptError::type("subs() arguments"));
    pairs = OV_TRY(read_substitutions(args[0]));
  } else {
    std::string variable = OV_TRY(expect_variable(args[0]));
    pairs.emplace_back(std::move(variable), OV_TRY(value_to_expr(args[1])));
  }
  return new_expr_value(sym::substitute(e, pairs));
}

// eval(x) of a polynomial with rational coefficients: exact at a rational
// point, else in doubles; both by Horner's rule from the highest degree down.
ScriptResult poly_eval(const sym::PolyRecord& poly, Args args) {
  if (args.empty()) return fail(ScriptError::type("eval() needs a point"));
  const ScriptValue& x = args[0];
  const std::vector<mpq_class>& coefficients = poly.coefficients;
  if (!x.is_float()) {
    if (std::optional<sym::Expr> exact = value_as_expr(x); exact && exact->is_rational())
      return ScriptValue::from_expr(sym::Expr::rational(sym::poly_eval_exact(poly, exact->as_rational())));
  }
  const double v = OV_TRY(value_to_f64(x));
  if (coefficients.empty()) return ScriptValue::from_float(0.0);
  // The sum starts at the leading coefficient rather than at 0 * v + c: the
  // two agree at every finite point, and an infinite point then gives an
  // infinity (x**2 + 1 at inf is inf) instead of the NaN of 0 * inf.
  auto c = coefficients.rbegin();
  double acc = base::nearest_double(*c);
  for (++c; c != coefficients.rend(); ++c) acc = acc * v + base::nearest_double(*c);
  return ScriptValue::from_float(acc);
}

}  // namespace

ScriptResult sequence_method(const ScriptValue& sequence, std::string_view name, Args args) {
  if (name != "index" && name != "count") return fail(no_method(name));
  const ScriptValue wanted = OV_TRY(method_arg(args, 0, name));
  const Items items = OV_TRY(collect_items(sequence));
  if (name == "index") {
    if (auto found = find_equal(items, wanted)) return ScriptValue::from_int(static_cast<std::int64_t>(*found));
    return fail(ScriptError::value(value_repr(wanted) + " is not in list"));
  }
  std::int64_t count = 0;
  for (const ScriptValue& item : items)
    if (values_equal(item, wanted)) ++count;
  return ScriptValue::from_int(count);
}

ScriptResult list_method(const ScriptValue& receiver, std::string_view name, Args args) {
  ListCell& list = receiver.list();
  if (name == "index" || name == "count") return sequence_method(receiver, name, args);
  if (name == "pop") return list_pop(list, args);
  if (name == "append") {
    list_push(list, OV_TRY(method_arg(args, 0, name)));
    return ScriptValue::none();
  }
  if (name == "extend") {
    Items items = OV_TRY(collect_items(OV_TRY(method_arg(args, 0, name))));
    ExclusiveBorrow borrow(list.borrow);
    list.items.insert(list.items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    return ScriptValue::none();
  }
  if (name == "insert") return list_insert(list, args);
  if (name == "remove") {
    const ScriptValue wanted = OV_TRY(method_arg(args, 0, name));
    const std::optional<std::size_t> found = find_in_list(list, wanted);
    if (!found) return fail(ScriptError::value("list.remove(x): x not in list"));
    list_take(list, *found);
    return ScriptValue::none();
  }
  if (name == "add") {
    Items one;
    one.push_back(OV_TRY(method_arg(args, 0, name)));
    list_add_new(list, std::move(one));
    return ScriptValue::none();
  }
  if (name == "update") {
    list_add_new(list, OV_TRY(collect_items(OV_TRY(method_arg(args, 0, name)))));
    return ScriptValue::none();
  }
  if (name == "clear") {
    Items released;
    {
      ExclusiveBorrow borrow(list.borrow);
      released.swap(list.items);
    }
    return ScriptValue::none();
  }
  if (name == "copy") return new_list(OV_TRY(collect_items(receiver)));
  return fail(no_method(name));
}

ScriptResult dict_method(const ScriptValue& receiver, std::string_view name, Args args) {
  DictCell& dict = receiver.dict();
  if (name == "get") {
    const ScriptValue key = OV_TRY(method_arg(args, 0, name));
    {
      SharedBorrow borrow(dict.borrow);
      for (const auto& [k, v] : dict.pairs)
        if (values_equal(k, key)) return v;
    }
    return args.size() >= 2 ? args[1] : ScriptValue::none();
  }
  if (name == "pop") {
    const ScriptValue key = OV_TRY(method_arg(args, 0, name));
    if (const std::optional<std::size_t> found = find_key(dict, key)) {
      std::pair<ScriptValue, ScriptValue> taken;
      {
        ExclusiveBorrow borrow(dict.borrow);
        taken = std::move(dict.pairs[*found]);
        dict.pairs.erase(dict.pairs.begin() + static_cast<std::ptrdiff_t>(*found));
      }
      return std::move(taken.second);
    }
    if (args.size() >= 2) return args[1];
    return fail(ScriptError::key(value_repr(key)));
  }
  if (name == "keys" || name == "values" || name == "items") {
    SharedBorrow borrow(dict.borrow);
    Items snapshot;
    snapshot.reserve(dict.pairs.size());
    for (const auto& [k, v] : dict.pairs) {
      if (name == "keys")
        snapshot.push_back(k);
      else if (name == "values")
        snapshot.push_back(v);
      else
        snapshot.push_back(new_tuple({k, v}));
    }
    return new_list(std::move(snapshot));
  }
  if (name == "copy") {
    SharedBorrow borrow(dict.borrow);
    return new_dict(dict.pairs);
  }
  if (name == "clear") {
    Pairs released;
    {
      ExclusiveBorrow borrow(dict.borrow);
      released.swap(dict.pairs);
    }
    return ScriptValue::none();
  }
  if (name == "update") {
    const ScriptValue other = OV_TRY(method_arg(args, 0, name));
    if (!other.is_dict()) return fail(ScriptError::unsupported("dict.update with a non-dict"));
    // The pairs are read before the first write: the other dict may be this one.
    Pairs pairs;
    {
      SharedBorrow borrow(other.dict().borrow);
      pairs = other.dict().pairs;
    }
    for (auto& [k, v] : pairs) OV_TRY_VOID(set_item(receiver, k, std::move(v)));
    return ScriptValue::none();
  }
  return fail(no_method(name));
}

ScriptResult expr_method(const ScriptValue& receiver, std::string_view name, Args args) {
  const std::string unsupported = "expression method ." + std::string(name);
  if (name == "has") {
    const sym::Expr e = receiver.as_expr();
    for (const ScriptValue& arg : args)
      if (arg.is_expr() && expr_contains(e, arg.as_expr())) return ScriptValue::from_bool(true);
    return ScriptValue::from_bool(false);
  }
  if (name == "subs") return expr_subs(receiver.as_expr(), args);
  if (name == "expand") return new_expr_value(sym::expand_expr(receiver.as_expr()));
  if (name == "evalf") return sym_numeric(receiver);
  if (name == "diff") {
    Items call_args{receiver};
    call_args.insert(call_args.end(), args.begin(), args.end());
    return sym_diff(call_args);
  }
  return fail(ScriptError::unsupported(unsupported));
}

ScriptResult poly_method(const ScriptValue& receiver, std::string_view name, Args args) {
  const sym::PolyRecord& poly = receiver.poly();
  if (poly.irrational_coefficients) {
    if (name == "degree")
      return ScriptValue::from_int(static_cast<std::int64_t>(poly.irrational_coefficients->items.size()) - 1);
    return fail(ScriptError::unsupported("method ." + std::string(name) + " of a polynomial with irrational coefficients"));
  }
  if (name == "degree") {
    if (poly.coefficients.empty()) return ScriptValue::from_float(-std::numeric_limits<double>::infinity());
    return ScriptValue::from_int(static_cast<std::int64_t>(poly.coefficients.size()) - 1);
  }
  if (name == "eval") return poly_eval(poly, args);
  if (name == "diff") return ScriptValue::from_poly(sym::poly_derivative(poly));
  if (name == "monic") return ScriptValue::from_poly(sym::poly_monic(poly));
  return fail(ScriptError::unsupported("polynomial method ." + std::string(name)));
}

}  // namespace ov::rt
