// Noncentral beta and F distribution functions of expressions, over the
// library wrappers (num_library_dist.h), with the search for the F
// noncentrality parameter.
//
// Shapes and degrees of freedom must be positive and at most 1e10, the
// noncentrality in [0, 10000]; a point below the support gives 0 for the
// distribution function and the density (1 for a tail), above it 1 (0).
// Quantiles take p in [0, 1]. The _old entries of earlier versions are the
// current computations under their old names. Every failure is ".".
#pragma once

constexpr double NONCENTRAL_SHAPE_MAX = 1e10;
constexpr double NONCENTRAL_NP_MAX = 10000;

double nbeta_density(double a, double b, double np, double x);
double nbeta_cdf(double a, double b, double np, double x);
double nbeta_inv(double a, double b, double np, double p);
double nbeta_inv_old(double a, double b, double np, double p);

double nF_density(double df1, double df2, double np, double f);
double nF_cdf(double df1, double df2, double np, double f);
double nF_tail(double df1, double df2, double np, double f);
double nF_inv(double df1, double df2, double np, double p);
double nF_tail_inv(double df1, double df2, double np, double p);
double nF_tail_inv_old(double df1, double df2, double np, double p);
// The np with nF(df1, df2, np, f) = p.
double nF_noncentrality(double df1, double df2, double f, double p);
