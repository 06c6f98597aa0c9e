// _clogit: conditional (fixed-effects) logistic regression for grouped
// data.
//
//   _clogit depvar [indepvars] [if] [in] [weight], group(varname)
//           [or level(#) nowarn nodisplay offset(varname) maximisation
//           options]
//
// strata() names the group variable too. Only fweights and iweights are
// allowed, and a weight must be the same within a group. Groups whose
// outcome (zero or not) does not vary carry no information and are
// dropped with a note, and so are regressors (and an offset) that do not
// vary within any kept group. The fit starts at zero; e(ll_0) is the log
// likelihood there. Without a variable list the last fit is shown again.
//
// Needs: the estimation sample, the conditional likelihood, the maximiser,
// the estimation header, the coefficient table.
#pragma once

constexpr int EST_KIND_CLOGIT = 6;

int clogit_cmd(int mode);
