// Section properties. The standard shapes given by their dimensions in
// metres (rectangle, box, circle, tube, T, I, channel, angle) and the
// sections given by rows in millimetres (rectangles, polygon vertices). The
// shapes with flanges and legs are described as rectangle rows that
// section_from_rectangles assembles by the parallel-axis theorem.
#include "model/procedures/sections.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/containers.hpp"
#include "engine/runtime/format.hpp"
#include "engine/runtime/math_kernels.hpp"

namespace me {

namespace rt = ov::rt;

namespace {

using rt::abs;
using rt::each;
using rt::fsum;
using rt::item;
using rt::len;
using rt::list_of;
using rt::ListBuilder;
using rt::map_list;
using rt::max_of;
using rt::min_of;
using rt::set_of;
using rt::to_tuple;
using rt::truthy;
using rt::tuple_of;
using rt::unpack;

// format(n, ""): the decimal text of an int.
Fallible<std::string> decimal(std::int64_t n) {
  const ScriptValue text = OV_TRY(rt::format_value(ScriptValue::from_int(n), ""));
  return std::string(text.as_str());
}

// list(row): a new list of the row's items.
Val to_list(const Val& row) {
  return rt::lift([](const ScriptValue& v) -> ScriptResult { return rt::new_list(OV_TRY(rt::collect_items(v))); },
                  row);
}

// Whether v is a list whose items are all lists or tuples, each free to read.
Fallible<bool> rows_of_sequences(const Val& v) {
  if (!v.ok()) return fail(v.error());
  if (!v.value().is_list() || !v.value().list().borrow.readable()) return false;
  return std::ranges::all_of(v.value().list().items, [](const ScriptValue& row) {
    return row.is_tuple() || (row.is_list() && row.list().borrow.readable());
  });
}

// The items of a list that rows_of_sequences admits or that map_list made.
Fallible<const Items*> items_of(const Val& rows) {
  if (!rows.ok()) return fail(rows.error());
  return &rows.value().list().items;
}

// One rectangle row (s, b, h, x, y), its items read.
struct RectangleRow {
  Val s, b, h, x, y;
};

// The results of the assembly.
struct Assembly {
  Val A, x_bar, y_bar, Ix, Iy, Ixy;
};

// The most rows, corners or terms the steps on doubles keep on the stack.
constexpr std::size_t few_terms = 64;

// ---- Steps on doubles

using rt::detail::Real;

// Steps of Float values taken on doubles (Real), as formula() takes a
// formula: they count as the Val steps count, and a step that is not what its
// Val step does abandons them (abandon_if). Their result, or nothing when
// they were abandoned or the work limit would have stopped one of them: then
// the count is taken back, and the caller takes the steps on the values.
template <class Steps>
auto on_doubles(Steps steps) -> std::optional<decltype(steps())> {
  const std::uint64_t start = rt::work_state.counter;
  rt::RangeNoteUndo undo;
  rt::detail::formula_abandoned = false;
  auto result = steps();
  if (rt::detail::formula_abandoned || rt::work_state.counter > rt::work_state.limit) {
    rt::work_state.counter = start;
    return std::nullopt;
  }
  undo.keep();
  return result;
}

// Abandons the steps on doubles where the Val step would fail.
void abandon_if(bool fails) {
  if (fails) rt::detail::formula_abandoned = true;
}

// A comparison on doubles, counted as the Val comparison counts it.
bool counted(bool holds) {
  ++rt::work_state.counter;
  return holds;
}

// math.fsum of the terms on doubles (which counts nothing).
Real fsum_on_doubles(std::span<const double> terms) {
  const rt::MathResult sum = rt::fsum_f64(terms);
  abandon_if(!sum);
  return sum.value_or(0.0);
}

// math.fsum([term(i) for i in range(count)]): the terms in order, the first
// error among them instead. While the terms are Floats they are kept as
// doubles and summed without the list, as math_fsum sums a list of Floats.
template <class Term>
Val fsum_of_terms(std::size_t count, Term term) {
  std::array<double, few_terms> doubles;
  Items items;  // every term, from the first that is not a Float (or past the first few)
  for (std::size_t i = 0; i < count; ++i) {
    const Val t = term(i);
    if (!t.ok()) return t;
    if (items.empty() && i < few_terms && t.value().is_float()) {
      doubles[i] = t.value().as_float();
      continue;
    }
    if (items.empty()) {
      items.reserve(count);
      for (std::size_t j = 0; j < i; ++j) items.push_back(ScriptValue::from_float(doubles[j]));
    }
    items.push_back(t.value());
  }
  if (!items.empty()) return fsum(rt::new_list(std::move(items)));
  const rt::MathResult sum = rt::fsum_f64(std::span<const double>(doubles.data(), count));
  if (!sum) return rt::math_failure_error(sum.error());
  return *sum;
}

// The term of each pass of the assembly for one rectangle row (s, b, h, x, y)
// and the centroid coordinates the pass needs, written once for Vals and for
// doubles. The transfer parts use b h without the multiplier, which
// multiplies the whole bracket; a rectangle has no product of inertia about
// its own centre.
constexpr auto area_term = [](auto s, auto b, auto h, auto, auto) { return (s * b) * h; };
constexpr auto x_moment_term = [](auto s, auto b, auto h, auto x, auto) { return ((s * b) * h) * x; };
constexpr auto y_moment_term = [](auto s, auto b, auto h, auto, auto y) { return ((s * b) * h) * y; };
constexpr auto ix_term = [](auto s, auto b, auto h, auto, auto y, auto y_bar) {
  return s * (((b * pow(h, 3)) / 12) + ((b * h) * pow(y - y_bar, 2)));
};
constexpr auto iy_term = [](auto s, auto b, auto h, auto x, auto, auto x_bar) {
  return s * (((h * pow(b, 3)) / 12) + ((b * h) * pow(x - x_bar, 2)));
};
constexpr auto ixy_term = [](auto s, auto b, auto h, auto x, auto y, auto x_bar, auto y_bar) {
  return (((s * b) * h) * (x - x_bar)) * (y - y_bar);
};

// The six passes over the rows, in order; pass(term, centroid...) is the
// fsum of a term over the rows.
template <class Pass>
Fallible<Assembly> assembly(Pass pass) {
  const Val A = OV_TRY(pass(area_term).result());
  if (OV_TRY(truthy(A <= Val(0)))) return fail(value_error("the section has no positive area"));
  const Val x_bar = OV_TRY((pass(x_moment_term) / A).result());
  const Val y_bar = OV_TRY((pass(y_moment_term) / A).result());
  const Val Ix = OV_TRY(pass(ix_term, y_bar).result());
  const Val Iy = OV_TRY(pass(iy_term, x_bar).result());
  const Val Ixy = OV_TRY(pass(ixy_term, x_bar, y_bar).result());
  return Assembly{A, x_bar, y_bar, Ix, Iy, Ixy};
}

// A term of one read row. An Int multiplier among Floats meets a Float in
// every step it takes part in (s * b, s * bracket), where the runtime takes
// it as the double static_cast makes of it: it is that double here, so the
// term runs on doubles.
template <class Term, class... Centroid>
Val row_term(Term term, const RectangleRow& row, const Centroid&... centroid) {
  const bool floats = row.b.value().is_float() && row.h.value().is_float() && row.x.value().is_float() &&
                      row.y.value().is_float() && (... && centroid.value().is_float());
  if (floats && row.s.value().is_int()) {
    const Val s(static_cast<double>(row.s.value().as_int()));
    return rt::formula(term, s, row.b, row.h, row.x, row.y, centroid...);
  }
  return rt::formula(term, row.s, row.b, row.h, row.x, row.y, centroid...);
}

// Every row (s, b, h, x, y) of a list of tuples or lists of five, read once;
// nothing for any other rows.
std::optional<std::vector<RectangleRow>> read_rows(const Val& rows) {
  if (!rows.ok() || !rows.value().is_list() || !rows.value().list().borrow.readable()) return std::nullopt;
  std::vector<RectangleRow> read;
  read.reserve(rows.value().list().items.size());
  for (const ScriptValue& row : rows.value().list().items) {
    const Items* items = row.is_tuple() ? &row.tuple().items : nullptr;
    if (row.is_list() && row.list().borrow.readable()) items = &row.list().items;
    if (!items || items->size() != 5) return std::nullopt;
    const Items& v = *items;
    read.push_back({v[0], v[1], v[2], v[3], v[4]});
  }
  return read;
}

// One pass step by step: every row taken apart again into (s, b, h, x, y),
// its term, and the fsum of the list of the terms.
template <class Term, class... Centroid>
Val rows_sum(const Val& rows, Term term, const Centroid&... centroid) {
  ListBuilder terms;
  for (const Val& row : OV_TRY(each(rows))) {
    const auto [s, b, h, x, y] = OV_TRY(unpack<5>(row));
    OV_TRY_VOID(terms.append(term(s, b, h, x, y, centroid...)));
  }
  return fsum(std::move(terms).list());
}

// The assembly on the doubles of rows whose items are all Floats (the
// multiplier an Int or a Float, taken as row_term takes it): the terms of
// every pass through the same formulas on doubles, counting as the Val
// operators count, their sums by fsum, and the test of the area counted as
// the comparison counts. Nothing when a step is not what the Val step does
// (a zero divisor, a power or a sum that overflows, no positive area) or the
// work limit would stop one: the count is taken back, and the passes run on
// the values.
std::optional<Assembly> plain_assembly(std::span<const RectangleRow> rows) {
  struct PlainRow {
    double s, b, h, x, y;
  };
  std::array<PlainRow, few_terms> plain;
  if (rows.size() > few_terms) return std::nullopt;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RectangleRow& row = rows[i];
    const ScriptValue& s = row.s.value();
    if (!(s.is_float() || s.is_int()) || !row.b.value().is_float() || !row.h.value().is_float() ||
        !row.x.value().is_float() || !row.y.value().is_float()) {
      return std::nullopt;
    }
    plain[i] = {s.is_int() ? static_cast<double>(s.as_int()) : s.as_float(), row.b.value().as_float(),
                row.h.value().as_float(), row.x.value().as_float(), row.y.value().as_float()};
  }
  // math.fsum([term(s, b, h, x, y, centroid...) for each row])
  const auto pass = [&](auto term, auto... centroid) -> Real {
    std::array<double, few_terms> terms;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const PlainRow& r = plain[i];
      terms[i] = term(Real(r.s), Real(r.b), Real(r.h), Real(r.x), Real(r.y), centroid...).value();
    }
    return fsum_on_doubles(std::span<const double>(terms.data(), rows.size()));
  };
  return on_doubles([&] {
    const Real A = pass(area_term);
    abandon_if(counted(A.value() <= 0.0));
    const Real x_bar = pass(x_moment_term) / A;
    const Real y_bar = pass(y_moment_term) / A;
    const Real Ix = pass(ix_term, y_bar);
    const Real Iy = pass(iy_term, x_bar);
    const Real Ixy = pass(ixy_term, x_bar, y_bar);
    return Assembly{A.value(), x_bar.value(), y_bar.value(), Ix.value(), Iy.value(), Ixy.value()};
  });
}

// The assembly of rows whose items are read: the first error among them
// first, as building their tuples gives it, then the passes.
Fallible<Assembly> assemble(std::span<const RectangleRow> rows) {
  if (std::optional<Assembly> plain = plain_assembly(rows)) return *std::move(plain);
  for (const RectangleRow& row : rows) {
    for (const Val* v : {&row.s, &row.b, &row.h, &row.x, &row.y}) {
      if (!v->ok()) return fail(v->error());
    }
  }
  return assembly([&](auto term, const auto&... centroid) {
    return fsum_of_terms(rows.size(), [&](std::size_t i) { return row_term(term, rows[i], centroid...); });
  });
}

ScriptResult as_tuple(const Assembly& a) { return tuple_of({a.A, a.x_bar, a.y_bar, a.Ix, a.Iy, a.Ixy}).result(); }

// Three values, or the first error among them, as a tuple of them would give.
Fallible<std::array<Val, 3>> checked(std::array<Val, 3> values) {
  for (const Val& v : values) {
    if (!v.ok()) return fail(v.error());
  }
  return values;
}

// max(a, b) and min(a, b): the first of equal values, by the one comparison
// max and min make (a < b, and b < a); the first error among a and b instead.
Val larger(const Val& a, const Val& b) {
  const Fallible<bool> later = truthy(a < b);
  if (!later) return later.error();
  return *later ? b : a;
}
Val smaller(const Val& a, const Val& b) {
  const Fallible<bool> later = truthy(b < a);
  if (!later) return later.error();
  return *later ? b : a;
}

// The first largest (by best < value) or smallest (by value < best) of
// count values, value(i) the i-th, each taken as look(its double) gives it,
// on the doubles of Floats: the count - 1 comparisons counted as the Val
// comparisons count them. Nothing when there are no values, one is not a
// Float, or the work limit would stop a comparison.
template <bool Largest, class Value, class Look>
std::optional<double> extreme_of_floats(std::size_t count, Value value, Look look) {
  if (count == 0 || !rt::work_admits(count - 1)) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    if (!value(i).value().is_float()) return std::nullopt;
  }
  double best = look(value(0).value().as_float());
  for (std::size_t i = 1; i < count; ++i) {
    const double v = look(value(i).value().as_float());
    if (Largest ? best < v : v < best) best = v;
  }
  rt::work_state.counter += count - 1;
  return best;
}
constexpr auto as_it_is = [](double v) { return v; };

// max(values) and min(values) of a list of the values: the first error
// among them, else the first largest (by best < value) or smallest (by
// value < best), the values taken in order.
template <bool Largest>
Val extreme(std::span<const Val> values) {
  const auto value = [&](std::size_t i) -> const Val& { return values[i]; };
  if (const std::optional<double> best = extreme_of_floats<Largest>(values.size(), value, as_it_is)) return *best;
  for (const Val& v : values) {
    if (!v.ok()) return v;
  }
  if (values.empty()) return Largest ? max_of({list_of({})}) : min_of({list_of({})});
  const Val* best = &values[0];
  for (const Val& v : values.subspan(1)) {
    if (OV_TRY(truthy(Largest ? *best < v : v < *best))) best = &v;
  }
  return *best;
}
Val largest(std::span<const Val> values) { return extreme<true>(values); }
Val smallest(std::span<const Val> values) { return extreme<false>(values); }

// A point's two coordinates, items 0 and 1, read once.
struct Point {
  Val x, y;
};
Fallible<Point> coordinates(const Val& p) {
  Point point{item(p, Val(0)), item(p, Val(1))};
  OV_TRY(point.x.result());
  OV_TRY(point.y.result());
  return point;
}

// len(set(P)) == len(P) for the points P of the corners: Floats that are not
// NaN are equal exactly when their doubles are, so the corners are compared
// pairwise; the set is built for any other coordinates.
Fallible<bool> all_distinct(const std::vector<Point>& corners, const Val& P) {
  const auto plain = [](const Val& v) { return v.value().is_float() && !std::isnan(v.value().as_float()); };
  if (!std::ranges::all_of(corners, [&](const Point& p) { return plain(p.x) && plain(p.y); })) {
    return OV_TRY(truthy(len(set_of(map_list(P, to_tuple))) == len(P)));
  }
  for (std::size_t i = 0; i < corners.size(); ++i) {
    for (std::size_t j = i + 1; j < corners.size(); ++j) {
      if (corners[i].x.value().as_float() == corners[j].x.value().as_float() &&
          corners[i].y.value().as_float() == corners[j].y.value().as_float()) {
        return false;
      }
    }
  }
  return true;
}

// The orientation of c against the directed line a -> b: 1 to the left, -1
// to the right, 0 on it (exactly; a NaN counts as the right).
Val orientation(const Point& a, const Point& b, const Point& c) {
  const Val v = rt::formula([](auto ax, auto ay, auto bx, auto by, auto cx, auto cy) {
    return ((bx - ax) * (cy - ay)) - ((by - ay) * (cx - ax));
  }, a.x, a.y, b.x, b.y, c.x, c.y);
  const Fallible<bool> zero = truthy(v == Val(0));
  if (!zero) return zero.error();
  if (*zero) return Val(0);
  const Fallible<bool> left = truthy(Val(0) < v);
  if (!left) return left.error();
  return *left ? Val(1) : -Val(1);
}

// Whether c lies in the axis-parallel box spanned by a and b, edges included.
Fallible<bool> on_segment(const Point& a, const Point& b, const Point& c) {
  if (!OV_TRY(truthy(smaller(a.x, b.x) <= c.x))) return false;
  if (!OV_TRY(truthy(c.x <= larger(a.x, b.x)))) return false;
  if (!OV_TRY(truthy(smaller(a.y, b.y) <= c.y))) return false;
  return OV_TRY(truthy(c.y <= larger(a.y, b.y)));
}

// The crossing test on points whose coordinates are read: four orientations
// decide the general case, the boxes the collinear ones.
Fallible<bool> segments_share_a_point_steps(const Point& p1, const Point& q1, const Point& p2, const Point& q2) {
  const Val o1 = orientation(p1, q1, p2);
  const Val o2 = orientation(p1, q1, q2);
  const Val o3 = orientation(p2, q2, p1);
  const Val o4 = orientation(p2, q2, q1);
  if (OV_TRY(truthy(o1 != o2)) && OV_TRY(truthy(o3 != o4))) return true;
  // Collinear: an end point of one segment within the other.
  if (OV_TRY(truthy(o1 == Val(0))) && OV_TRY(on_segment(p1, q1, p2))) return true;
  if (OV_TRY(truthy(o2 == Val(0))) && OV_TRY(on_segment(p1, q1, q2))) return true;
  if (OV_TRY(truthy(o3 == Val(0))) && OV_TRY(on_segment(p2, q2, p1))) return true;
  if (OV_TRY(truthy(o4 == Val(0))) && OV_TRY(on_segment(p2, q2, q1))) return true;
  return false;
}

// max(abs(v) for every coordinate v of every point, in order).
Val largest_magnitude(const std::vector<Point>& points) {
  const auto coordinate = [&](std::size_t i) -> const Val& { return i % 2 == 0 ? points[i / 2].x : points[i / 2].y; };
  const auto magnitude = [](double v) { return std::fabs(v); };
  if (const std::optional<double> best = extreme_of_floats<true>(2 * points.size(), coordinate, magnitude)) {
    return *best;
  }
  std::vector<Val> magnitudes;
  magnitudes.reserve(2 * points.size());
  for (const Point& point : points) {
    magnitudes.push_back(abs(point.x));
    magnitudes.push_back(abs(point.y));
  }
  return largest(magnitudes);
}

// The terms of the polygon's sums for one edge: c = u0 v1 - u1 v0 and its
// two ends (u0, v0), (u1, v1), the coordinates taken from the reference
// corner; written once for Vals and for doubles.
constexpr auto twice_area_term = [](auto c, auto, auto, auto, auto) { return c; };
constexpr auto u_moment_term = [](auto c, auto u0, auto, auto u1, auto) { return c * (u0 + u1); };
constexpr auto v_moment_term = [](auto c, auto, auto v0, auto, auto v1) { return c * (v0 + v1); };
constexpr auto xx_term = [](auto c, auto, auto v0, auto, auto v1) { return c * (((v0 * v0) + (v1 * v1)) + (v0 * v1)); };
constexpr auto yy_term = [](auto c, auto u0, auto, auto u1, auto) { return c * (((u0 * u0) + (u1 * u1)) + (u0 * u1)); };
constexpr auto xy_term = [](auto c, auto u0, auto v0, auto u1, auto v1) {
  return c * ((((2 * u0) * v0) + ((2 * u1) * v1)) + ((u0 * v1) + (u1 * v0)));
};

// The polygon's signed area A, its centroid (u_bar, v_bar) from the
// reference corner and its sums Sxx, Syy, Sxy about that corner, step by
// step; fails with "the polygon has no area" when A is no more than 1e-12 of
// the square of the largest coordinate magnitude from the corner.
Fallible<std::array<Val, 6>> polygon_sums_steps(const std::vector<Point>& corners, const Val& x_ref,
                                                   const Val& y_ref) {
  const std::size_t count = corners.size();
  struct Edge {
    Val c, u0, v0, u1, v1;
  };
  std::vector<Edge> edges;
  std::vector<Point> relative;
  edges.reserve(count);
  relative.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Point& start = corners[i];
    const Point& end = corners[(i + 1) % count];
    const Val u0 = start.x - x_ref, v0 = start.y - y_ref;
    const Val u1 = end.x - x_ref, v1 = end.y - y_ref;
    edges.push_back({(u0 * v1) - (u1 * v0), u0, v0, u1, v1});
    relative.push_back({u0, v0});
  }
  // fsum([term(c, u0, v0, u1, v1) for each edge])
  const auto edge_sum = [&](auto term) -> Val {
    return fsum_of_terms(count, [&](std::size_t i) {
      const Edge& e = edges[i];
      return rt::formula(term, e.c, e.u0, e.v0, e.u1, e.v1);
    });
  };

  const Val A = edge_sum(twice_area_term) / Val(2);
  // No area, measured against the polygon's own size.
  const Val size = largest_magnitude(relative);
  if (OV_TRY(truthy(abs(A) <= tolerance(Val(1e-12), pow(size, Val(2)))))) return fail(value_error("the polygon has no area"));
  const Val u_bar = edge_sum(u_moment_term) / (Val(6) * A);
  const Val v_bar = edge_sum(v_moment_term) / (Val(6) * A);
  const Val Sxx = edge_sum(xx_term) / Val(12);
  const Val Syy = edge_sum(yy_term) / Val(12);
  const Val Sxy = edge_sum(xy_term) / Val(24);
  return std::array<Val, 6>{A, u_bar, v_bar, Sxx, Syy, Sxy};
}

// The same on the doubles of Float corners, step for step: the same
// operations and counts, the comparisons of the largest magnitude and of the
// area test counted as the Val comparisons count them. Nothing when a step is
// not what the Val step does (a zero divisor, a power or a sum that
// overflows, no area) or the work limit would stop one: the count is taken
// back.
std::optional<std::array<double, 6>> plain_polygon_sums(const std::vector<Point>& corners, const Val& x_ref,
                                                        const Val& y_ref) {
  const std::size_t count = corners.size();
  const auto floats = [](const Point& p) { return p.x.value().is_float() && p.y.value().is_float(); };
  if (count == 0 || count > few_terms || !floats({x_ref, y_ref}) || !std::ranges::all_of(corners, floats)) {
    return std::nullopt;
  }
  struct PlainEdge {
    double c, u0, v0, u1, v1;
  };
  std::array<PlainEdge, few_terms> edges;
  const auto edge_sum = [&](auto term) -> Real {
    std::array<double, few_terms> terms;
    for (std::size_t i = 0; i < count; ++i) {
      const PlainEdge& e = edges[i];
      terms[i] = term(Real(e.c), Real(e.u0), Real(e.v0), Real(e.u1), Real(e.v1)).value();
    }
    return fsum_on_doubles(std::span<const double>(terms.data(), count));
  };
  return on_doubles([&] {
    const Real x0 = x_ref.value().as_float();
    const Real y0 = y_ref.value().as_float();
    for (std::size_t i = 0; i < count; ++i) {
      const Point& from = corners[i];
      const Point& to = corners[(i + 1) % count];
      const Real u0 = Real(from.x.value().as_float()) - x0, v0 = Real(from.y.value().as_float()) - y0;
      const Real u1 = Real(to.x.value().as_float()) - x0, v1 = Real(to.y.value().as_float()) - y0;
      edges[i] = {((u0 * v1) - (u1 * v0)).value(), u0.value(), v0.value(), u1.value(), v1.value()};
    }
    const Real A = edge_sum(twice_area_term) / 2;
    // max(abs(u0), abs(v0) of every edge), the first largest.
    double size = std::fabs(edges[0].u0);
    for (std::size_t k = 1; k < 2 * count; ++k) {
      const double v = std::fabs(k % 2 == 0 ? edges[k / 2].u0 : edges[k / 2].v0);
      if (counted(size < v)) size = v;
    }
    const Real bound = tolerance(Real(1e-12), pow(Real(size), 2));
    abandon_if(counted(std::fabs(A.value()) <= bound.value()));
    const Real u_bar = edge_sum(u_moment_term) / (Real(6) * A);
    const Real v_bar = edge_sum(v_moment_term) / (Real(6) * A);
    const Real Sxx = edge_sum(xx_term) / 12;
    const Real Syy = edge_sum(yy_term) / 12;
    const Real Sxy = edge_sum(xy_term) / 24;
    return std::array<double, 6>{A.value(), u_bar.value(), v_bar.value(), Sxx.value(), Syy.value(), Sxy.value()};
  });
}

// The polygon's sums, on doubles when they can be.
Fallible<std::array<Val, 6>> polygon_sums(const std::vector<Point>& corners, const Val& x_ref, const Val& y_ref) {
  if (const auto plain = plain_polygon_sums(corners, x_ref, y_ref)) {
    const auto [A, u_bar, v_bar, Sxx, Syy, Sxy] = *plain;
    return std::array<Val, 6>{A, u_bar, v_bar, Sxx, Syy, Sxy};
  }
  return polygon_sums_steps(corners, x_ref, y_ref);
}

// The same test on the doubles of Float coordinates, step for step: each
// orientation counts its 7 operations and 0 < v when v is not 0; each test of
// on_segment counts its min or max and its <=. The count it makes is added
// to `work`.
struct PlainPoint {
  double x, y;
};
int plain_orientation(PlainPoint a, PlainPoint b, PlainPoint c, std::uint64_t& work) {
  const double v = ((b.x - a.x) * (c.y - a.y)) - ((b.y - a.y) * (c.x - a.x));
  work += 7;
  if (v == 0) return 0;
  work += 1;
  return 0 < v ? 1 : -1;
}
bool plain_on_segment(PlainPoint a, PlainPoint b, PlainPoint c, std::uint64_t& work) {
  // min(u, w) is w when w < u, max(u, w) is w when u < w.
  const auto low = [](double u, double w) { return w < u ? w : u; };
  const auto high = [](double u, double w) { return u < w ? w : u; };
  work += 2;
  if (!(low(a.x, b.x) <= c.x)) return false;
  work += 2;
  if (!(c.x <= high(a.x, b.x))) return false;
  work += 2;
  if (!(low(a.y, b.y) <= c.y)) return false;
  work += 2;
  return c.y <= high(a.y, b.y);
}
bool plain_segments_share_a_point(PlainPoint p1, PlainPoint q1, PlainPoint p2, PlainPoint q2, std::uint64_t& work) {
  const int o1 = plain_orientation(p1, q1, p2, work);
  const int o2 = plain_orientation(p1, q1, q2, work);
  const int o3 = plain_orientation(p2, q2, p1, work);
  const int o4 = plain_orientation(p2, q2, q1, work);
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && plain_on_segment(p1, q1, p2, work)) || (o2 == 0 && plain_on_segment(p1, q1, q2, work)) ||
         (o3 == 0 && plain_on_segment(p2, q2, p1, work)) || (o4 == 0 && plain_on_segment(p2, q2, q1, work));
}

// The crossing test: on doubles when every coordinate is a Float and the work
// limit admits all of its count, else step by step on the values.
Fallible<bool> segments_share_a_point(const Point& p1, const Point& q1, const Point& p2, const Point& q2) {
  const Point* points[] = {&p1, &q1, &p2, &q2};
  if (std::ranges::all_of(points, [](const Point* p) { return p->x.value().is_float() && p->y.value().is_float(); })) {
    const auto plain = [](const Point& p) { return PlainPoint{p.x.value().as_float(), p.y.value().as_float()}; };
    std::uint64_t work = 0;
    const bool share = plain_segments_share_a_point(plain(p1), plain(q1), plain(p2), plain(q2), work);
    if (rt::work_admits(work)) {
      rt::work_state.counter += work;
      return share;
    }
  }
  return segments_share_a_point_steps(p1, q1, p2, q2);
}

// A crossing test on the coordinates of the four points, read in order.
Fallible<bool> on_coordinates(Fallible<bool> (*test)(const Point&, const Point&, const Point&, const Point&),
                              const Val& p1, const Val& q1, const Val& p2, const Val& q2) {
  const Point a = OV_TRY(coordinates(p1));
  const Point b = OV_TRY(coordinates(q1));
  const Point c = OV_TRY(coordinates(p2));
  const Point d = OV_TRY(coordinates(q2));
  return test(a, b, c, d);
}

// Second moments grow with the fourth power of the size: below the normal
// doubles they have lost their digits or become zero, so a section that small
// is refused rather than reported with wrong values.
Fallible<void> require_representable(std::initializer_list<Val> moments) {
  for (const Val& I : moments) {
    if (OV_TRY(truthy(abs(I) < Val(std::numeric_limits<double>::min())))) {
      return fail(value_error("the section is too small or too thin: its second moments cannot be represented"));
    }
  }
  return {};
}

// principal_axes as three values, the first error among them instead.
Fallible<std::array<Val, 3>> principal_values(const Val& Ix, const Val& Iy, const Val& Ixy) {
  const Val c = (Ix + Iy) / Val(2);
  const Val R = hypot((Ix - Iy) / Val(2), Ixy);
  // Equal principal moments have no direction.
  if (OV_TRY(truthy(R <= tolerance(Val(1e-12), c)))) return checked({c, c, Val(0.0)});
  Val angle = Val(0.5) * math("degrees", atan2(Val(-2) * Ixy, Ix - Iy));
  if (OV_TRY(truthy(angle <= Val(-90)))) angle = angle + Val(180);
  return checked({c + R, c - R, angle});
}

// principal_moments on the doubles of Float moments, step for step: the
// same operations and counts, the comparisons counted as the Val comparisons
// count them, hypot, atan2 and degrees as the math module computes them
// (none counts). Nothing when a step is not what the Val step does (a zero
// divisor, a moment that cannot be represented) or the work limit would stop
// one: the count is taken back.
std::optional<std::array<double, 3>> plain_principal_moments(const Val& Ix_value, const Val& Iy_value,
                                                             const Val& Ixy_value) {
  if (!Ix_value.value().is_float() || !Iy_value.value().is_float() || !Ixy_value.value().is_float()) {
    return std::nullopt;
  }
  const Real Ix = Ix_value.value().as_float();
  const Real Iy = Iy_value.value().as_float();
  const Real Ixy = Ixy_value.value().as_float();
  return on_doubles([&] {
    const Real c = (Ix + Iy) / 2;
    const Real R = rt::euclidean_norm_f64(((Ix - Iy) / 2).value(), Ixy.value());
    Real I1 = c;
    Real c_minus_R = c;
    Real angle = 0.0;
    if (!counted(R.value() <= tolerance(Real(1e-12), c).value())) {
      angle = Real(0.5) * (std::atan2((Real(-2) * Ixy).value(), (Ix - Iy).value()) * (180.0 / pi));
      if (counted(angle.value() <= -90)) angle = angle + 180;
      I1 = c + R;
      c_minus_R = c - R;
    }
    const Real I2 = I1.value() == c_minus_R.value() ? c_minus_R : ((Ix / I1) * Iy) - ((Ixy / I1) * Ixy);
    for (const Real I : {Ix, Iy, I2}) abandon_if(counted(std::fabs(I.value()) < std::numeric_limits<double>::min()));
    return std::array<double, 3>{I1.value(), I2.value(), angle.value()};
  });
}

// The principal second moments and the angle of the major axis: I1 and the
// angle as principal_axes gives them, the minor moment from the invariant
// I1 I2 = Ix Iy - Ixy^2 with each product divided by I1 first, so that
// neither overflows nor underflows. For a slender section c - R cancels to
// nothing; this quotient keeps its digits. Equal principal moments (no
// principal direction) stay equal.
Fallible<std::array<Val, 3>> principal_moments_steps(const Val& Ix, const Val& Iy, const Val& Ixy) {
  const auto [I1, c_minus_R, angle] = OV_TRY(principal_values(Ix, Iy, Ixy));
  const Val I2 = OV_TRY(truthy(I1 == c_minus_R)) ? c_minus_R : ((Ix / I1) * Iy) - ((Ixy / I1) * Ixy);
  OV_TRY_VOID(require_representable({Ix, Iy, I2}));
  return std::array<Val, 3>{I1, I2, angle};
}

// The same on doubles when it can.
Fallible<std::array<Val, 3>> principal_moments(const Val& Ix, const Val& Iy, const Val& Ixy) {
  if (const auto plain = plain_principal_moments(Ix, Iy, Ixy)) {
    const auto [I1, I2, angle] = *plain;
    return std::array<Val, 3>{I1, I2, angle};
  }
  return principal_moments_steps(Ix, Iy, Ixy);
}

// The outputs of a section given by rows in millimetres.
ScriptResult millimetre_section_outputs(const Val& A, const Val& x_bar, const Val& y_bar, const Val& Ix,
                                        const Val& Iy, const Val& Ixy) {
  const auto [I1, I2, angle] = OV_TRY(principal_moments(Ix, Iy, Ixy));
  return finish_outputs({
      {"A", A},
      {"x_bar", x_bar},
      {"y_bar", y_bar},
      {"Ix", Ix},
      {"Iy", Iy},
      {"Ixy", Ixy},
      {"I1", I1},
      {"I2", I2},
  });
}

constexpr std::string_view polygon_rows_message = "give 3 to 60 vertices as rows 'x y' (mm)";
constexpr std::string_view composite_row_message =
    "each rectangle is a row 'b h xc yc' (width, height, centre x, centre y in mm)";

}  // namespace

ScriptResult section_from_rectangles(const Val& rows) {
  // Every pass takes every row apart again; rows that are tuples or lists of
  // five give the same items each time, so they are read once.
  const std::optional<std::vector<RectangleRow>> read = read_rows(rows);
  if (!read) return section_from_rectangles_steps(rows);
  return as_tuple(OV_TRY(assemble(*read)));
}

ScriptResult section_from_rectangles_steps(const Val& rows) {
  return as_tuple(OV_TRY(assembly([&](auto term, const auto&... centroid) {
    return rows_sum(rows, term, centroid...);
  })));
}

ScriptResult principal_axes(const Val& Ix, const Val& Iy, const Val& Ixy) {
  const auto [I1, I2, angle] = OV_TRY(principal_values(Ix, Iy, Ixy));
  return tuple_of({I1, I2, angle}).result();
}

ScriptResult principal_second_moments(const Val& Ix, const Val& Iy, const Val& Ixy) {
  const auto [I1, I2, angle] = OV_TRY(principal_moments(Ix, Iy, Ixy));
  return tuple_of({I1, I2, angle}).result();
}

ScriptResult principal_second_moments_steps(const Val& Ix, const Val& Iy, const Val& Ixy) {
  const auto [I1, I2, angle] = OV_TRY(principal_moments_steps(Ix, Iy, Ixy));
  return tuple_of({I1, I2, angle}).result();
}

Fallible<bool> segments_intersect(const Val& p1, const Val& q1, const Val& p2, const Val& q2) {
  return on_coordinates(segments_share_a_point, p1, q1, p2, q2);
}

Fallible<bool> segments_intersect_steps(const Val& p1, const Val& q1, const Val& p2, const Val& q2) {
  return on_coordinates(segments_share_a_point_steps, p1, q1, p2, q2);
}

// The section modulus I / (d / 2) about the axis halfway across a depth d,
// and I / (edge - centroid) at an edge beyond the centroid; written once for
// Vals and for doubles.
constexpr auto section_modulus = [](auto I, auto d) { return I / (d / 2); };
constexpr auto modulus_at_edge = [](auto I, auto edge, auto centroid) { return I / (edge - centroid); };

// A solid rectangle b wide and h deep. The moduli are I over the distance to
// the extreme fibre; J_polar is Ix + Iy, not the torsion constant.
ScriptResult rectangular_section_properties(Val b, Val h) {
  OV_TRY_VOID(require_positive("b and h", {b, h}));
  const Val A = b * h;
  const Val Ix = (b * pow(h, Val(3))) / Val(12);
  const Val Iy = (h * pow(b, Val(3))) / Val(12);
  OV_TRY_VOID(require_representable({Ix, Iy}));
  return finish_outputs({
      {"A", A},
      {"Ix", Ix},
      {"Iy", Iy},
      {"Zx", rt::formula(section_modulus, Ix, h)},
      {"Zy", rt::formula(section_modulus, Iy, b)},
      {"rx", math("sqrt", Ix / A)},
      {"ry", math("sqrt", Iy / A)},
      {"J_polar", Ix + Iy},
  });
}

// A box: the outer rectangle B x H minus the inner one (B - 2t) x (H - 2t).
ScriptResult hollow_rectangular_section_properties(Val B, Val H, Val t) {
  OV_TRY_VOID(require_positive("B, H and t", {B, H, t}));
  if (OV_TRY(truthy(smaller(B, H) <= Val(2) * t))) {
    return fail(value_error("the wall thickness must be less than half the smaller outer dimension"));
  }
  const Val b = B - Val(2) * t;
  const Val h = H - Val(2) * t;
  // The differences of the outer and inner rectangles, taken as sums over
  // the wall (H - h = B - b = 2t), so a thin wall keeps its digits:
  //   B H - b h = 2t (B + h)
  //   B H^3 - b h^3 = 2t (H^3 + b (H^2 + H h + h^2))
  //   B H^2 - b h^2 = 2t (H^2 + b (H + h))
  const Val A = (Val(2) * t) * (B + h);
  const auto box_moment = [](auto H, auto b, auto h, auto t) {
    return ((2 * t) * (pow(H, 3) + b * (((H * H) + (H * h)) + (h * h)))) / 12;
  };
  const Val Ix = rt::formula(box_moment, H, b, h, t);
  const Val Iy = rt::formula(box_moment, B, h, b, t);
  const Val Zpx = ((Val(2) * t) * ((H * H) + (b * (H + h)))) / Val(4);
  OV_TRY_VOID(require_representable({Ix, Iy}));
  return finish_outputs({
      {"A", A},
      {"Ix", Ix},
      {"Iy", Iy},
      {"Zx", rt::formula(section_modulus, Ix, H)},
      {"Zy", rt::formula(section_modulus, Iy, B)},
      {"rx", math("sqrt", Ix / A)},
      {"ry", math("sqrt", Iy / A)},
      {"Zpx", Zpx},
  });
}

// A solid circle of diameter d; J is taken from I.
ScriptResult circular_section_properties(Val d) {
  OV_TRY_VOID(require_positive("the diameter d", {d}));
  const Val A = ((Val(pi) * d) * d) / Val(4);
  const Val I = (Val(pi) * pow(d, Val(4))) / Val(64);
  OV_TRY_VOID(require_representable({I}));
  return finish_outputs({
      {"A", A},
      {"I", I},
      {"J", Val(2) * I},
      {"Z", rt::formula(section_modulus, I, d)},
      {"Zp", pow(d, Val(3)) / Val(6)},
      {"r", d / Val(4)},
  });
}

// A tube of outer diameter D and inner diameter d (d = 0: the solid circle).
ScriptResult hollow_circular_section_properties(Val D, Val d) {
  OV_TRY_VOID(require_positive("the outer diameter D", {D}));
  OV_TRY_VOID(require_nonnegative("the inner diameter d", {d}));
  if (OV_TRY(truthy(D <= d))) return fail(value_error("the inner diameter must be smaller than the outer diameter"));
  // D^2 - d^2, D^4 - d^4 and D^3 - d^3 as products of D - d (exact for a
  // thin wall), so a thin tube keeps its digits.
  const Val difference = D - d;
  const Val squares = difference * (D + d);
  const Val A = (Val(pi) * squares) / Val(4);
  const Val I = (Val(pi) * (squares * ((D * D) + (d * d)))) / Val(64);
  OV_TRY_VOID(require_representable({I}));
  return finish_outputs({
      {"A", A},
      {"I", I},
      {"J", Val(2) * I},
      {"Z", rt::formula(section_modulus, I, D)},
      {"Zp", (difference * (((D * D) + (D * d)) + (d * d))) / Val(6)},
      {"r", math("sqrt", (D * D) + (d * d)) / Val(4)},
  });
}

// A T with the flange on top: y upward from the bottom of the stem, x from
// the axis of symmetry.
ScriptResult t_section_properties(Val bf, Val tf, Val h, Val tw) {
  OV_TRY_VOID(require_positive("bf, tf, h and tw", {bf, tf, h, tw}));
  if (OV_TRY(truthy(h <= tf))) return fail(value_error("the flange thickness must be less than the overall depth"));
  if (OV_TRY(truthy(bf < tw))) return fail(value_error("the stem must not be wider than the flange"));
  const Val hw = h - tf;
  const RectangleRow rows[] = {
      {Val(1), bf, tf, Val(0.0), h - (tf / Val(2))},  // the flange
      {Val(1), tw, hw, Val(0.0), hw / Val(2)},        // the stem
  };
  const auto [A, x_bar, y_bar, Ix, Iy, Ixy] = OV_TRY(assemble(rows));
  OV_TRY_VOID(require_representable({Ix, Iy}));
  // Dimensions so disparate that h - y_bar rounds to zero fail the division
  // for Z_top. A centroid that rounds above the top has lost that distance
  // as surely: it fails the same way rather than give a negative modulus.
  if (h.value().is_float() && y_bar.value().is_float() && y_bar.value().as_float() > h.value().as_float()) {
    return fail(rt::ScriptError::zero_division());
  }
  return finish_outputs({
      {"A", A},
      {"y_bar", y_bar},
      {"Ix", Ix},
      {"Iy", Iy},
      {"Z_top", rt::formula(modulus_at_edge, Ix, h, y_bar)},
      {"Z_bottom", Ix / y_bar},
      {"rx", math("sqrt", Ix / A)},
      {"ry", math("sqrt", Iy / A)},
  });
}

// A doubly symmetric I with square corners, the origin at its centroid; the
// plastic moduli in closed form.
ScriptResult i_section_properties(Val b, Val h, Val tf, Val tw) {
  OV_TRY_VOID(require_positive("b, h, tf and tw", {b, h, tf, tw}));
  if (OV_TRY(truthy(h <= Val(2) * tf))) {
    return fail(value_error("the flanges (2 tf) must be thinner than the overall depth h"));
  }
  if (OV_TRY(truthy(b <= tw))) return fail(value_error("the web thickness must be smaller than the flange width"));
  const Val hw = h - Val(2) * tf;
  const RectangleRow rows[] = {
      {Val(1), b, tf, Val(0.0), (h - tf) / Val(2)},
      {Val(1), b, tf, Val(0.0), (-(h - tf)) / Val(2)},
      {Val(1), tw, hw, Val(0.0), Val(0.0)},
  };
  const auto [A, x_bar, y_bar, Ix, Iy, Ixy] = OV_TRY(assemble(rows));
  OV_TRY_VOID(require_representable({Ix, Iy}));
  const Val Zx = rt::formula(section_modulus, Ix, h);
  const Val Zy = rt::formula(section_modulus, Iy, b);
  const Val Zpx = rt::formula([](auto b, auto h, auto tf, auto tw, auto hw) {
    return ((b * tf) * (h - tf)) + (((tw * hw) * hw) / 4);
  }, b, h, tf, tw, hw);
  const Val Zpy = rt::formula([](auto b, auto tf, auto tw, auto hw) {
    return (((tf * b) * b) / 2) + (((hw * tw) * tw) / 4);
  }, b, tf, tw, hw);
  return finish_outputs({
      {"A", A},
      {"Ix", Ix},
      {"Iy", Iy},
      {"Zx", Zx},
      {"Zy", Zy},
      {"rx", math("sqrt", Ix / A)},
      {"ry", math("sqrt", Iy / A)},
      {"Zpx", Zpx},
      {"Zpy", Zpy},
      {"shape_factor_x", Zpx / Zx},
  });
}

// A channel with square corners and no taper, the origin at the back of the
// web on the bottom face; Zy_min is taken at the flange tips.
ScriptResult channel_section_properties(Val b, Val h, Val tf, Val tw) {
  OV_TRY_VOID(require_positive("b, h, tf and tw", {b, h, tf, tw}));
  if (OV_TRY(truthy(h <= Val(2) * tf)) || OV_TRY(truthy(b <= tw))) {
    return fail(value_error("need 2 tf < h and tw < b"));
  }
  const Val hw = h - Val(2) * tf;
  const RectangleRow rows[] = {
      {Val(1), b, tf, b / Val(2), h - (tf / Val(2))},
      {Val(1), b, tf, b / Val(2), tf / Val(2)},
      {Val(1), tw, hw, tw / Val(2), h / Val(2)},
  };
  const auto [A, x_bar, y_bar, Ix, Iy, Ixy] = OV_TRY(assemble(rows));
  OV_TRY_VOID(require_representable({Ix, Iy}));
  return finish_outputs({
      {"A", A},
      {"x_bar", x_bar},
      {"Ix", Ix},
      {"Iy", Iy},
      {"Zx", rt::formula(section_modulus, Ix, h)},
      {"Zy_min", rt::formula(modulus_at_edge, Iy, b, x_bar)},
      {"rx", math("sqrt", Ix / A)},
      {"ry", math("sqrt", Iy / A)},
  });
}

// An angle with square corners, the origin at the outer corner, x along the
// horizontal leg and y along the vertical one.
ScriptResult angle_section_properties(Val b, Val h, Val t) {
  OV_TRY_VOID(require_positive("b, h and t", {b, h, t}));
  if (OV_TRY(truthy(smaller(b, h) <= t))) return fail(value_error("the thickness must be less than both leg lengths"));
  const RectangleRow rows[] = {
      {Val(1), b, t, b / Val(2), t / Val(2)},
      {Val(1), t, h - t, t / Val(2), t + ((h - t) / Val(2))},
  };
  const auto [A, x_bar, y_bar, Ix, Iy, Ixy] = OV_TRY(assemble(rows));
  const auto [I1, I2, principal_angle_deg] = OV_TRY(principal_moments(Ix, Iy, Ixy));
  return finish_outputs({
      {"A", A},
      {"x_bar", x_bar},
      {"y_bar", y_bar},
      {"Ix", Ix},
      {"Iy", Iy},
      {"Ixy", Ixy},
      {"I1", I1},
      {"I2", I2},
      {"principal_angle_deg", principal_angle_deg},
      {"r_min", math("sqrt", I2 / A)},
  });
}

// The overlap test of the composite section on the doubles of Float
// rectangles, step for step with the counts of its steps: whether it found
// no two rectangles that overlap. False when a value is not a Float, two
// rectangles overlap (the test on the values names them) or the work limit
// would stop a step; then the count is taken back.
bool apart_on_doubles(std::span<const RectangleRow> rectangles) {
  const auto floats = [](const RectangleRow& r) {
    return r.b.value().is_float() && r.h.value().is_float() && r.x.value().is_float() && r.y.value().is_float();
  };
  if (!std::ranges::all_of(rectangles, floats)) return false;
  // min(u, w) and max(u, w) by their one comparison, as smaller and larger.
  const auto low = [](Real u, Real w) { return counted(w.value() < u.value()) ? w : u; };
  const auto high = [](Real u, Real w) { return counted(u.value() < w.value()) ? w : u; };
  const auto plain = [](const Val& v) { return Real(v.value().as_float()); };
  return on_doubles([&] {
    for (std::size_t i = 0; i < rectangles.size(); ++i) {
      for (std::size_t j = i + 1; j < rectangles.size(); ++j) {
        const Real b1 = plain(rectangles[i].b), h1 = plain(rectangles[i].h);
        const Real x1 = plain(rectangles[i].x), y1 = plain(rectangles[i].y);
        const Real b2 = plain(rectangles[j].b), h2 = plain(rectangles[j].h);
        const Real x2 = plain(rectangles[j].x), y2 = plain(rectangles[j].y);
        const Real ox = low(x1 + (b1 / 2), x2 + (b2 / 2)) - high(x1 - (b1 / 2), x2 - (b2 / 2));
        const Real oy = low(y1 + (h1 / 2), y2 + (h2 / 2)) - high(y1 - (h1 / 2), y2 - (h2 / 2));
        if (counted(tolerance(Real(1e-9), high(b1, b2)).value() < ox.value()) &&
            counted(tolerance(Real(1e-9), high(h1, h2)).value() < oy.value())) {
          abandon_if(true);
          return false;
        }
      }
    }
    return true;
  }).value_or(false);
}

// A section of 1 to 20 non-overlapping rectangles given as rows
// 'b h xc yc' in millimetres; everything stays in millimetres.
ScriptResult composite_section_properties(Val rects) {
  // rows = [list(r) for r in rects]: a list of lists or tuples is read where
  // it stands, as the copies would read.
  const Val rows = OV_TRY(rows_of_sequences(rects)) ? rects : map_list(rects, to_list);
  // Each row b, h, xc, yc as the rectangle row (1, b, h, xc, yc).
  const Items& row_items = *OV_TRY(items_of(rows));
  std::vector<RectangleRow> rectangles;
  rectangles.reserve(row_items.size());
  for (const ScriptValue& row : row_items) {
    const Items& items = row.is_tuple() ? row.tuple().items : row.list().items;
    if (items.size() != 4) return fail(value_error(composite_row_message));
    rectangles.push_back({Val(1), items[0], items[1], items[2], items[3]});
  }
  const Val n(static_cast<std::int64_t>(rectangles.size()));
  if (!OV_TRY(truthy(n)) || OV_TRY(truthy(Val(20) < n))) return fail(value_error("give 1 to 20 rectangles"));
  for (const RectangleRow& r : rectangles) OV_TRY_VOID(require_positive("each rectangle's b and h", {r.b, r.h}));

  // Ranges that share no more than 1e-9 of the larger side only touch; the
  // pairs are tested on the values unless their test on doubles found them
  // apart.
  const std::size_t count = apart_on_doubles(rectangles) ? 0 : rectangles.size();
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      const auto& [s1, b1, h1, x1, y1] = rectangles[i];
      const auto& [s2, b2, h2, x2, y2] = rectangles[j];
      const Val ox = smaller(x1 + (b1 / Val(2)), x2 + (b2 / Val(2))) - larger(x1 - (b1 / Val(2)), x2 - (b2 / Val(2)));
      const Val oy = smaller(y1 + (h1 / Val(2)), y2 + (h2 / Val(2))) - larger(y1 - (h1 / Val(2)), y2 - (h2 / Val(2)));
      if (OV_TRY(truthy(tolerance(Val(1e-9), larger(b1, b2)) < ox)) &&
          OV_TRY(truthy(tolerance(Val(1e-9), larger(h1, h2)) < oy))) {
        return fail(value_error("rectangles " + OV_TRY(decimal(static_cast<std::int64_t>(i) + 1)) + " and " +
                                OV_TRY(decimal(static_cast<std::int64_t>(j) + 1)) +
                                " overlap: the parts of a composite section must not overlap"));
      }
    }
  }

  const auto [A, x_bar, y_bar, Ix, Iy, Ixy] = OV_TRY(assemble(rectangles));

  // The centroid is cleaned against the farthest corner (|x| + |y|) of any
  // rectangle, the product of inertia against the larger second moment.
  std::vector<Val> reaches;
  reaches.reserve(rectangles.size());
  for (const RectangleRow& r : rectangles) reaches.push_back(((abs(r.x) + (r.b / Val(2))) + abs(r.y)) + (r.h / Val(2)));
  const Val extent = largest(reaches);
  const Val x_clean = snap_to_zero(x_bar, extent);
  const Val y_clean = snap_to_zero(y_bar, extent);
  const Val Ixy_clean = snap_to_zero(Ixy, larger(Ix, Iy));
  return millimetre_section_outputs(A, x_clean, y_clean, Ix, Iy, Ixy_clean);
}

// Any simple polygon given by 3 to 60 vertices 'x y' in millimetres, in
// either sense. Green's theorem over the edges, with every sum exact (fsum).
// The edge terms are taken about the lower left corner of the vertices'
// bounding box, so a shape far from the origin keeps its digits, and each
// edge's terms are grouped symmetrically in its two ends, so that reversing
// the list negates every term exactly: any starting vertex and either sense
// give the same outputs.
ScriptResult polygon_section_properties(Val vertices) {
  // P = [tuple(row) for row in vertices]: a list of lists or tuples is read
  // where it stands, as the tuples would read.
  const bool in_place = OV_TRY(rows_of_sequences(vertices));
  const Val P = in_place ? vertices : map_list(vertices, to_tuple);
  const Items& points = *OV_TRY(items_of(P));
  // Every row is measured before the count is.
  const bool bad_row = std::ranges::any_of(points, [](const ScriptValue& point) {
    return (point.is_tuple() ? point.tuple().items : point.list().items).size() != 2;
  });
  const Val n(static_cast<std::int64_t>(points.size()));
  if (bad_row || !OV_TRY(truthy(Val(3) <= n)) || !OV_TRY(truthy(n <= Val(60)))) {
    return fail(value_error(polygon_rows_message));
  }

  // Edge i runs from P[i] to P[(i + 1) mod n]; adjacent edges are not compared.
  std::vector<Point> corners;
  corners.reserve(points.size());
  for (const ScriptValue& point : points) {
    const Items& xy = point.is_tuple() ? point.tuple().items : point.list().items;
    corners.push_back({xy[0], xy[1]});
  }
  if (!OV_TRY(all_distinct(corners, P))) return fail(value_error("vertices must be distinct"));
  const std::size_t count = corners.size();
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      if (j == i + 1 || (i == 0 && j == count - 1)) continue;
      if (OV_TRY(segments_share_a_point(corners[i], corners[(i + 1) % count], corners[j], corners[(j + 1) % count]))) {
        return fail(value_error("the polygon must be simple (its edges must not cross)"));
      }
    }
  }

  // The reference corner: the smallest x and the smallest y of the vertices.
  const auto smallest_of = [&](Val Point::*coordinate) -> Val {
    const auto value = [&](std::size_t i) -> const Val& { return corners[i].*coordinate; };
    if (const std::optional<double> least = extreme_of_floats<false>(count, value, as_it_is)) return *least;
    std::vector<Val> values;
    values.reserve(count);
    for (const Point& corner : corners) values.push_back(corner.*coordinate);
    return smallest(values);
  };
  const Val x_ref = smallest_of(&Point::x);
  const Val y_ref = smallest_of(&Point::y);

  auto [A, u_bar, v_bar, Sxx, Syy, Sxy] = OV_TRY(polygon_sums(corners, x_ref, y_ref));

  // Either sense of the vertex list.
  const Val s = OV_TRY(truthy(Val(0) < A)) ? Val(1.0) : -Val(1.0);
  A = abs(A);
  const Val Ix = (s * Sxx) - ((A * v_bar) * v_bar);
  const Val Iy = (s * Syy) - ((A * u_bar) * u_bar);
  const Val Ixy = snap_to_zero((s * Sxy) - ((A * u_bar) * v_bar), larger(Ix, Iy));

  // The centroid in the frame of the rows, cleaned against the largest
  // coordinate magnitude.
  const Val L = largest_magnitude(corners);
  const Val x_bar = snap_to_zero(u_bar + x_ref, L);
  const Val y_bar = snap_to_zero(v_bar + y_ref, L);
  return millimetre_section_outputs(A, x_bar, y_bar, Ix, Iy, Ixy);
}

constexpr DispatchRow procedures[] = {
    OV_PROCEDURE(angle_section_properties, "b h t"),
    OV_PROCEDURE(channel_section_properties, "b h tf tw"),
    OV_PROCEDURE(circular_section_properties, "d"),
    OV_PROCEDURE(composite_section_properties, "rects"),
    OV_PROCEDURE(hollow_circular_section_properties, "D d"),
    OV_PROCEDURE(hollow_rectangular_section_properties, "B H t"),
    OV_PROCEDURE(i_section_properties, "b h tf tw"),
    OV_PROCEDURE(polygon_section_properties, "vertices"),
    OV_PROCEDURE(rectangular_section_properties, "b h"),
    OV_PROCEDURE(t_section_properties, "bf tf h tw"),
};

std::span<const DispatchRow> sections_procedures() { return procedures; }

}  // namespace me
