// Noncentral beta and F distributions of expressions: the distribution
// functions, upper tail and densities (Poisson mixtures of the central
// forms, summed outward from the term of largest weight), their inverses by
// bisection, and the search for the F noncentrality.
//
// np is the noncentrality in the usual parametrisation (Poisson mean np/2).
// The series stops at the weight bound eps: 1e-10 below version 13, 1e-15
// from 13 on, where the largest noncentrality accepted also grows from 1000
// to 10000 (the tail, the densities and the inverses keep 1000 in every
// version; invnF hands np above 1000 to the library quantile). Forward
// loops and searches poll, and Break gives ".". Every failure is ".".
//
// Needs: ibeta_lower, ibeta_inv, f_cdf, f_tail, f_inv, f_tail_inv
// (num_beta_dist.h), beta_density (num_densities.h), poisson_prob,
// num_lngamma, inv_normal_cdf, safe_exp, safe_ln, safe_pow, num_bisect and
// num_poll_break (num_search.h), bm_ncf_quantile (num_library_dist.h), the
// version in force.
#pragma once

constexpr double NCBETA_EPS_OLD = 1e-10;
constexpr double NCBETA_EPS = 1e-15;
constexpr double NCBETA_NP_MAX_OLD = 1000;
constexpr double NCBETA_NP_MAX = 10000;
// From this version on the tighter bound and the larger np apply.
constexpr int NCBETA_VERSION = 1300;

double ncbeta_series(double a, double b, double np, double x, double eps, double np_max);
// ln Gamma(d + b) - ln Gamma(b) by Stirling's series, for large b.
double lngamma_ratio_series(double d, double b);

double ncbeta_cdf(double a, double b, double np, double x);
double ncbeta_density(double a, double b, double np, double x);
double ncf_cdf(double df1, double df2, double np, double f);
double ncf_tail(double df1, double df2, double np, double f);
double ncf_density(double df1, double df2, double np, double f);

double ncbeta_inv(double a, double b, double np, double p);
double ncf_tail_inv(double df1, double df2, double np, double p);
double ncf_inv(double df1, double df2, double np, double p);
// The np with ncf_cdf(df1, df2, np, f) = p.
double ncf_noncentrality(double df1, double df2, double f, double p);
// The search itself, on arguments the caller has checked.
double ncf_noncentrality_solve(double df1, double df2, double f, double p);
// The solvers of earlier versions (_invnibeta_old, _invnFtail_old).
double ncbeta_inv_old(double a, double b, double np, double p);
double ncf_tail_inv_old(double df1, double df2, double np, double p);
