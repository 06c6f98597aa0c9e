// _ologit and _oprobit: ordered logistic and ordered probit regression.
//
//   _ologit  [depvar [indepvars]] [if] [in] [weight] [, or table robust
//            cluster(varname) level(#) nocoef maximisation options]
//   _oprobit (the same without or)
//
// The distinct values of the outcome (at most 50) are the ordered
// categories; the model has the regressors' coefficients (no constant) and
// one cutpoint fewer than there are categories, "_cut1" ... in increasing
// order. Observations whose fitted probability of their own category
// exceeds 0.999999 are counted in e(N_cd) and noted. A fit that stops
// without converging returns 430 with e(converged) 0. Without a variable
// list the last fit of the same model is shown again.
//
// Needs: the estimation sample, the maximiser, the Wald test, the
// estimation header, the coefficient table.
#pragma once

constexpr int EST_KIND_OPROBIT = 13;
constexpr int EST_KIND_OLOGIT = 14;
// At most this many outcome categories (149 beyond).
constexpr int ORDERED_MAX_CATS = 50;

// mode 1: ordered logit, 0: ordered probit.
int ologit_cmd(int mode);
