// Double-precision special-function kernels of the incomplete beta and
// gamma ratios (those published with ACM TOMS Algorithm 708, with their
// coefficients and thresholds): machine constants, exponential and
// logarithm forms that stay accurate near 0 or 1, 1/Gamma(1 + a) - 1, the
// log-gamma family, ln B(a, b), digamma and erf.
//
// Arguments by address, as in the rest of the ratio library. Pure functions
// with no error reports; outside the stated ranges the rational forms lose
// accuracy silently, and the callers keep to the ranges.
#pragma once
#include <cstdint>

// 1 base of ints (2), 2 int digits (31), 3 largest int, 4 float base (2),
// 5 single digits (24), 6 least single exponent (-125), 7 largest single
// exponent (128), 8 double digits (53), 9 least double exponent (-1021),
// 10 largest double exponent (1024).
int32_t machine_int_const(int32_t i);
// Largest w with e^w finite (l = 0), or most negative w with e^w nonzero.
double sf_exp_arg_limit(const int32_t *l);
double sf_exp_sum(const int32_t *mu, const double *x);        // e^(mu + x)
double sf_log1p(const double *a);                             // ln(1 + a)
double sf_expm1(const double *x);                             // e^x - 1
double sf_x_minus_log1p(const double *x);                     // x - ln(1 + x)
double sf_xm1_minus_log(const double *x);                     // x - 1 - ln x
double sf_inv_gamma_1p_m1(const double *a);                   // 1/Gamma(a+1) - 1, -0.5 <= a <= 1.5
double sf_log_gamma_1p(const double *a);                      // ln Gamma(1 + a), -0.2 <= a <= 1.25
double sf_log_gamma(const double *a);                         // ln Gamma(a), a > 0
double sf_log_gamma_sum(const double *a, const double *b);    // ln Gamma(a + b), a, b in [1, 2]
double sf_log_gamma_quot(const double *a, const double *b);   // ln(Gamma(b)/Gamma(a + b)), b >= 8
double sf_beta_corr(const double *a0, const double *b0);      // a, b >= 8
double sf_log_beta(const double *a0, const double *b0);       // ln B(a, b)
double sf_digamma(const double *x);                           // 0 at the poles
double sf_erf(const double *x);
// erfc(x) for kind 0, e^(x^2) erfc(x) otherwise.
double erfc_scaled(const int32_t *kind, const double *x);

// a x ((s/6 - 1/(2(a+2))) x + 1/(a+1)) with s the series x/(a+3) - ... summed
// until a term is below tol: the small-x part of the incomplete gamma ratio
// for small a.
double sf_gamma_small_x_series(double a, double x, double tol);
