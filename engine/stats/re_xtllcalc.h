// _XTLLCalc: one evaluation of a random-intercept panel log likelihood with
// its gradient and negative Hessian, for the estimation programs:
//
//   _XTLLCalc depvar [indepvars] [in], xbeta(v) w(v) lnf(v) ivar(v) b(name)
//       g(name) negH(name) {probit|logit|cloglog|poisson|intreg cvar(v)}
//       [noadapt shat(v)
//       hh(v) madapt logF(v) quad(#) todo(#) noconstant avar(v) wvar(v)
//       ll_0(#)]
//
// intreg takes the lower and upper bounds as the first two variables and
// ends b() with p_u and p_e, whose absolute values are the standard
// deviations of the random intercept and of the observation error.
//
// lnf() gets, on each panel's last observation, the running total of the
// weighted panel log likelihoods (0 elsewhere in the panel); g() (1 x k) and
// negH() (k x k) are named like b(). Panels are runs of equal ivar().
// madapt first moves each panel's shat() and hh() to its posterior mean and
// standard deviation.
//
// Needs: the panel evaluators, the Gauss-Hermite rule, the option readers,
// the matrix store and stripes, the dataset store.
#pragma once

int xtllcalc_cmd(int mode);
