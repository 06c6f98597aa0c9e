// The random-intercept linear regression's panel likelihood, in closed
// form: y_t = xb_t + u + e_t with u ~ N(0, sigma_u^2), e_t ~ N(0, sigma_e^2),
// so the panel's responses are jointly normal with covariance
// sigma_e^2 I + sigma_u^2 J. sigma_u = |p_u|, sigma_e = |p_e|; derivatives
// in p carry the sign of p.
//
// The panel comes as in re_panel_eval (obs[t].y the response, obs[t].xb the
// linear predictor, x the nobs x m regressors of the betas). The kernel adds
// the weighted log likelihood to *ll and, unless todo is 0, its gradient in
// (beta, p_u, p_e) to g and minus its Hessian to the upper triangle of H
// (rows and columns 0..m+1). No quadrature, no floor.
//
// Needs: the panel evaluator record.
#pragma once
#include "engine/stats/re_panel_eval.h"

void re_ll_regress_panel(const XtqEvalPanel &p, double pu, double pe, int todo, double *ll,
                         double *g, double *H, int stride);
