// cox: Cox proportional-hazards regression by maximum partial likelihood.
//
//   cox timevar [covariates] [if] [in] [weight] [, options]
//
// Ties by breslow (default), efron, exactm (exact marginal) or exactp
// (exact partial); dead(), t0(), strata(); martingale, Schoenfeld and
// efficient score residuals and the baseline survivor, hazard
// contributions and cumulative hazard into new variables; hr shows hazard
// ratios; robust, cluster() and pweights give the sandwich variance of the
// score residuals. Without a variable list the last cox results are shown
// again.
// The results go to e() (b, V, N, ll, ll_0, chi2, ties, ...).
//
// Needs: the parse record and option readers, the dataset, the inversion
// kernels, e() and the estimation header.
#pragma once

int cox_cmd(int mode);
