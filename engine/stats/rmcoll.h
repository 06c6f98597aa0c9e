// _rmcoll: the collinearity check that estimators written in the command
// language run before they fit.
//
//   _rmcoll varlist [if] [in] [weight] [, noconstant collinear forcedrop
//           logit probit asis ologit oprobit mlogit baseoutcome(#)
//           touse(byte var)]
//
// A variable that is a linear combination of the constant and earlier
// variables gets a note and is returned marked "o." in r(varlist), or left
// out of it with forcedrop; r(k_omitted) counts them (collinear keeps
// them). With a model option the first variable is the outcome. logit and
// probit: perfect predictors are dropped first (unless asis), and the
// constant-only start r(b0), the outcome counts r(n0), r(n1), the rules
// r(rules) and the means r(mns) are returned; ologit, oprobit and mlogit
// return the outcome table of their constant-only model. touse() gets 0
// at the in-range observations that are not in the sample.
//
// Needs: the estimation sample, the perfect-prediction rules, r() results.
#pragma once

int rmcoll_cmd(int mode);
