// The regularized incomplete gamma ratios P(a, x) and Q(a, x) = 1 - P by
// ACM TOMS Algorithm 654 (DiDonato and Morris), with its companions Gamma(a)
// and the factor x^a e^-x / Gamma(a). erfc_scaled lives in num_special.h.
//
// gamma_ratio writes both ratios (one computed, the other 0.5 + (0.5 -
// first)); on an invalid argument (a < 0, x < 0, a = x = 0) or when the
// result cannot be determined (huge a with x within 2 eps of a) it stores
// exactly 2 in *p and leaves *q alone: callers test for 2. Selector 0 asks
// for about 14 significant digits, 1 for 6, anything else 3.
//
// Needs: the kernels of num_special.h.
#pragma once
#include <cstdint>

#include "engine/expr/num_special.h"

void gamma_ratio(const double *a, const double *x, double *p, double *q, const int32_t *selector);
// The same routine under the name its callers in the distribution functions
// use.
void incomplete_gamma_ratio(const double *a, const double *x, double *p, double *q, const int32_t *ind);
// Gamma(a); 0 when it cannot be formed (a = 0, a negative integer,
// |a| >= 1000, overflow).
double gamma_fn(const double *a);
// x^a e^-x / Gamma(a) for a > 0, x >= 0.
double gamma_prefactor(const double *a, const double *x);
