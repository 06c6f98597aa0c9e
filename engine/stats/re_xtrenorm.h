// _XTRENORM: maximum-likelihood fit of a panel model with one normal random
// intercept per panel, for the estimation programs that prepare its data:
//
//   _XTRENORM depvar [depvar2] [indepvars] [in], i(var) w(var) b(name)
//       {probit|logit|cloglog|poisson|regress|intreg cvar(var)}
//       [quad(#) ll_0(#) noconstant norefine nodisplay level(#)
//        maximisation options]
//
// Panels are runs of equal i() values over the in range, each weighted by
// w() at its first observation; b() holds the starting values: the
// coefficients (constant last), then ln sigma_u^2 ("_atanrho", held within
// [-14, 14]) for the binary and count models, or p_u and p_e ("_lnsigu",
// "_lnsige", whose absolute values are sigma_u and sigma_e) for regress
// and intreg (bounds y1 y2 first, cvar(): 1 point, 2 at most y2, 3 at least
// y1, else between; rounded). The binary and count models integrate the
// intercept out by quad()-point Gauss-Hermite quadrature (default 8) and,
// with refine, first search the starting correlation; regress has a closed
// form. A panel whose likelihood underflows counts in e(N_cd). A missing
// response of regress, or a missing bound that an intreg observation's type
// uses, is refused with 416.
//
// Posts e(b), e(V), e(sample), e(N), e(ll), e(chi2) (Wald, or LR against
// ll_0()), e(df_m), e(ic), e(converged), e(cmd) ("xtprobit", "xtlogit",
// "xtclog", "xtpoiss", "xtreg", "xtintreg") and e(depvar).
//
// Needs: the panel evaluators and kernels, the starting correlation search,
// the Gauss-Hermite rule, the maximiser, the estimation posting.
#pragma once

constexpr int EST_KIND_XTRENORM = 23;
constexpr int XTRE_DEFAULT_POINTS = 8;
constexpr double XTRE_THETA_BOUND = 14;

int xtrenorm_cmd(int mode);
