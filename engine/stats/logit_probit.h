// _logit and _probit: binary-outcome models fitted by maximum likelihood.
//
//   _logit  [depvar [indepvars]] [if] [in] [weight] [, or noconstant robust
//           cluster(varname) score(newvar) offset(varname) level(#) nocoef
//           asis maximisation options]
//   _probit (the same without or)
//
// The outcome is 0 (failure) or any other nonmissing value (success).
// Collinear regressors are dropped with a note; an observation whose linear
// predictor lies beyond the bound (18 logit, 6 probit) on the side of its
// outcome is completely determined and leaves the likelihood (it is counted
// in e(N_cdf) or e(N_cds)). The iteration log, the header with the model
// test (likelihood ratio, or Wald under robust variance or an offset) and
// the coefficient table are printed; score() keeps each sample
// observation's derivative of its log likelihood by the linear predictor
// (0 for a completely determined one). e(converged) is 0 whenever the
// maximiser stopped without converging. Without a variable list the last
// fit of the same command is shown again.
//
// Needs: the estimation sample, the maximiser, the robust variance, the
// Wald test of the model, the estimation header, the coefficient table.
#pragma once

// mode 1: logit, 0: probit.
int logit_cmd(int mode);
