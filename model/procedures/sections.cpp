// Section properties. The standard shapes given by their dimensions in
// metres (rectangle, box, circle, tube, T, I, channel, angle) and the
// sections given by rows in millimetres (rectangles, polygon vertices). The
// shapes with flanges and legs are described as rectangle rows that
// section_from_rectangles assembles by the parallel-axis theorem.
#include "model/procedures/sections.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/containers.hpp"
#include "engine/runtime/format.hpp"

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

// One pass of the assembly: the term of every rectangle row (s, b, h, x, y),
// in row order, summed with fsum.
template <class Term>
Val rows_sum(const Val& rows, Term term) {
  ListBuilder terms;
  for (const Val& row : OV_TRY(each(rows))) {
    const auto [s, b, h, x, y] = OV_TRY(unpack<5>(row));
    OV_TRY_VOID(terms.append(term(s, b, h, x, y)));
  }
  return fsum(std::move(terms).list());
}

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
  if (!OV_TRY(truthy(min_of({a.x, b.x}) <= c.x))) return false;
  if (!OV_TRY(truthy(c.x <= max_of({a.x, b.x})))) return false;
  if (!OV_TRY(truthy(min_of({a.y, b.y}) <= c.y))) return false;
  return OV_TRY(truthy(c.y <= max_of({a.y, b.y})));
}

// The crossing test on points whose coordinates are read: four orientations
// decide the general case, the boxes the collinear ones.
Fallible<bool> segments_share_a_point(const Point& p1, const Point& q1, const Point& p2, const Point& q2) {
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

// abs(v) of every coordinate of every point, in order.
Val coordinate_magnitudes(const std::vector<Point>& points) {
  ListBuilder magnitudes;
  for (const Point& point : points) {
    OV_TRY_VOID(magnitudes.append(abs(point.x)));
    OV_TRY_VOID(magnitudes.append(abs(point.y)));
  }
  return std::move(magnitudes).list();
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

// The principal second moments and the angle of the major axis: I1 and the
// angle as principal_axes gives them, the minor moment from the invariant
// I1 I2 = Ix Iy - Ixy^2 with each product divided by I1 first, so that
// neither overflows nor underflows. For a slender section c - R cancels to
// nothing; this quotient keeps its digits. Equal principal moments (no
// principal direction) stay equal.
Fallible<std::array<Val, 3>> principal_moments(const Val& Ix, const Val& Iy, const Val& Ixy) {
  const auto [I1, c_minus_R, angle] = OV_TRY(unpack<3>(principal_axes(Ix, Iy, Ixy)));
  const Val I2 = OV_TRY(truthy(I1 == c_minus_R)) ? c_minus_R : ((Ix / I1) * Iy) - ((Ixy / I1) * Ixy);
  OV_TRY_VOID(require_representable({Ix, Iy, I2}));
  return std::array<Val, 3>{I1, I2, angle};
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
  const Val A = rows_sum(rows, [](const Val& s, const Val& b, const Val& h, const Val&, const Val&) {
    return (s * b) * h;
  });
  if (OV_TRY(truthy(A <= Val(0)))) return fail(value_error("the section has no positive area"));
  const Val x_bar = rows_sum(rows, [](const Val& s, const Val& b, const Val& h, const Val& x, const Val&) {
                      return ((s * b) * h) * x;
                    }) /
                    A;
  const Val y_bar = rows_sum(rows, [](const Val& s, const Val& b, const Val& h, const Val&, const Val& y) {
                      return ((s * b) * h) * y;
                    }) /
                    A;
  // The transfer parts use b h without the multiplier, which multiplies the
  // whole bracket.
  const Val Ix = rows_sum(rows, [&](const Val& s, const Val& b, const Val& h, const Val&, const Val& y) {
    return s * (((b * pow(h, Val(3))) / Val(12)) + ((b * h) * pow(y - y_bar, Val(2))));
  });
  const Val Iy = rows_sum(rows, [&](const Val& s, const Val& b, const Val& h, const Val& x, const Val&) {
    return s * (((h * pow(b, Val(3))) / Val(12)) + ((b * h) * pow(x - x_bar, Val(2))));
  });
  // A rectangle has no product of inertia about its own centre.
  const Val Ixy = rows_sum(rows, [&](const Val& s, const Val& b, const Val& h, const Val& x, const Val& y) {
    return (((s * b) * h) * (x - x_bar)) * (y - y_bar);
  });
  return tuple_of({A, x_bar, y_bar, Ix, Iy, Ixy}).result();
}

ScriptResult principal_axes(const Val& Ix, const Val& Iy, const Val& Ixy) {
  const Val c = (Ix + Iy) / Val(2);
  const Val R = hypot((Ix - Iy) / Val(2), Ixy);
  // Equal principal moments have no direction.
  if (OV_TRY(truthy(R <= Val(1e-12) * c))) return tuple_of({c, c, Val(0.0)}).result();
  Val angle = Val(0.5) * math("degrees", atan2(Val(-2) * Ixy, Ix - Iy));
  if (OV_TRY(truthy(angle <= Val(-90)))) angle = angle + Val(180);
  return tuple_of({c + R, c - R, angle}).result();
}

Fallible<bool> segments_intersect(const Val& p1, const Val& q1, const Val& p2, const Val& q2) {
  const Point a = OV_TRY(coordinates(p1));
  const Point b = OV_TRY(coordinates(q1));
  const Point c = OV_TRY(coordinates(p2));
  const Point d = OV_TRY(coordinates(q2));
  return segments_share_a_point(a, b, c, d);
}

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
      {"Zx", Ix / (h / Val(2))},
      {"Zy", Iy / (b / Val(2))},
      {"rx", math("sqrt", Ix / A)},
      {"ry", math("sqrt", Iy / A)},
      {"J_polar", Ix + Iy},
  });
}

// A box: the outer rectangle B x H minus the inner one (B - 2t) x (H - 2t).
ScriptResult hollow_rectangular_section_properties(Val B, Val H, Val t) {
  OV_TRY_VOID(require_positive("B, H and t", {B, H, t}));
  if (OV_TRY(truthy(min_of({B, H}) <= Val(2) * t))) {
    return fail(value_error("the wall thickness must be less than half the smaller outer dimension"));
  }
  const Val b = B - Val(2) * t;
  const Val h = H - Val(2) * t;
  const Val A = (B * H) - (b * h);
  const Val Ix = ((B * pow(H, Val(3))) - (b * pow(h, Val(3)))) / Val(12);
  const Val Iy = ((H * pow(B, Val(3))) - (h * pow(b, Val(3)))) / Val(12);
  const Val Zpx = (((B * H) * H) - ((b * h) * h)) / Val(4);
  OV_TRY_VOID(require_representable({Ix, Iy}));
  return finish_outputs({
      {"A", A},
      {"Ix", Ix},
      {"Iy", Iy},
      {"Zx", Ix / (H / Val(2))},
      {"Zy", Iy / (B / Val(2))},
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
      {"Z", I / (d / Val(2))},
      {"Zp", pow(d, Val(3)) / Val(6)},
      {"r", d / Val(4)},
  });
}

// A tube of outer diameter D and inner diameter d (d = 0: the solid circle).
ScriptResult hollow_circular_section_properties(Val D, Val d) {
  OV_TRY_VOID(require_positive("the outer diameter D", {D}));
  OV_TRY_VOID(require_nonnegative("the inner diameter d", {d}));
  if (OV_TRY(truthy(D <= d))) return fail(value_error("the inner diameter must be smaller than the outer diameter"));
  const Val A = (Val(pi) * ((D * D) - (d * d))) / Val(4);
  const Val I = (Val(pi) * (pow(D, Val(4)) - pow(d, Val(4)))) / Val(64);
  OV_TRY_VOID(require_representable({I}));
  return finish_outputs({
      {"A", A},
      {"I", I},
      {"J", Val(2) * I},
      {"Z", I / (D / Val(2))},
      {"Zp", (pow(D, Val(3)) - pow(d, Val(3))) / Val(6)},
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
  const Val flange = tuple_of({Val(1), bf, tf, Val(0.0), h - (tf / Val(2))});
  const Val stem = tuple_of({Val(1), tw, hw, Val(0.0), hw / Val(2)});
  const auto [A, x_bar, y_bar, Ix, Iy, Ixy] = OV_TRY(unpack<6>(section_from_rectangles(list_of({flange, stem}))));
  OV_TRY_VOID(require_representable({Ix, Iy}));
  return finish_outputs({
      {"A", A},
      {"y_bar", y_bar},
      {"Ix", Ix},
      {"Iy", Iy},
      {"Z_top", Ix / (h - y_bar)},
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
  const Val rows = list_of({
      tuple_of({Val(1), b, tf, Val(0.0), (h - tf) / Val(2)}),
      tuple_of({Val(1), b, tf, Val(0.0), (-(h - tf)) / Val(2)}),
      tuple_of({Val(1), tw, hw, Val(0.0), Val(0.0)}),
  });
  const auto [A, x_bar, y_bar, Ix, Iy, Ixy] = OV_TRY(unpack<6>(section_from_rectangles(rows)));
  OV_TRY_VOID(require_representable({Ix, Iy}));
  const Val Zx = Ix / (h / Val(2));
  const Val Zy = Iy / (b / Val(2));
  const Val Zpx = ((b * tf) * (h - tf)) + (((tw * hw) * hw) / Val(4));
  const Val Zpy = (((tf * b) * b) / Val(2)) + (((hw * tw) * tw) / Val(4));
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
  const Val rows = list_of({
      tuple_of({Val(1), b, tf, b / Val(2), h - (tf / Val(2))}),
      tuple_of({Val(1), b, tf, b / Val(2), tf / Val(2)}),
      tuple_of({Val(1), tw, hw, tw / Val(2), h / Val(2)}),
  });
  const auto [A, x_bar, y_bar, Ix, Iy, Ixy] = OV_TRY(unpack<6>(section_from_rectangles(rows)));
  OV_TRY_VOID(require_representable({Ix, Iy}));
  return finish_outputs({
      {"A", A},
      {"x_bar", x_bar},
      {"Ix", Ix},
      {"Iy", Iy},
      {"Zx", Ix / (h / Val(2))},
      {"Zy_min", Iy / (b - x_bar)},
      {"rx", math("sqrt", Ix / A)},
      {"ry", math("sqrt", Iy / A)},
  });
}

// An angle with square corners, the origin at the outer corner, x along the
// horizontal leg and y along the vertical one.
ScriptResult angle_section_properties(Val b, Val h, Val t) {
  OV_TRY_VOID(require_positive("b, h and t", {b, h, t}));
  if (OV_TRY(truthy(min_of({b, h}) <= t))) return fail(value_error("the thickness must be less than both leg lengths"));
  const Val rows = list_of({
      tuple_of({Val(1), b, t, b / Val(2), t / Val(2)}),
      tuple_of({Val(1), t, h - t, t / Val(2), t + ((h - t) / Val(2))}),
  });
  const auto [A, x_bar, y_bar, Ix, Iy, Ixy] = OV_TRY(unpack<6>(section_from_rectangles(rows)));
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

// A section of 1 to 20 non-overlapping rectangles given as rows
// 'b h xc yc' in millimetres; everything stays in millimetres.
ScriptResult composite_section_properties(Val rects) {
  const Val rows = map_list(rects, to_list);
  for (const Val& row : OV_TRY(each(rows))) {
    if (OV_TRY(truthy(len(row) != Val(4)))) return fail(value_error(composite_row_message));
  }
  const Val n = len(rows);
  if (!OV_TRY(truthy(n)) || OV_TRY(truthy(Val(20) < n))) return fail(value_error("give 1 to 20 rectangles"));
  for (const Val& row : OV_TRY(each(rows))) {
    const auto [b, h, xc, yc] = OV_TRY(unpack<4>(row));
    OV_TRY_VOID(require_positive("each rectangle's b and h", {b, h}));
  }

  // Ranges that share no more than 1e-9 of the larger side only touch.
  const std::int64_t count = OV_TRY(len(rows).result()).as_int();
  for (std::int64_t i = 0; i < count; ++i) {
    for (std::int64_t j = i + 1; j < count; ++j) {
      const auto [b1, h1, x1, y1] = OV_TRY(unpack<4>(item(rows, Val(i))));
      const auto [b2, h2, x2, y2] = OV_TRY(unpack<4>(item(rows, Val(j))));
      const Val ox = min_of({x1 + (b1 / Val(2)), x2 + (b2 / Val(2))}) - max_of({x1 - (b1 / Val(2)), x2 - (b2 / Val(2))});
      const Val oy = min_of({y1 + (h1 / Val(2)), y2 + (h2 / Val(2))}) - max_of({y1 - (h1 / Val(2)), y2 - (h2 / Val(2))});
      if (OV_TRY(truthy(Val(1e-9) * max_of({b1, b2}) < ox)) && OV_TRY(truthy(Val(1e-9) * max_of({h1, h2}) < oy))) {
        return fail(value_error("rectangles " + OV_TRY(decimal(i + 1)) + " and " + OV_TRY(decimal(j + 1)) +
                                " overlap: the parts of a composite section must not overlap"));
      }
    }
  }

  const Val rectangles = map_list(rows, [](const Val& row) -> Val {
    const auto [b, h, xc, yc] = OV_TRY(unpack<4>(row));
    return tuple_of({Val(1), b, h, xc, yc});
  });
  const auto [A, x_bar, y_bar, Ix, Iy, Ixy] = OV_TRY(unpack<6>(section_from_rectangles(rectangles)));

  // The centroid is cleaned against the farthest corner (|x| + |y|) of any
  // rectangle, the product of inertia against the larger second moment.
  const Val reaches = map_list(rows, [](const Val& row) -> Val {
    const auto [b, h, xc, yc] = OV_TRY(unpack<4>(row));
    return ((abs(xc) + (b / Val(2))) + abs(yc)) + (h / Val(2));
  });
  const Val extent = max_of({reaches});
  const Val x_clean = snap_to_zero(x_bar, extent);
  const Val y_clean = snap_to_zero(y_bar, extent);
  const Val Ixy_clean = snap_to_zero(Ixy, max_of({Ix, Iy}));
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
  const Val P = map_list(vertices, to_tuple);
  // Every row is measured before the count is.
  const Val bad_rows = map_list(P, [](const Val& point) { return len(point) != Val(2); });
  bool bad_row = false;
  for (const Val& flag : OV_TRY(each(bad_rows))) bad_row = OV_TRY(truthy(flag)) || bad_row;
  const Val n = len(P);
  if (bad_row || !OV_TRY(truthy(Val(3) <= n)) || !OV_TRY(truthy(n <= Val(60)))) {
    return fail(value_error(polygon_rows_message));
  }
  if (OV_TRY(truthy(len(set_of(P)) != n))) return fail(value_error("vertices must be distinct"));

  // Edge i runs from P[i] to P[(i + 1) mod n]; adjacent edges are not compared.
  std::vector<Point> corners;
  for (const Val& point : OV_TRY(each(P))) corners.push_back(OV_TRY(coordinates(point)));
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
  ListBuilder xs, ys;
  for (const Point& corner : corners) {
    OV_TRY_VOID(xs.append(corner.x));
    OV_TRY_VOID(ys.append(corner.y));
  }
  const Val x_ref = min_of({std::move(xs).list()});
  const Val y_ref = min_of({std::move(ys).list()});

  // Per edge c = u0 v1 - u1 v0 and its two ends (u0, v0), (u1, v1), the
  // coordinates taken from the reference corner.
  struct Edge {
    Val c, u0, v0, u1, v1;
  };
  std::vector<Edge> edges;
  std::vector<Point> relative;
  for (std::size_t i = 0; i < count; ++i) {
    const Point& start = corners[i];
    const Point& end = corners[(i + 1) % count];
    const Val u0 = start.x - x_ref, v0 = start.y - y_ref;
    const Val u1 = end.x - x_ref, v1 = end.y - y_ref;
    edges.push_back({(u0 * v1) - (u1 * v0), u0, v0, u1, v1});
    relative.push_back({u0, v0});
  }
  const auto edge_sum = [&](auto term) -> Val {
    ListBuilder terms;
    for (const Edge& e : edges) OV_TRY_VOID(terms.append(term(e.c, e.u0, e.v0, e.u1, e.v1)));
    return fsum(std::move(terms).list());
  };
  using V = const Val&;

  Val A = edge_sum([](V c, V, V, V, V) { return c; }) / Val(2);
  // No area, measured against the polygon's own size.
  const Val size = max_of({coordinate_magnitudes(relative)});
  if (OV_TRY(truthy(abs(A) <= Val(1e-12) * pow(size, Val(2))))) return fail(value_error("the polygon has no area"));

  const Val u_bar = edge_sum([](V c, V u0, V, V u1, V) { return c * (u0 + u1); }) / (Val(6) * A);
  const Val v_bar = edge_sum([](V c, V, V v0, V, V v1) { return c * (v0 + v1); }) / (Val(6) * A);
  const Val Sxx = edge_sum([](V c, V, V v0, V, V v1) { return c * (((v0 * v0) + (v1 * v1)) + (v0 * v1)); }) / Val(12);
  const Val Syy = edge_sum([](V c, V u0, V, V u1, V) { return c * (((u0 * u0) + (u1 * u1)) + (u0 * u1)); }) / Val(12);
  const Val Sxy = edge_sum([](V c, V u0, V v0, V u1, V v1) {
                    return c * ((((Val(2) * u0) * v0) + ((Val(2) * u1) * v1)) + ((u0 * v1) + (u1 * v0)));
                  }) /
                  Val(24);

  // Either sense of the vertex list.
  const Val s = OV_TRY(truthy(Val(0) < A)) ? Val(1.0) : -Val(1.0);
  A = abs(A);
  const Val Ix = (s * Sxx) - ((A * v_bar) * v_bar);
  const Val Iy = (s * Syy) - ((A * u_bar) * u_bar);
  const Val Ixy = snap_to_zero((s * Sxy) - ((A * u_bar) * v_bar), max_of({Ix, Iy}));

  // The centroid in the frame of the rows, cleaned against the largest
  // coordinate magnitude.
  const Val L = max_of({coordinate_magnitudes(corners)});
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
