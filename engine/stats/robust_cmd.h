// _ROBUST scorevars [weight] [if] [in] [, strata(v) psu(v) cluster(v)
//   fpc(v) subpop(v) minus(#) zeroweight variance(D) vsrs(name) srssubpop
//   nofatal]
//
// Replaces a variance matrix by its linearized form (robust_design.h): D is
// the named symmetric matrix of variance(), else the variance of results
// posted with ereturn post; one score variable per equation of D's column
// names, whose names give the columns' variables. On success D (or e(V),
// then with e(vcetype) Robust and e(clustvar), e(N_clust) for a PSU
// variable) is replaced, vsrs() receives the simple-random-sampling
// variance with D's names, and r(N), r(N_strata), r(N_clust), r(sum_w) and
// with subpop() r(N_sub), r(sum_wsub) describe the design. Weights without
// a kind are probability weights. On failure nothing changes.
//
// Needs: the parse record, the matrix store and stripes, e() and r().
#pragma once

constexpr int ROBUST_SCORES_MAX = 200;

int robust_cmd(int mode);
