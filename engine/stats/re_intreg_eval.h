// Per-panel evaluators of the random-intercept interval-regression model by
// Gauss-Hermite quadrature, plain or adaptive, in the form of the binary and
// count evaluators (re_panel_eval): each adds one panel's weighted log
// likelihood and, unless todo is 0, its gradient and negative Hessian in
// (beta, p_u, p_e) to running accumulators.
//
// sigma_u = |p_u| and sigma_e = |p_e|; derivatives in p carry the sign of p
// (NaN counts as negative). Observations are point (y), left-censored (known
// below y2), right-censored (known above y) or, for any other censoring type,
// interval (y, y2). Only the upper triangle of rows and columns 0..m+1 of H
// is added to. A panel whose node sum is not above XTQ_EVAL_MIN_LIK makes *ll
// system missing and leaves g and H alone, unless p.floor_count is set: then
// the sum is raised to that floor and the count goes up by one.
//
// Needs: the panel evaluator record, the normal kernels, the Break poll.
#pragma once
#include "engine/stats/re_panel_eval.h"

// The observation's log probability at linear index mu and its partial
// derivatives in mu and sigma_e. For an interval whose probability is not
// above XTQ_EVAL_MIN_LIK every derivative is 0.
struct XtqIntregTerms {
    double l, lm, lmm, ls, lss, lms;
};
XtqIntregTerms xtq_intreg_terms(const XtqObs &o, double mu, double sigma_e);

// 0 or the Break code.
int xtq_intreg_eval_plain(const XtqEvalPanel &p, const double *nodes, const double *weights, int n,
                          double pu, double pe, int todo, double *ll, double *g, double *H,
                          int stride);

// Nodes at hh + sqrt(2) shat a_q; shat exactly 1 and hh exactly 0 is the
// plain form. 0 or the Break code.
int xtq_intreg_eval_adapt(const XtqEvalPanel &p, const double *nodes, const double *weights, int n,
                          double pu, double pe, int todo, double shat, double hh, double *ll,
                          double *g, double *H, int stride);
