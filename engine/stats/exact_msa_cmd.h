// The exact conditional distribution behind exact logistic and Poisson
// regression:
//
//   _exact_msa depvar covariates [fweight] [in] , f(newvar) [condcons
//       group(var) condvars(varlist) poisson exposure(var) eps(scalar)
//       nolog memory(#) blocksize(#) hashsize(#)]
//
// enumerates, observation by observation, every attainable vector of the
// sufficient statistics Σ y·x of the covariates with its frequency (the
// weighted number of outcome configurations producing it), keeping only
// configurations that meet the conditioning constraints: the total of y
// within each group (or overall with condcons) and the observed totals of
// the condvars() covariates. The dataset in memory is then replaced by the
// distribution: the frequency in f() and one variable per covariate, one
// observation per attainable vector. r(yx) holds the observed statistics,
// r(n) the frequency of the observed point, r(N) the weight total, r(sy)
// the total of y (r(gsy), r(gn) per group; r(scale) when the logistic
// frequencies are left scaled). A failure leaves the data untouched.
//
// Needs: the enumeration network (exact_network.h) and its frequency
// factors (exact_weights.h), the parse record, the dataset store, r().
#pragma once

int exact_msa_cmd(int mode);
