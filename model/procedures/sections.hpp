// Section properties: area, centroid, second moments, section moduli, radii
// of gyration and principal axes of the standard shapes, of sections built
// from rectangles and of any simple polygon.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the section property capabilities.
std::span<const DispatchRow> sections_procedures();

ScriptResult rectangular_section_properties(Val b, Val h);
ScriptResult hollow_rectangular_section_properties(Val B, Val H, Val t);
ScriptResult circular_section_properties(Val d);
ScriptResult hollow_circular_section_properties(Val D, Val d);
ScriptResult t_section_properties(Val bf, Val tf, Val h, Val tw);
ScriptResult i_section_properties(Val b, Val h, Val tf, Val tw);
ScriptResult channel_section_properties(Val b, Val h, Val tf, Val tw);
ScriptResult angle_section_properties(Val b, Val h, Val t);
ScriptResult composite_section_properties(Val rects);
ScriptResult polygon_section_properties(Val vertices);

// A section assembled from rectangle rows (s, b, h, x, y) by the
// parallel-axis theorem: the tuple (A, x_bar, y_bar, Ix, Iy, Ixy), the
// moments about the centroidal axes parallel to x and y. A negative
// multiplier s subtracts its rectangle. Fails with "the section has no
// positive area" when the signed areas add up to zero or less.
ScriptResult section_from_rectangles(const Val& rows);
// The same with every row taken apart again in every pass, step by step as
// written; section_from_rectangles reads rows of five once instead, and must
// give what this gives.
ScriptResult section_from_rectangles_steps(const Val& rows);

// The principal second moments of (Ix, Iy, Ixy) and the direction of the
// major axis: the tuple (I1, I2, angle in degrees in (-90, 90]).
ScriptResult principal_axes(const Val& Ix, const Val& Iy, const Val& Ixy);

// The principal second moments the sections report: the tuple (I1, I2,
// angle) of principal_axes, with I2 from the invariant I1 I2 = Ix Iy - Ixy^2
// (each product divided by I1 first); fails when Ix, Iy or I2 cannot be
// represented as a normal double.
ScriptResult principal_second_moments(const Val& Ix, const Val& Iy, const Val& Ixy);
// The same step by step on the values; principal_second_moments runs on
// doubles when it can, and must give what this gives.
ScriptResult principal_second_moments_steps(const Val& Ix, const Val& Iy, const Val& Ixy);

// Whether the closed segments p1-q1 and p2-q2 share a point (crossing,
// touching or overlapping); points are pairs (x, y).
Fallible<bool> segments_intersect(const Val& p1, const Val& q1, const Val& p2, const Val& q2);
// The same step by step on the values; segments_intersect runs on doubles
// when it can, and must give what this gives.
Fallible<bool> segments_intersect_steps(const Val& p1, const Val& q1, const Val& p2, const Val& q2);

}  // namespace me
