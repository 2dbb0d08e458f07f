// Stress analysis and stress and strain: principal stresses of plane and
// three-dimensional stress states, the transformation of plane stress, strain
// rosettes, the generalized Hooke's law, combined axial force and bending of a
// rectangular section, and axially loaded bars in series or between two
// rigid supports.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the stress analysis and stress and strain capabilities.
std::span<const DispatchRow> stress_procedures();

ScriptResult principal_stresses_2d(Val sx, Val sy, Val txy);
ScriptResult plane_stress_transformation(Val sx, Val sy, Val txy, Val theta);
// Also the source of the von Mises stress of the yield criteria (the
// von_mises_MPa of its dict).
ScriptResult principal_stresses_3d(Val sx, Val sy, Val sz, Val txy, Val tyz, Val tzx);
// The same dict, and the largest and smallest principal stresses s1 and s3 in
// Pa as they were before the rounding of the outputs (left as they are when
// the body fails): their difference is the Tresca stress of the yield
// criteria, which the 12-digit values would lose next to a hydrostatic state.
ScriptResult principal_stresses_3d_with_extremes(Val sx, Val sy, Val sz, Val txy, Val tyz, Val tzx, Val& s1_Pa,
                                                 Val& s3_Pa);
ScriptResult strain_rosette(Val ea, Val eb, Val ec, Val E, Val nu, Val layout);
ScriptResult generalized_hookes_law(Val sx, Val sy, Val sz, Val txy, Val tyz, Val tzx, Val E, Val nu);
ScriptResult combined_axial_and_bending_stress(Val b, Val h, Val N, Val Mx, Val My);
ScriptResult axial_bar_segments(Val lengths, Val areas, Val loads, Val E);
ScriptResult bar_fixed_at_both_ends(Val P, Val L1, Val A1, Val E1, Val L2, Val A2, Val E2);

// The eigenvalues of a symmetric 3 x 3 matrix (a list of three rows of three
// numbers), in ascending order, by cyclic Jacobi rotations: at most 60 sweeps,
// stopping once the off-diagonal norm is at most 1e-17 of the whole norm.
// The argument is not changed.
ScriptResult eigen_symmetric_3x3(const Val& m);

// The reference scale of a stress state: the largest magnitude among the
// values, or 1e-300 when every magnitude is smaller, so that snap_to_zero
// against it keeps a positive threshold.
ScriptResult max_abs(const Val& values);

// A function value over the reference ref (microstrain): called with a strain
// v, it gives snap_to_zero(v * 1000000.0, ref), the strain in microstrain with
// round-off cleared.
ScriptValue snap_microstrain(const ScriptValue& ref);

// A function value over the axial force N, the area A, the moments Mx and My
// and the second moments Ix and Iy: called with (x, y), the normal stress
// ((N/A) + (Mx y)/Ix) + (My x)/Iy at that point of the section.
ScriptValue corner_stress(const ScriptValue& N, const ScriptValue& A, const ScriptValue& Mx, const ScriptValue& Ix,
                          const ScriptValue& My, const ScriptValue& Iy);

}  // namespace me
