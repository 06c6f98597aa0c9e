// Dunnett's many-one distribution: the probability that the largest of k
// absolute t statistics comparing k treatments with one control (equal group
// sizes, error variance on df degrees of freedom) is at most x, and its
// inverse.
//
// Gauss-Hermite quadrature over the control mean and, for df up to
// DUNNETT_DF_NORMAL, generalized Gauss-Laguerre quadrature over the variance
// estimate; above it the variance is taken as known. Sums are compensated and
// clamped at 1. The inverse is a secant search from the two-sided t (or
// normal) critical value.
//
// Arguments: k a positive integer, df >= 2 (need not be whole), x or p; an
// invalid argument, an unavailable rule or a search that does not settle
// gives ".". x < 0 gives 0; p = 0 gives 0; p >= 1 gives ".". The order
// arguments of the general forms below DUNNETT_MIN_ORDER mean the defaults.
//
// Needs: normal_cdf, inv_normal_cdf, t_tail_inv, num_lngamma, the quadrature
// rules of num_quadrature.h, the compensated sum of weighted_sums.h.
#pragma once

constexpr double DUNNETT_DF_NORMAL = 322;
constexpr int DUNNETT_LAGUERRE_ORDER = 18;
constexpr int DUNNETT_HERMITE_ORDER = 12;
constexpr int DUNNETT_MIN_ORDER = 3;
constexpr int DUNNETT_SECANT_STEPS = 50;
constexpr double DUNNETT_SECANT_TOL = 0.0001;

double dunnett_cdf(double k, double df, double x, int laguerre_order, int hermite_order);
double invdunnett_general(double k, double df, double p, int laguerre_order, int hermite_order);
double expr_dunnettprob(double k, double df, double x);
double expr_invdunnettprob(double k, double df, double p);
