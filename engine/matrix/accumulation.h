// Cross-product accumulation and its matrix accum front end:
//
//   matrix accum A = varlist [if] [in] [weight] [, noconstant deviations]
//
// accumulates X'WX over the observations of the sample (in range, if true,
// no missing value in the variables or the weight), with a constant column
// last unless noconstant. Column sums and the total weight are compensated
// sums (Fast2Sum); aweights are scaled to mean 1, with a note of their sum.
// The result is stored as a packed symmetric plain matrix named by the
// variables and _cons, and r(N) is posted.
//
// Needs: the parse record, the dataset, the matrix store and stripes.
#pragma once

// After sum_new = sum_old + x: adds the exact rounding error of that
// addition to *err.
void fast2sum_err_add(double *err, double sum_new, double sum_old, double x);

int accum_cmd();
