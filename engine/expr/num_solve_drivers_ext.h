// The further parameter-solving distribution drivers: gamma, chi-squared,
// noncentral chi-squared, F, noncentral F, beta and binomial, on the scheme
// of num_solve_drivers.h (which = 1: p and q from the rest; another selector
// names the one argument or parameter to find from p, or q when q < p).
//
// All arguments by address: which, p, q, the argument(s) and parameters,
// then status and bound. status 0: the target is computed; -1: selector out
// of range (bound 1 below, the last selector above); -k: argument k (p is
// the 2nd) out of range, bound the end crossed; 1 or 2: the answer lies
// below or above the searched range, bound that end, the target at the last
// value tried; 3: p + q differs from 1 by more than 3 eps; 4: the same for
// x + y (beta) or pr + ompr (binomial); 10: the distribution function or the
// gamma inverse reported an error. On an argument error nothing but status
// and bound is written. The noncentral drivers read q nowhere (their
// selector 1 still writes it). Nothing is printed; no state survives a call.
//
// solve_gamma's scale multiplies the argument: the distribution function at
// x is P(shape, x * scale). Finding scale needs x > 0 (status -4, bound 0).
// solve_binomial's search for s starts at 5, or at xn when xn is smaller.
//
// Needs: num_cum_dists.h, num_root_find.h, gamma_ratio (num_gamma_ratio.h),
// machine_double_const (num_solve_drivers.h).
#pragma once
#include <cstdint>

void solve_gamma(const int32_t *which, double *p, double *q, double *x, double *shape, double *scale,
                 int32_t *status, double *bound);
void solve_chi2(const int32_t *which, double *p, double *q, double *x, double *df, int32_t *status, double *bound);
void solve_noncentral_chi2(const int32_t *which, double *p, double *q, double *x, double *df, double *pnonc,
                           int32_t *status, double *bound);
void solve_f(const int32_t *which, double *p, double *q, double *f, double *dfn, double *dfd, int32_t *status,
             double *bound);
void solve_noncentral_f(const int32_t *which, double *p, double *q, double *f, double *dfn, double *dfd,
                        double *pnonc, int32_t *status, double *bound);
void solve_beta(const int32_t *which, double *p, double *q, double *x, double *y, double *a, double *b,
                int32_t *status, double *bound);
void solve_binomial(const int32_t *which, double *p, double *q, double *s, double *xn, double *pr, double *ompr,
                    int32_t *status, double *bound);
