// Per-panel evaluators of the random-intercept binary and count models by
// Gauss-Hermite quadrature, plain or adaptive (nodes placed at the panel's
// location hh and scale shat): each adds one panel's weighted log likelihood
// and, unless todo is 0, its gradient and negative Hessian in (beta, theta),
// theta = ln sigma_u^2, to running accumulators.
//
// The panel is held in arrays (observations in row order; the regressors of
// the m betas row-major, nobs x m). The rule is for the weight exp(-a^2).
// Only the upper triangle H[j][l], l >= j, of rows and columns 0..m is added
// to; the caller mirrors it. On a panel whose likelihood overflows or
// underflows (node factor at system missing, or node sum not above
// XTQ_EVAL_MIN_LIK) *ll becomes system missing and g, H are left untouched;
// with floor_count set, a node sum not above the floor is raised to it
// instead (no derivatives) and the count goes up by one.
//
// Needs: the observation terms of re_panel_integrands, the safe elementary
// functions, the Break poll.
#pragma once
#include "engine/stats/re_panel_integrands.h"

constexpr double XTQ_EVAL_MIN_LIK = 1e-307;

struct XtqEvalPanel {
    int model = XTQ_PROBIT;
    const XtqObs *obs = nullptr;
    int nobs = 0;
    const double *x = nullptr; // nobs x m regressors, row-major
    int m = 0;                 // number of betas; theta is coefficient m
    double weight = 1;         // panel weight M
    double logscale = 0;       // panel log scale (logF), 0 when absent
    int *floor_count = nullptr;
};

// 0 or the Break code.
int xtq_panel_eval_plain(const XtqEvalPanel &p, const double *nodes, const double *weights, int n,
                         double theta, int todo, double *ll, double *g, double *H, int stride);

// Nodes at hh + sqrt(2) shat a_q. shat exactly 1 and hh exactly 0 is the
// plain form. 0 or the Break code.
int xtq_panel_eval_adapt(const XtqEvalPanel &p, const double *nodes, const double *weights, int n,
                         double theta, int todo, double shat, double hh, double *ll, double *g,
                         double *H, int stride);
