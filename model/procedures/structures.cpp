// Structural analysis: plane trusses by the method of joints and continuous
// beams by the three-moment equation. Both write their equilibrium as one
// dense linear system and solve it by Gaussian elimination with partial
// pivoting; the truss inputs go through a reader that checks them and turns
// node numbers into indices first.
#include "model/procedures/structures.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "engine/runtime/format.hpp"
#include "engine/runtime/methods.hpp"

namespace me {

namespace {

using ov::rt::fail;
using ov::rt::item;
using ov::rt::Items;
using ov::rt::len;
using ov::rt::lift;
using ov::rt::max_of;
using ov::rt::min_of;
using ov::rt::truthy;
using ov::rt::value_error;

constexpr std::string_view singular_message =
    "the structure is unstable or not statically determinate (singular equilibrium equations)";
constexpr std::string_view nodes_message = "give 3 to 30 nodes as rows 'x y' (m)";
constexpr std::string_view member_pair_message = "members are pairs of node numbers, e.g. 1-2";
constexpr std::string_view loads_message = "each load is a row 'node Fx Fy' (kN)";

// container[key] = value; the value's error first, then the container's and
// the key's, as Python evaluates an assignment.
Fallible<void> store(const Val& container, const Val& key, const Val& value) {
  ScriptValue v = OV_TRY(value.result());
  const ScriptValue c = OV_TRY(container.result());
  const ScriptValue k = OV_TRY(key.result());
  return ov::rt::set_item(c, k, std::move(v));
}

// [v]: a new one-item list.
Val single(const Val& v) {
  if (!v.ok()) return v;
  return ov::rt::new_list({v.value()});
}

// A new list of the values, in order.
ScriptValue list_of(Items items) { return ov::rt::new_list(std::move(items)); }

// The runtime's loop over an iterable value.
Fallible<ov::rt::ValueIter> loop(const Val& iterable) {
  const ScriptValue v = OV_TRY(iterable.result());
  return ov::rt::iter_value(v);
}

// A machine integer for a loop bound.
Fallible<std::int64_t> bound(const Val& v) {
  const ScriptValue value = OV_TRY(v.result());
  return ov::rt::to_index(value);
}

// row[:] of a list: a new list sharing the items.
Val full_slice(const Val& row) {
  return lift([](const ScriptValue& v) { return ov::rt::get_slice(v, std::nullopt, std::nullopt); }, row);
}

// list.append(value)
Fallible<void> append(const ScriptValue& list, const Val& value) {
  const ScriptValue v = OV_TRY(value.result());
  const std::array<ScriptValue, 1> arguments{v};
  OV_TRY(ov::rt::call_method(list, "append", arguments));
  return {};
}

// The text of a value under the empty format specification.
Fallible<std::string> plain_text(const Val& v) {
  const ScriptValue value = OV_TRY(v.result());
  const ScriptValue text = OV_TRY(ov::rt::format_value(value, ""));
  return std::string(text.as_str());
}

// The chained comparison low <= v <= high: the upper test only when the lower
// one holds.
Fallible<bool> within(const Val& low, const Val& v, const Val& high) {
  if (!OV_TRY(truthy(low <= v))) return false;
  return OV_TRY(truthy(v <= high));
}

// The key by which a column's pivot row is chosen: for a candidate row r,
// abs(M[r][col]). It reads M as it stands when called.
ScriptValue pivot_key(const ScriptValue& M, const ScriptValue& col) {
  return ScriptValue::from_function([M, col](std::span<const ScriptValue> arguments) -> ScriptResult {
    if (arguments.empty()) return fail(ov::rt::ScriptError::type("pivot_key() missing an argument"));
    return ov::rt::abs(item(item(M, arguments[0]), col)).result();
  });
}

}  // namespace

ScriptResult solve_linear_system(const Val& A, const Val& b) {
  const Val n = len(A);
  const std::int64_t size = OV_TRY(bound(n));

  // The working matrix: each row of A copied, with its right-hand side
  // appended; only these copies change.
  Items rows;
  ov::rt::ValueIter pairs = OV_TRY(loop(lift(ov::rt::builtin_enumerate, A)));
  while (const auto pair = pairs.next()) {
    const Items parts = OV_TRY(ov::rt::collect_items(*pair));  // (i, row)
    const Val copy = full_slice(parts.at(1));
    const Val rhs = item(b, parts.at(0));
    rows.push_back(OV_TRY((copy + single(rhs)).result()));
  }
  const ScriptValue M = list_of(std::move(rows));

  // The singularity threshold is relative to the largest coefficient.
  Items magnitudes;
  ov::rt::ValueIter row_loop = OV_TRY(loop(A));
  while (const auto row = row_loop.next()) {
    ov::rt::ValueIter entry_loop = OV_TRY(ov::rt::iter_value(*row));
    while (const auto entry = entry_loop.next()) magnitudes.push_back(OV_TRY(ov::rt::builtin_abs(*entry)));
  }
  const Val largest = max_of({list_of(std::move(magnitudes))});
  const Val scale = OV_TRY(truthy(largest)) ? largest : Val(1.0);

  for (std::int64_t column = 0; column < size; ++column) {
    const Val col(column);
    // The row of largest magnitude at or below the diagonal; the first on a tie.
    const Val p = lift(ov::rt::builtin_min_max_key, Val(range_list(column, size, 1)), Val(pivot_key(M, col.value())));
    if (OV_TRY(truthy(ov::rt::abs(item(item(M, p), col)) <= Val(1e-12) * scale))) {
      return fail(value_error(singular_message));
    }

    // M[col], M[p] = M[p], M[col]
    const Val pair = lift(
        [](const ScriptValue& u, const ScriptValue& v) {
          return ov::rt::new_tuple({u, v});
        },
        item(M, p), item(M, col));
    const Items swapped = OV_TRY(ov::rt::collect_items(OV_TRY(pair.result())));
    OV_TRY_VOID(store(M, col, swapped.at(0)));
    OV_TRY_VOID(store(M, p, swapped.at(1)));

    const std::int64_t first = OV_TRY(bound(col + Val(1)));
    for (std::int64_t r = first; r < size; ++r) {
      const Val f = item(item(M, Val(r)), col) / item(item(M, col), col);
      if (!OV_TRY(truthy(f))) continue;
      const std::int64_t stop = OV_TRY(bound(n + Val(1)));
      const Val row_r = item(M, Val(r));
      const Val pivot_row = item(M, col);
      for (std::int64_t k = column; k < stop; ++k) {
        OV_TRY_VOID(store(row_r, Val(k), item(row_r, Val(k)) - f * item(pivot_row, Val(k))));
      }
    }
  }

  // Back substitution from the last row; the known terms of each row are
  // added exactly.
  const Val x = single(Val(0.0)) * n;
  const std::int64_t start = OV_TRY(bound(n - Val(1)));
  const std::int64_t stop = OV_TRY(bound(-Val(1)));
  const std::int64_t step = OV_TRY(bound(-Val(1)));
  for (std::int64_t i = start; i > stop; i += step) {
    const Val row = item(M, Val(i));
    Items terms;
    const std::int64_t from = OV_TRY(bound(Val(i) + Val(1)));
    for (std::int64_t j = from; j < size; ++j) {
      terms.push_back(OV_TRY((item(row, Val(j)) * item(x, Val(j))).result()));
    }
    const Val s = ov::rt::fsum(list_of(std::move(terms)));
    OV_TRY_VOID(store(x, Val(i), (item(row, n) - s) / item(row, Val(i))));
  }
  return x.result();
}

ScriptResult parse_truss(const Val& nodes, const Val& members, const Val& pin, const Val& roller, const Val& loads) {
  // 1. Nodes: one tuple per row, each of two coordinates.
  Items node_rows;
  ov::rt::ValueIter node_loop = OV_TRY(loop(nodes));
  while (const auto r = node_loop.next()) node_rows.push_back(ov::rt::new_tuple(OV_TRY(ov::rt::collect_items(*r))));
  const Val node_list = list_of(std::move(node_rows));
  Items flags;
  ov::rt::ValueIter flag_loop = OV_TRY(loop(node_list));
  while (const auto t = flag_loop.next()) flags.push_back(OV_TRY((len(*t) != Val(2)).result()));
  bool bad_row = false;
  for (const ScriptValue& flag : flags) {
    if (ov::rt::is_truthy(flag)) {
      bad_row = true;
      break;
    }
  }
  const Val n = len(node_list);
  if (bad_row || !OV_TRY(within(Val(3), n, Val(30)))) return fail(value_error(nodes_message));

  // 2. Members: two node numbers each, joining two different nodes at two
  // different places.
  const ScriptValue member_list = list_of({});
  ov::rt::ValueIter member_loop = OV_TRY(loop(members));
  while (const auto edge = member_loop.next()) {
    const Val e = *edge;
    if (OV_TRY(truthy(len(e) != Val(2)))) return fail(value_error(member_pair_message));
    std::array<Val, 2> ends{Val(0), Val(0)};
    for (int end = 0; end < 2; ++end) {
      ends[end] = lift(ov::rt::builtin_int, item(e, Val(end)));
      if (!ends[end].ok()) {
        if (ends[end].error().variant == ov::rt::ScriptError::Variant::Value) {
          return fail(value_error(member_pair_message));
        }
        return ends[end].result();
      }
    }
    const Val& i = ends[0];
    const Val& j = ends[1];
    const bool joins_two = OV_TRY(within(Val(1), i, n)) && OV_TRY(within(Val(1), j, n)) && !OV_TRY(truthy(i == j));
    if (!joins_two) {
      const std::string first = OV_TRY(plain_text(item(e, Val(0))));
      const std::string second = OV_TRY(plain_text(item(e, Val(1))));
      return fail(value_error("member " + first + "-" + second + " does not join two different nodes"));
    }
    if (OV_TRY(truthy(item(node_list, i - Val(1)) == item(node_list, j - Val(1))))) {
      return fail(value_error("a member has zero length"));
    }
    OV_TRY_VOID(append(member_list, lift(
                                        [](const ScriptValue& u, const ScriptValue& v) {
                                          return ov::rt::new_tuple({u, v});
                                        },
                                        i - Val(1), j - Val(1))));
  }

  // 3. The same member twice, in either direction.
  Items sorted_pairs;
  ov::rt::ValueIter pair_loop = OV_TRY(loop(member_list));
  while (const auto pair = pair_loop.next()) {
    const ScriptValue sorted = OV_TRY(ov::rt::builtin_sorted(*pair, false));
    sorted_pairs.push_back(ov::rt::new_tuple(OV_TRY(ov::rt::collect_items(sorted))));
  }
  const Val distinct = lift(ov::rt::new_set_from, Val(list_of(std::move(sorted_pairs))));
  if (OV_TRY(truthy(len(distinct) != len(member_list)))) return fail(value_error("a member is listed twice"));

  // 4. Supports.
  const bool supports_ok =
      OV_TRY(within(Val(1), pin, n)) && OV_TRY(within(Val(1), roller, n)) && !OV_TRY(truthy(pin == roller));
  if (!supports_ok) return fail(value_error("the pin and the roller must be two different nodes"));

  // 5. Loads: a whole node number in range, then the two components.
  const ScriptValue load_list = list_of({});
  ov::rt::ValueIter load_loop = OV_TRY(loop(loads));
  while (const auto load = load_loop.next()) {
    const Val row = *load;
    if (OV_TRY(truthy(len(row) != Val(3)))) return fail(value_error(loads_message));
    const Val node = item(row, Val(0));
    if (OV_TRY(truthy(node != lift(ov::rt::builtin_int, node)))) return fail(value_error(loads_message));
    if (!OV_TRY(within(Val(1), lift(ov::rt::builtin_int, node), n))) return fail(value_error(loads_message));
    const Val k = lift(ov::rt::builtin_int, node) - Val(1);
    OV_TRY_VOID(append(load_list, lift(
                                      [](const ScriptValue& a, const ScriptValue& fx, const ScriptValue& fy) {
                                        return ov::rt::new_tuple({a, fx, fy});
                                      },
                                      k, item(row, Val(1)), item(row, Val(2)))));
  }

  // 6. Two equations per joint for the member forces and three reactions.
  const Val m = len(member_list);
  if (OV_TRY(truthy((m + Val(3)) != (Val(2) * n)))) {
    const std::string members_text = OV_TRY(plain_text(m));
    const std::string nodes_text = OV_TRY(plain_text(n));
    return fail(value_error("not statically determinate: " + members_text + " members + 3 reactions must equal 2 x " +
                            nodes_text + " joint equations"));
  }

  return lift(
             [&](const ScriptValue& pin_index, const ScriptValue& roller_index) -> ScriptResult {
               return ov::rt::new_tuple({node_list.value(), member_list, pin_index, roller_index, load_list});
             },
             pin - Val(1), roller - Val(1))
      .result();
}

// The method of joints: x and y equilibrium of every joint in the member
// forces (tension positive) and the three support reactions.
ScriptResult truss_member_forces(Val nodes, Val members, Val pin, Val roller, Val loads) {
  const Items model = OV_TRY(ov::rt::collect_items(OV_TRY(parse_truss(nodes, members, pin, roller, loads))));
  const Val points = model.at(0);
  const Val member_pairs = model.at(1);
  const Val pin_index = model.at(2);
  const Val roller_index = model.at(3);
  const Val load_triples = model.at(4);
  const Val n = len(points);
  const Val m = len(member_pairs);

  // A: 2n rows of m + 3 zeros; b: 2n zeros.
  Items rows;
  const std::int64_t equations = OV_TRY(bound(Val(2) * n));
  for (std::int64_t r = 0; r < equations; ++r) rows.push_back(OV_TRY((single(Val(0.0)) * (m + Val(3))).result()));
  const Val A = list_of(std::move(rows));
  const Val b = single(Val(0.0)) * (Val(2) * n);

  // Each member pulls its two end nodes towards each other when in tension.
  ov::rt::ValueIter member_loop = OV_TRY(loop(lift(ov::rt::builtin_enumerate, member_pairs)));
  while (const auto entry = member_loop.next()) {
    const Items parts = OV_TRY(ov::rt::collect_items(*entry));
    const Val k = parts.at(0);
    const Items ends = OV_TRY(ov::rt::collect_items(parts.at(1)));
    const Val a = ends.at(0);
    const Val bn = ends.at(1);
    const Items from = OV_TRY(ov::rt::collect_items(OV_TRY(item(points, a).result())));
    const Items to = OV_TRY(ov::rt::collect_items(OV_TRY(item(points, bn).result())));
    const Val dx = Val(to.at(0)) - Val(from.at(0));
    const Val dy = Val(to.at(1)) - Val(from.at(1));
    const Val L = ov::rt::hypot(dx, dy);
    const Val c = dx / L;
    const Val s = dy / L;
    const Val row_ax = item(A, Val(2) * a);
    OV_TRY_VOID(store(row_ax, k, lift(ov::rt::op_iadd, item(row_ax, k), c)));
    const Val row_ay = item(A, (Val(2) * a) + Val(1));
    OV_TRY_VOID(store(row_ay, k, lift(ov::rt::op_iadd, item(row_ay, k), s)));
    const Val row_bx = item(A, Val(2) * bn);
    OV_TRY_VOID(store(row_bx, k, item(row_bx, k) - c));
    const Val row_by = item(A, (Val(2) * bn) + Val(1));
    OV_TRY_VOID(store(row_by, k, item(row_by, k) - s));
  }

  // The pin holds its node both ways, the roller only vertically.
  OV_TRY_VOID(store(item(A, Val(2) * pin_index), m, Val(1.0)));
  OV_TRY_VOID(store(item(A, (Val(2) * pin_index) + Val(1)), m + Val(1), Val(1.0)));
  OV_TRY_VOID(store(item(A, (Val(2) * roller_index) + Val(1)), m + Val(2), Val(1.0)));

  // Joint loads move to the right-hand side; loads on one node add up.
  ov::rt::ValueIter load_loop = OV_TRY(loop(load_triples));
  while (const auto load = load_loop.next()) {
    const Items triple = OV_TRY(ov::rt::collect_items(*load));
    const Val j = triple.at(0);
    const Val Fx = triple.at(1);
    const Val Fy = triple.at(2);
    const Val x_row = Val(2) * j;
    OV_TRY_VOID(store(b, x_row, item(b, x_row) - Fx));
    const Val y_row = (Val(2) * j) + Val(1);
    OV_TRY_VOID(store(b, y_row, item(b, y_row) - Fy));
  }

  const Val x = solve_linear_system(A, b);
  if (!x.ok()) return x.result();

  // Round-off below 1e-12 of the largest load component is cleared.
  Items magnitudes;
  for (std::size_t component = 1; component <= 2; ++component) {
    ov::rt::ValueIter scale_loop = OV_TRY(loop(load_triples));
    while (const auto load = scale_loop.next()) {
      magnitudes.push_back(OV_TRY(ov::rt::abs(item(*load, Val(static_cast<std::int64_t>(component)))).result()));
    }
  }
  magnitudes.push_back(ScriptValue::from_float(1e-300));
  const Val scale = max_of({list_of(std::move(magnitudes))});
  Items snapped;
  ov::rt::ValueIter x_loop = OV_TRY(loop(x));
  while (const auto v = x_loop.next()) snapped.push_back(OV_TRY(snap_to_zero(*v, scale).result()));
  const Val solution = list_of(std::move(snapped));

  const Val forces = lift(
      [](const ScriptValue& v, const ScriptValue& stop) -> ScriptResult {
        return ov::rt::get_slice(v, std::nullopt, OV_TRY(ov::rt::to_index(stop)));
      },
      solution, m);
  Items tensions;
  Items compressions;
  ov::rt::ValueIter force_loop = OV_TRY(loop(forces));
  while (const auto f = force_loop.next()) {
    if (OV_TRY(truthy(Val(*f) > Val(0)))) tensions.push_back(*f);
  }
  force_loop = OV_TRY(loop(forces));
  while (const auto f = force_loop.next()) {
    if (OV_TRY(truthy(Val(*f) < Val(0)))) compressions.push_back(*f);
  }
  const Val max_tension = tensions.empty() ? Val(0.0) : max_of({list_of(std::move(tensions))});
  const Val max_compression = -(compressions.empty() ? Val(0.0) : min_of({list_of(std::move(compressions))}));

  return finish_outputs({
      {"forces_kN", forces},
      {"pin_Rx_kN", item(solution, m)},
      {"pin_Ry_kN", item(solution, m + Val(1))},
      {"roller_Ry_kN", item(solution, m + Val(2))},
      {"max_tension_kN", max_tension},
      {"max_compression_kN", max_compression},
  });
}

// Clapeyron's three-moment equation at every interior support,
//   M(i-1) L(i) + 2 M(i) (L(i) + L(i+1)) + M(i+1) L(i+1) = -(w(i) L(i)^3 + w(i+1) L(i+1)^3) / 4,
// then the reactions from the end shears of every span.
ScriptResult continuous_beam_three_moment(Val spans, Val w) {
  const Val n = len(spans);
  if (OV_TRY(truthy(len(w) != n)) || !OV_TRY(within(Val(2), n, Val(6)))) {
    return fail(value_error("give 2 to 6 spans and one uniform load per span"));
  }
  ov::rt::ValueIter span_loop = OV_TRY(loop(spans));
  while (const auto L = span_loop.next()) OV_TRY_VOID(require_positive("every span", {Val(*L)}));
  ov::rt::ValueIter load_loop = OV_TRY(loop(w));
  while (const auto q = load_loop.next()) OV_TRY_VOID(require_nonnegative("every load", {Val(*q)}));
  bool any_load = false;
  for (const ScriptValue& q : OV_TRY(ov::rt::collect_items(OV_TRY(w.result())))) {
    if (ov::rt::is_truthy(q)) {
      any_load = true;
      break;
    }
  }
  if (!any_load) return fail(value_error("no load"));

  // The equations in the m interior moments.
  const Val m = n - Val(1);
  const std::int64_t unknowns = OV_TRY(bound(m));
  Items rows;
  for (std::int64_t r = 0; r < unknowns; ++r) rows.push_back(OV_TRY((single(Val(0.0)) * m).result()));
  const Val A = list_of(std::move(rows));
  const Val rhs = single(Val(0.0)) * m;
  const std::int64_t supports = OV_TRY(bound(n));
  for (std::int64_t support = 1; support < supports; ++support) {
    const Val i(support);
    const Val r = i - Val(1);
    const Val Ll = item(spans, i - Val(1));
    const Val Lr = item(spans, i);
    const Val row = item(A, r);
    OV_TRY_VOID(store(row, r, Val(2) * (Ll + Lr)));
    if (OV_TRY(truthy(Val(0) < r))) OV_TRY_VOID(store(row, r - Val(1), Ll));
    if (OV_TRY(truthy(r < (m - Val(1))))) OV_TRY_VOID(store(row, r + Val(1), Lr));
    OV_TRY_VOID(store(rhs, r, (-((item(w, i - Val(1)) * pow(Ll, Val(3))) + (item(w, i) * pow(Lr, Val(3))))) / Val(4)));
  }
  const Val x = solve_linear_system(A, rhs);
  if (!x.ok()) return x.result();

  // The end supports carry no moment.
  const Val Ms = (single(Val(0.0)) + x) + single(Val(0.0));

  // Each span's end shears; an interior support takes the left span's first.
  const Val R = single(Val(0.0)) * (n + Val(1));
  for (std::int64_t span = 0; span < supports; ++span) {
    const Val k(span);
    const Val L = item(spans, k);
    const Val q = item(w, k);
    const Val VL = ((q * L) / Val(2)) + ((item(Ms, k + Val(1)) - item(Ms, k)) / L);
    OV_TRY_VOID(store(R, k, lift(ov::rt::op_iadd, item(R, k), VL)));
    const Val far = k + Val(1);
    OV_TRY_VOID(store(R, far, lift(ov::rt::op_iadd, item(R, far), (q * L) - VL)));
  }

  // Round-off below 1e-12 of the largest moment and shear scales is cleared.
  const Val ref = max_of({w}) * pow(max_of({spans}), Val(2));
  Items moments;
  ov::rt::ValueIter moment_loop = OV_TRY(loop(Ms));
  while (const auto v = moment_loop.next()) moments.push_back(OV_TRY(snap_to_zero(*v, ref).result()));
  const Val shear_ref = ref / max_of({spans});
  Items reactions;
  ov::rt::ValueIter reaction_loop = OV_TRY(loop(R));
  while (const auto v = reaction_loop.next()) reactions.push_back(OV_TRY(snap_to_zero(*v, shear_ref).result()));

  return finish_outputs({
      {"support_moments_kNm", list_of(std::move(moments))},
      {"reactions_kN", list_of(std::move(reactions))},
  });
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(truss_member_forces, "nodes members pin roller loads"),
    OV_PROCEDURE(continuous_beam_three_moment, "spans w"),
};

std::span<const DispatchRow> structures_procedures() { return procedures; }

}  // namespace me
