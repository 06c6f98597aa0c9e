// Log-gamma, digamma and trigamma kernels of lngamma(), digamma() and
// trigamma(), shared by every kernel that needs them.
//
// Pure functions of one double; poles, missing arguments and arguments out
// of range give "." (an extended missing argument does not keep its letter).
// num_lngamma is ln|Gamma(x)| by the Cephes log-gamma routine (Stirling above
// 13, a rational form on [2, 3] with recurrence below, reflection below -34);
// digamma and trigamma use reflection, a zeta series near 1, recurrence and
// the asymptotic series, with coefficients cut to fixed digits.
//
// Needs: poly_eval (num_poly.h), trunc_double (num_round.h), safe_tan,
// safe_sin and safe_ln (math_kernels.h).
#pragma once

double num_lngamma(double x);
double num_digamma(double x);
double num_trigamma(double x);

// ln(x!) for a non-negative integer x (within a relative 1e-5); else missing.
double lnfactorial(double x);
