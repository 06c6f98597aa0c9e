// _rmcoll: the collinearity check that estimators written in the command
// language run before they fit.
//
//   _rmcoll varlist [if] [in] [weight] [, noconstant forcedrop logit probit]
//
// A variable that is a linear combination of the constant and earlier
// variables gets a note and is returned marked "o." in r(varlist), or left
// out of it with forcedrop; r(k_omitted) counts them. With logit or probit the first
// variable is the outcome: perfect predictors are dropped first, and the
// constant-only start r(b0) and the outcome counts r(n0), r(n1) are
// returned.
//
// Needs: the estimation sample, the perfect-prediction rules, r() results.
#pragma once

int rmcoll_cmd(int mode);
