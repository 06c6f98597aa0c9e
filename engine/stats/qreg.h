// _qreg: the fit behind quantile regression.
//
//   _qreg [depvar [indepvars]] [if] [in] [weight] [, quantile(#)
//         accuracy(#) noconstant level(#) iterate(#) trace nolog]
//
// Runs the simplex solver and leaves, for the calling program, r(N),
// r(sum_w), r(df_m), r(sum_adev), r(q), r(q_v) (the raw q-quantile of the
// outcome), r(sum_rdev) (the objective of the constant-only fit),
// r(convcode), r(tolerance), the ingredients of the density estimate at the
// quantile r(f_r), r(j1_r), r(j2_r), and r(ic), r(basis); the coefficients
// as "_b" (0 for omitted columns), the final gradient as "mns" and the
// coefficient names. e() is cleared: posting and the variance are the
// caller's. Weights: aweights (the default), fweights, iweights.
//
// Needs: the estimation sample, the solver, r() results, the matrix store.
#pragma once

constexpr int EST_KIND_QREG = 15;

int qreg_cmd(int mode);
