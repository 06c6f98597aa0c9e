// Predictions after the likelihood estimators whose coefficient vectors
// end in ancillary parameters (cutpoints, sigma):
//
//   predict [type] newvar [if] [in] [, pr outcome(value|#n) xb stdp nooffset]
//
// After ologit and oprobit, pr (the default) is the probability of one
// outcome, the first unless outcome() names another by its value or as #n.
// After tobit and cnreg, xb is the default and pr is not offered. xb and
// stdp are the linear prediction (ancillary parameters left out) and its
// standard error.
//
// Needs: the posted results of those estimators, the normal and logistic
// distribution functions.
#pragma once

// Called by _predict when the last estimates are of one of those models; the
// command line is the rest of _predict's.
int ancillary_predict_cmd();
