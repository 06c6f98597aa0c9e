// Noncentral t and chi-squared distribution functions of expressions, with
// the searches for the noncentrality parameter.
//
// The current functions check their domains and call the library wrappers
// (num_library_dist.h); the noncentrality searches scan a grid and refine a
// sign change by Illinois false position. The *_old kernels are the forms of
// earlier versions (below 13): a Poisson-mixture series for whole degrees
// of freedom (at most 200) and np <= 1000, with bisection searches that poll
// and stop on Break. Arguments in the user's order; every failure is ".".
//
// Needs: the chi-squared kernels (num_gamma_dist.h), chi2_tail_old
// (num_gamma_deriv.h), t_inv (num_beta_dist.h), round_to_unit, safe_exp,
// num_poll_break.
#pragma once

double nt_cdf(double df, double np, double t);
double nt_tail(double df, double np, double t);
double nt_den(double df, double np, double t);
double nt_inv(double df, double np, double p);
double nt_tail_inv(double df, double np, double p);
double nt_noncentrality(double df, double t, double p);

double nchi2_cdf(double df, double np, double x);
double nchi2_tail(double df, double np, double x);
double nchi2_den(double df, double np, double x);
double nchi2_inv(double df, double np, double p);
double nchi2_tail_inv(double df, double np, double p);
double nchi2_noncentrality(double df, double x, double p);

double nchi2_series(double df, double np, double x);
double nchi2_cdf_old(double df, double np, double x);
double nchi2_inv_old(double df, double np, double p);
double nchi2_noncentrality_old(double df, double x, double p);
double npnchi_legacy(double df, double x, double p);
double invnchi2_legacy(double df, double np, double p);
