// _mlogit: multinomial logistic regression.
//
//   _mlogit [depvar [indepvars]] [if] [in] [weight] [, baseoutcome(#)
//           rrr robust cluster(varname) noconstant constraints(numlist)
//           level(#) notable collinear maximisation options]
//
// The distinct values of the outcome (at most 50) are the outcomes; one of
// them is the base (the most frequent, the lowest value among equally
// frequent ones, unless baseoutcome() names it), and every other outcome
// has an equation of the regressors' coefficients and a constant, named by
// its value label or value. The starting point is the constant-only
// maximum, whose log likelihood is e(ll_0). constraints() fixes linear
// combinations of the coefficients by maximising over the free directions
// only. Without a variable list the last fit is shown again.
//
// The posted results add to those of the other likelihood estimators the
// matrices "_bv" (the non-base outcome values, then the base value) and
// e(out), and e(k_out), e(baseout), e(ibaseout), e(eqnames).
//
// Needs: the estimation sample, the maximiser, the Wald test, the defined
// constraints, the estimation header, the coefficient table.
#pragma once

constexpr int EST_KIND_MLOGIT = 10;
// At most this many outcomes (149 beyond).
constexpr int MLOGIT_MAX_OUTCOMES = 50;

int mlogit_cmd(int mode);
