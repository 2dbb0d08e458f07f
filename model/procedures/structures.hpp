// Structural analysis: plane trusses by the method of joints and continuous
// beams by the three-moment equation, with the dense linear solver and the
// truss reader they use.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the structural analysis capabilities.
std::span<const DispatchRow> structures_procedures();

ScriptResult truss_member_forces(Val nodes, Val members, Val pin, Val roller, Val loads);
ScriptResult continuous_beam_three_moment(Val spans, Val w);

// The checked truss: the tuple (nodes, member index pairs, pin index,
// roller index, load triples), or the first validation error.
ScriptResult parse_truss(const Val& nodes, const Val& members, const Val& pin, const Val& roller, const Val& loads);
// x with A x = b by Gaussian elimination with partial pivoting; A and b stay
// unchanged.
ScriptResult solve_linear_system(const Val& A, const Val& b);

namespace detail {
// The solver's steps one runtime operation at a time. solve_linear_system
// takes the same steps on doubles when A is a square list of float rows and
// b a list of floats, and comes here for anything else, or when the doubles
// meet a zero divisor or the work limit.
ScriptResult solve_linear_system_steps(const Val& A, const Val& b);
// int(v) for a member's end: a text of one to eighteen ASCII digits and
// nothing else is the number they write, as int() reads it; anything else
// goes to int() itself.
Val node_number(const Val& v);
// The method of joints on the checked truss (the parts of parse_truss's
// tuple), one runtime operation at a time. truss_member_forces takes the same
// steps on doubles when the nodes and loads are Floats, and comes here for
// anything else.
ScriptResult truss_member_forces_steps(const Val& points, const Val& member_pairs, const Val& pin_index,
                                       const Val& roller_index, const Val& load_triples);
// The continuous beam's steps one runtime operation at a time.
// continuous_beam_three_moment takes them on doubles when the spans and loads
// are lists of Floats that pass its checks, and comes here for anything else.
ScriptResult continuous_beam_three_moment_steps(const Val& spans, const Val& w);
}  // namespace detail

}  // namespace me
