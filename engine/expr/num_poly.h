// Horner evaluation of polynomials with the highest power's coefficient
// first; every step is rounded to double.
#pragma once

// ((coef[0] x + coef[1]) x + ...) x + coef[n]: n + 1 coefficients.
double poly_eval(double x, const double *coef, int n);
// ((x + coef[0]) x + coef[1]) x + ... + coef[n-1]: leading 1 implied.
double poly_eval_monic(double x, const double *coef, int n);
