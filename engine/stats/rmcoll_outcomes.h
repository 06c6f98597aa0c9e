// The outcome tables that _rmcoll returns for multinomial and ordered
// models: the outcomes (or categories) of the dependent variable over the
// estimation sample with their weighted frequencies, and from them the
// constant-only model the estimator starts from.
//
// - multinomial: r(k_out), r(baseout), r(ibaseout), r(ll_0), r(out) (the
//   outcome values) and r(b0) (ln(f_j/f_base) of each other outcome, named
//   eq1:_cons, eq2:_cons ...); the base is the most frequent outcome (the
//   lowest of a tie) unless given;
// - ordered: r(k_cat), r(ll_0), r(cat) and r(b0), the starting cut points
//   (inverse logit or normal of the cumulative proportions, named
//   cut1:_cons, ...).
//
// Needs: the estimation sample, r() results, the matrix store and stripes.
#pragma once

#include "engine/stats/est_sample.h"

// base: the base outcome, system missing for the most frequent one;
// n_columns the regressors and constant of one equation. 0; 2001 for fewer
// than 2 observations, 148 for fewer than 2 outcomes, 111 for a base that
// is not an outcome, 908 when the equations do not fit matsize, 950.
int rmcoll_mlogit_table(const EstSample &s, double base, bool has_cons, int n_columns);

// 0; 2001, 148 (too few categories), 908 when the categories and the
// variables do not fit matsize, 950.
int rmcoll_ologit_table(const EstSample &s, bool probit);
