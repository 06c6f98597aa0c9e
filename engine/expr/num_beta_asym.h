// Asymptotic expansions of the incomplete beta ratio (ACM TOMS 708): large a
// with b <= 1, and a and b both large near the mean, plus the incomplete
// gamma ratio for a parameter at most 1 that the first one needs.
//
// Arguments by address, as in the rest of the ratio library; no state.
//
// Needs: the kernels of num_special.h.
#pragma once
#include <cstdint>

// Adds the expansion of I_x(a, b) to *w (a >= 15, b <= 1); *ierr 0 when it
// did, 1 when the expansion cannot be formed (w unchanged).
void ib_asym_large_a(const double *a, const double *b, const double *x, const double *y, double *w,
                     const double *eps, int32_t *ierr);
// I_x(a, b) for a, b >= 15, with lambda = (a + b) y - b >= 0.
double ib_asym_large_ab(const double *a, const double *b, const double *lambda, const double *eps);
// P(a, x) and Q(a, x) for 0 <= a <= 1, given r = e^-x x^a / Gamma(a).
void gamma_ratio_low_a(const double *a, const double *x, const double *r, double *p, double *q,
                       const double *eps);
