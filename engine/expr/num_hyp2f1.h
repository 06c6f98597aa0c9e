// The Gauss hypergeometric function 2F1(a, b; c; x) after the Cephes
// routine (power series, the transformations of Abramowitz and Stegun
// 15.3.3, 15.3.6, 15.3.10-12 and the recurrence 15.2.27), for 0 < b < c and
// x <= 1; and the signed gamma function it uses. Any failure, and a result
// whose estimated relative loss of precision exceeds 1e-12, is ".".
//
// Needs: num_lngamma, num_digamma, round_to_unit, safe_exp, safe_pow.
#pragma once

constexpr int HYP2F1_SERIES_TERMS = 10000;

double gauss_hyp2f1(double a, double b, double c, double x);
// loss receives the estimated relative loss of precision.
double gauss_hyp2f1_series(double a, double b, double c, double x, double *loss);
double num_gamma(double x);
