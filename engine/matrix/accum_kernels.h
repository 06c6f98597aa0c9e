// The grouped and vector cross-product kernels of the matrix command:
//
//   matrix opaccum A = varlist [if] [in], group(g) opvar(e) [noconstant]
//     the sum over groups of (X_g'e_g)(e_g'X_g);
//   matrix glsaccum A = varlist [weight] [if] [in], group(g) glsmat(W|svar)
//     row(t) [noconstant]
//     the sum over groups of X_g' W_g X_g, W_g(s,t) = W(row_s,row_t) times
//     the square roots of the two weights;
//   matrix vecaccum a = y varlist [weight] [if] [in] [, noconstant anysumok]
//     the row vector y'X.
//
// Groups are runs of consecutive observations of g, which must lead the sort
// order; group values are compared in full double precision. Results replace
// the named matrix only when complete; r(N) (and r(sum_w)) are posted.
//
// Needs: the parse record, the dataset, the matrix store and stripes.
#pragma once

int matrix_opaccum_cmd();
int matrix_glsaccum_cmd();
