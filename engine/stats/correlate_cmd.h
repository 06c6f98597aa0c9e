// correlate: the correlation (or, with covariance, the covariance) matrix of
// a list of numeric variables over the sample, shown as a lower triangle in
// blocks that fit the line and left in r(C), r(N) and r(rho) (or r(cov_12),
// r(Var_1), r(Var_2)) and the legacy numbered results. String variables are
// noted and left out. A variable that is constant in the sample has "." for
// its correlations. With a single variable, rho is 1 (or ".") and cov_12
// equals Var_1 = Var_2, the variable's own variance.
//
// Needs: the cross-product accumulator, the parse record and option
// readers, r() and the matrix store.
#pragma once

int correlate_cmd(int mode);
