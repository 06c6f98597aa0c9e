// The working correlation of generalized estimating equations, as two
// internal commands of the GEE programs:
//
//   _GEERC, c(kind) a(name) r(name) [n(#) b(#)]
//     writes the n x n working correlation of structure kind (indep, exchan,
//     statm, arm, nonst, unstr; fixed leaves R alone) built from the scalar
//     or matrix a() into the existing matrix r(), which must be at least
//     n x n; a() must cover the elements the structure reads.
//
//   _GEEUC r w, ty(kind) a(name) l(var) by(var) b(#) n(#) [t(var) fixsing]
//     estimates the structure's parameters from the residuals r, panel by
//     panel (runs of equal by() values in stored order; w is read at a
//     panel's first observation), into the scalar (exchan), 1 x n row
//     vector (statm, arm) or symmetric n x n matrix (nonst, unstr) a().
//     A panel of weight 0 adds nothing.
//
// Needs: the option readers, the matrix store and scalars, the dataset.
#pragma once

int gee_rc_cmd(int mode);
int gee_uc_cmd(int mode);
