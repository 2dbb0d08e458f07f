/*
 * Converts between native procedure inputs and runtime values, and from returned runtime values to
 * JSON. value_from_input builds a new runtime value for each alternative of the input variant,
 * with matrices as lists of Float lists and edges as tuples. JsonBuilder walks a value
 * recursively, keeping a stack of the lists, sets and dicts it is inside so a container that
 * reappears within itself becomes null instead of recursing forever. value_to_json and
 * values_to_json each start with a fresh builder, so no state carries between calls.
 * take_name_keyword removes the first "name" keyword pair from a keyword list.
 */
#include "engine/runtime/procedure_io.hpp"

#include <algorithm>
#include <string_view>
#include <type_traits>

#include "engine/base/exact.hpp"
#include "engine/runtime/mpf.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_eval.hpp"
#include "engine/symbolic/expr_print.hpp"
#include "engine/symbolic/poly.hpp"

namespace ov::rt {

// Dispatches on the held alternative at compile time; each text, list and tuple produced is a new
// runtime value.
ScriptValue value_from_input(const NativeInput& input) {
  return std::visit(
      [](const auto& payload) -> ScriptValue {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, double>) {
          return ScriptValue::from_float(payload);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return ScriptValue::from_int(payload);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return new_str(payload);
        } else if constexpr (std::is_same_v<T, bool>) {
          return ScriptValue::from_bool(payload);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          return float_list_value(payload);
        } else if constexpr (std::is_same_v<T, std::vector<std::vector<double>>>) {
          Items rows;
          rows.reserve(payload.size());
          for (const std::vector<double>& row : payload) rows.push_back(float_list_value(row));
          return new_list(std::move(rows));
        } else {
          // Fails to compile if an alternative is added to NativeInput without a branch above.
          static_assert(std::is_same_v<T, std::vector<Edge>>);
          Items edges;
          edges.reserve(payload.size());
          for (const Edge& edge : payload) {
            Items parts{new_str(edge.a), new_str(edge.b)};
            // An edge tuple has two items, or three when a weight is present.
            if (edge.weight) parts.push_back(ScriptValue::from_float(*edge.weight));
            edges.push_back(new_tuple(std::move(parts)));
          }
          return new_list(std::move(edges));
        }
      },
      input);
}

namespace {

// A finite double as a JSON number, with -0.0 written as 0.0; null otherwise.
json::Value float_json(double x) { return json::Value::number(x + 0.0); }

// The conversion keeps the containers it is inside, so a list, set or dict
// that holds itself ends in null instead of recursing without end.
class JsonBuilder {
 public:
  // Each container visit holds a shared borrow of that container for the whole walk of its items.
  json::Value convert(const ScriptValue& value) {
    switch (value.kind()) {
      case Kind::None: return json::Value::null();
      case Kind::Bool: return json::Value::boolean(value.as_bool());
      case Kind::Int: return json::Value::integer(value.as_int());
      // Digits come from a checked conversion that can refuse very long integers, giving null;
      // otherwise they are written as a raw number literal so no precision is lost to a double.
      case Kind::BigInt: {
        Fallible<std::string> digits = int_to_decimal_checked(value.as_big_int());
        if (!digits) return json::Value::null();
        return json::Value::number_literal(std::move(*digits));
      }
      case Kind::Float: return float_json(value.as_float());
      case Kind::Complex: {
        json::Object parts;
        parts.push_back("re", float_json(value.real()));
        parts.push_back("im", float_json(value.imag()));
        return json::Value::object(std::move(parts));
      }
      // A Fraction is written as its nearest double, so 1/3 becomes 0.3333333333333333.
      case Kind::Fraction: return float_json(base::nearest_double(value.as_fraction()));
      case Kind::Str: return json::Value::string(std::string(value.as_str()));
      case Kind::List: {
        // Cycle check by cell identity; each entered() that returns false is paired with leave()
        // around the converted result.
        if (entered(value)) return json::Value::null();
        SharedBorrow borrow(value.list().borrow);
        return leave(json::Value::array(convert_all(value.list().items)));
      }
      case Kind::Set: {
        if (entered(value)) return json::Value::null();
        SharedBorrow borrow(value.set().borrow);
        return leave(json::Value::array(convert_all(value.set().items)));
      }
      case Kind::Tuple: return json::Value::array(convert_all(value.tuple().items));
      case Kind::Dict: {
        if (entered(value)) return json::Value::null();
        SharedBorrow borrow(value.dict().borrow);
        json::Object members;
        // Keys are written as their str text, whatever their kind.
        for (const auto& [key, item] : value.dict().pairs) members.insert(value_str(key), convert(item));
        return leave(json::Value::object(std::move(members)));
      }
      case Kind::Function:
      case Kind::Pattern:
      case Kind::Match: return json::Value::null();
      case Kind::Expr: {
        const sym::Expr x = value.as_expr();
        // An expression without symbols is written as a number when it evaluates to a double;
        // anything else is written as its printed text.
        if (sym::has_no_symbols(x)) {
          if (auto number = sym::expr_eval_f64(x)) return float_json(*number);
        }
        return json::Value::string(sym::expr_str(x));
      }
      case Kind::Poly: return json::Value::string(sym::expr_str(sym::poly_to_expr(value.poly())));
      case Kind::Mpf: return float_json(mpf_to_f64(value.mpf()));
    }
    // Reached only by a kind outside the enumerated cases.
    return json::Value::null();
  }

  json::Array convert_all(std::span<const ScriptValue> items) {
    json::Array out;
    out.reserve(items.size());
    for (const ScriptValue& item : items) out.push_back(convert(item));
    return out;
  }

 private:
  // Whether the container is already being converted; if not, it is now.
  bool entered(const ScriptValue& container) {
    // Compares cell pointers, so two distinct equal lists both convert, and one list placed twice
    // side by side converts twice, since it is popped after its first visit; only nesting inside
    // itself yields null.
    if (std::find(path_.begin(), path_.end(), container.cell()) != path_.end()) return true;
    path_.push_back(container.cell());
    return false;
  }
  json::Value leave(json::Value converted) {
    path_.pop_back();
    return converted;
  }

  // The cells of the containers currently being converted, outermost first.
  std::vector<const RcBase*> path_;
};

}  // namespace

json::Value value_to_json(const ScriptValue& value) { return JsonBuilder().convert(value); }

json::Array values_to_json(std::span<const ScriptValue> items) { return JsonBuilder().convert_all(items); }

std::optional<ScriptValue> take_name_keyword(Pairs& keywords) {
  // Keys that are not str are passed over; only the first matching pair is removed, so later
  // duplicates remain in the list.
  const auto found = std::find_if(keywords.begin(), keywords.end(), [](const auto& pair) {
    return pair.first.is_str() && pair.first.as_str() == "name";
  });
  if (found == keywords.end()) return std::nullopt;
  ScriptValue value = std::move(found->second);
  keywords.erase(found);
  return value;
}

}  // namespace ov::rt
