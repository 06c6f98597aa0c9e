// Starting value of the panel-effect variance of the random-effects binary
// and count models: a coarse search over the intra-panel correlation
// rho = sigma_u^2 / (1 + sigma_u^2), and the _GetRho command around it:
//
//   _GetRho depvar [indepvars] [in], w(var) b(rowvector) rho(scalarname)
//       ivar(var) {probit|logit|poisson|cloglog} [logF(var) avar(var)
//       wvar(var) quad(#) noconstant maximisation options]
//
// The search evaluates the ordinary-rule log likelihood at the linear
// predictor already formed, for rho = 0, 0.1, 0.2, ..., stops at the first
// step that does not raise it (or at 0.75), and returns the rho before the
// last one tried, at least 0.1. _GetRho stores ln(rho/(1 - rho)) in the
// scalar and in the last element of b, whose names become r1.. .
//
// The search reads the record xtq_quad_spec points at (panel identifier,
// panel weight, logF, sign, linear predictor, nodes and weights, n,
// response) over the in range of cmd_parse.
//
// Needs: the panel observation terms, the Gauss-Hermite points, the
// maximisation options, the matrix and scalar stores, the dataset.
#pragma once

#include "engine/stats/ml_options.h"
#include "engine/stats/re_panel_integrands.h"

constexpr double XTRE_RHO_STEP = 0.1;
constexpr double XTRE_RHO_STOP = 0.75;
constexpr double XTRE_RHO_LEAST = 0.1;
constexpr double XTRE_PANEL_FLOOR = 1e-307;
constexpr double XTRE_THETA_AT_ZERO = -14;
// A panel's likelihood vanished at some rho.
constexpr int XTRE_RC_NO_START = 430;

// One panel's ordinary-rule log likelihood at correlation rho with the
// n-point rule (a, w) and log-scale divisor m: 0, or XTRE_RC_NO_START
// (no message) when the node sum is not above XTRE_PANEL_FLOOR.
int xtre_rho_panel_ll(int model, const XtqObs *obs, int nobs, double rho, const double *a,
                      const double *w, int n, double m, double *ll);

// 0, XTRE_RC_NO_START after its message, or the Break code.
int xtre_rho_grid_probit(MaximizeOpts *o, double *rho);
int xtre_rho_grid_logit(MaximizeOpts *o, double *rho);
int xtre_rho_grid_poisson(MaximizeOpts *o, double *rho);
int xtre_rho_grid_cloglog(MaximizeOpts *o, double *rho);

int xtq_getrho_cmd(int mode);
