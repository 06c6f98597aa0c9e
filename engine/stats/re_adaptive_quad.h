// Adaptive quadrature set-up of the random-effects family: per panel, the
// mode of the panel integrand and a scale from its curvature there, and
// the _GetAdap command that writes them into two variables:
//
//   _GetAdap depvar [depvar2] indepvars [in], shat(var) hh(var) ivar(var)
//       b(rowvector) {probit|logit|cloglog|poisson|intreg cvar(var)}
//       [logF(var) offset(var) noconstant]
//
// b holds the slopes in list order, the constant unless noconstant, then
// ln(sigma_u^2) (intreg: sigma_u and sigma_e). A panel is a run of adjacent
// observations with equal identifiers. A search that fails leaves the
// ordinary rule: hh = 0, shat = 1.
//
// Needs: the panel integrands, the parse record and option readers, the
// matrix store, the dataset store.
#pragma once

#include "engine/stats/re_panel_integrands.h"

constexpr int XTQ_GRID_HALF_WIDTH = 15;
constexpr int XTQ_WIDEN_STEPS = 11;
constexpr int XTQ_BISECTIONS = 11;
constexpr double XTQ_STEP_MIN = 1e-7;
constexpr double XTQ_SHAT_MIN = 1e-6;

// Writes p->hh and p->shat from p's integrand routines: 0 or Break.
int xtq_adapt_mode(XtqPanel *p);

int getadap_cmd(int mode);
