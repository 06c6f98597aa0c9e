// _tobit and _cnreg: linear regression with normal errors on censored data.
//
//   _tobit [depvar [indepvars]] [if] [in] [weight] [, ll[(#)] ul[(#)]
//          noconstant level(#) nocoef maximisation options]
//   _cnreg depvar [indepvars] ... , censored(varname) [options]
//
// _tobit censors at fixed limits (a bare ll or ul takes the sample minimum
// or maximum of the outcome); _cnreg reads, per observation, a censoring
// variable: negative left-censored, 0 exact, positive right-censored at the
// outcome's value. The coefficients are followed by sigma, named "_se". The
// constant-only fit gives the starting values and e(ll_0). A fit that stops
// without converging returns 430 with e(converged) 0.
//
// Needs: the estimation sample, the maximiser, the estimation header, the
// coefficient table.
#pragma once

constexpr int EST_KIND_TOBIT = 8;
constexpr int EST_KIND_CNREG = 9;

// mode 1: tobit, 0: cnreg.
int tobit_cmd(int mode);
