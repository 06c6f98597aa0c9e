// One-line numeric routines shared by the incomplete beta and gamma library
// and the rest of the engine: absolute value and sign transfer, minimum and
// maximum, truncating conversions, the integer remainder, a Horner
// evaluator with the constant term first, and the AS 70 starting value for
// the inverse of Phi.
//
// None reports errors; their limits are the caller's to keep (int_mod needs
// b != 0, dbl_to_int and dbl_trunc an x in the int range,
// normal_quantile_start 0 < p < 1). NaN handling follows the comparisons
// as written (dbl_min(NaN, 1) is 1, dbl_max(NaN, 1) is NaN).
#pragma once
#include <cstdint>

double dbl_abs(double x);
double dbl_sign_transfer(double a, double b);
double dbl_min(double a, double b);
double dbl_max(double a, double b);
int32_t dbl_to_int(double x);
double dbl_trunc(double x);
int32_t int_mod(int32_t a, int32_t b);
// c[0] + c[1] x + ... + c[n-1] x^(n-1); n >= 1.
double poly_horner(const double *c, const int32_t *n, const double *x);
double normal_quantile_start(const double *p);
