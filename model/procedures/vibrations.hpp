// Vibrations: single-degree-of-freedom systems (natural frequency, damping,
// free and forced response, transmissibility and isolator design), two-rotor
// torsion, spring-mass chains, beam modes and the critical speeds of shafts
// carrying disks, with the symmetric eigenvalue solver and the disk-on-shaft
// model they share.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the vibration capabilities.
std::span<const DispatchRow> vibrations_procedures();

ScriptResult sdof_natural_frequency(Val m, Val k);
ScriptResult damped_sdof_parameters(Val m, Val c, Val k);
ScriptResult sdof_free_response(Val m, Val c, Val k, Val x0, Val v0, Val t);
ScriptResult forced_vibration_amplitude(Val m, Val c, Val k, Val F0, Val omega);
ScriptResult rotating_unbalance_response(Val M, Val mu, Val e, Val k, Val c, Val omega);
ScriptResult vibration_transmissibility(Val zeta, Val r);
ScriptResult vibration_isolator_design(Val m, Val omega, Val TR);
ScriptResult two_rotor_torsional_vibration(Val J1, Val J2, Val kt, Val L);
ScriptResult mdof_spring_mass_chain(Val masses, Val springs, Val ends);
ScriptResult beam_natural_frequency(Val E, Val I, Val rho, Val A, Val L, Val ends, Val n);
ScriptResult shaft_critical_speed_single_disk(Val m, Val E, Val I, Val L, Val a);
ScriptResult rayleigh_critical_speed(Val masses, Val positions, Val L, Val E, Val I);
ScriptResult dunkerley_critical_speed(Val masses, Val positions, Val L, Val E, Val I);
ScriptResult shaft_whirling_speeds(Val masses, Val positions, Val L, Val E, Val I);

// The standard acceleration of gravity, 9.80665 m/s^2.
inline Val standard_gravity() { return 9.80665; }

// The eigenvalues (ascending) and eigenvectors of a symmetric matrix, a list
// of row lists, by cyclic Jacobi rotations: the tuple (values, vectors) with
// vectors[m] the unit vector of values[m]. At most 100 sweeps; never fails
// for lack of convergence. The matrix is left unchanged.
ScriptResult eigen_symmetric(const Val& matrix);

// beta_n L, the dimensionless n-th root of the frequency equation of a
// uniform beam with these end conditions.
ScriptResult beam_mode_roots(const Val& ends, const Val& n);

// The disk-on-shaft model: a uniform massless shaft on simple bearings a span
// L apart carrying point masses at the given distances from the left bearing.
// None, or the validation message of the disk lists and the shaft data.
ScriptResult validate_disks(const Val& masses, const Val& positions, const Val& L, const Val& E, const Val& I);
// E I times the deflection at x under a unit force at s.
Val influence_ei(const Val& x, const Val& s, const Val& L);
// The influence coefficients a(x_i, x_j) of all disks, row by row.
ScriptResult flexibility_matrix(const Val& positions, const Val& L, const Val& EI);

}  // namespace me
