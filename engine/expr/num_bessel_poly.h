// Logarithm of the Bessel polynomial y_(n-1)(x) and its first and second
// logarithmic derivatives in x, by the three-term recurrence. x >= 0 and
// 0 <= n <= 65536 (n truncated); anything else, or a missing argument,
// gives ".". Degree 0 (n < 2) gives 0.
//
// Needs: safe_ln.
#pragma once

constexpr double BESSEL_POLY_N_MAX = 65536;

double bessel_poly_ln(double x, double n);
double bessel_poly_dln(double x, double n);
double bessel_poly_d2ln(double x, double n);
