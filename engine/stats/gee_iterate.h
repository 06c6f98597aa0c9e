// One iteration of a generalized estimating equations fit, for the GEE
// programs:
//
//   _GEEBT [varlist], mui(var) N(var) by(var) wvar(var) depv(var) xx(name)
//       xy(name) b1(name) R(name) n(#) [t(var) score(var) phi(name) robust fwt]
//
// The link, family, correlation structure, k, power and constant come from
// the globals S_X_link, S_X_mvar, S_X_corr, S_X_nba, S_X_pow and S_X_con.
// mui holds the linear predictor on entry and the mean afterwards. Over the
// panels (runs of equal by() values in stored order) it accumulates
// xx = sum X'W R^-1 X and xy = sum X' R^-1 W z of the standardized model
// (the caller solves for the next b1); with phi() it accumulates the scale
// into that scalar, the sandwich middle sum into xy and the bread into xx,
// and with score() writes each observation's score. A non-finite mean or
// derivative fails with "estimates diverging" (430). The regressors are
// plain variables.
//
// Needs: the option readers, the matrix store and scalars, the globals,
// the sweep inverse, the dataset.
#pragma once

int gee_bt_cmd(int mode);
