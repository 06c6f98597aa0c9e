// lnwishartden(df, V, X), lniwishartden(df, V, X) and lnmvnormalden(M, V, X)
// in any expression: the matrices come off the evaluator's matrix stack,
// their shapes and symmetry are checked, and the log density is pushed as a
// number. A matrix that does not exist prints its "not found" line and the
// function gives "."; a shape, symmetry or domain problem gives "." quietly.
// The expression always goes on.
//
// Needs: the matrix values of the evaluator, the matsize setting, the
// kernels of num_matrix_dens.h.
#pragma once

struct ExprFrame;

bool matrix_density_fn_has(int op);
void matrix_density_fn_step(ExprFrame &f, int op, int &p);
