// Parameter-solving distribution drivers: each member computes any one of
// a distribution's quantities from the others (which = 1: both tails p and
// q; other selectors: the argument or one parameter), solving cumulative =
// p (or ccum = q, whichever tail is smaller) with the root finders of
// num_root_find.h, or for the normal in closed form.
//
// All arguments by address: which, p, q, the argument and the parameters,
// then status and bound. status 0: computed; -k: argument k (the selector
// is 1) out of range, bound the limit it broke; 1 or 2: the solution lies
// below or above the searched range, bound that end; 3: p + q differs from
// 1 by more than 3 eps (bound 0 when p + q < 0, else 1); 4: the same for a
// second complementary pair. Nothing is printed.
//
// Needs: num_root_find.h, num_driver_cum.h.
#pragma once
#include <cstdint>

// 1 (or less): 2^-52; 2: 2^-1022; 3 (or more): the largest finite double.
double machine_double_const(const int32_t *i);

void solve_negative_binomial(const int32_t *which, double *p, double *q, double *s, double *xn, double *pr,
                             double *ompr, int32_t *status, double *bound);
void solve_t(const int32_t *which, double *p, double *q, double *t, double *df, int32_t *status, double *bound);
void solve_poisson(const int32_t *which, double *p, double *q, double *s, double *xlam, int32_t *status,
                   double *bound);
void solve_noncentral_t(const int32_t *which, double *p, double *q, double *t, double *df, double *pnonc,
                        int32_t *status, double *bound);
void solve_normal(const int32_t *which, double *p, double *q, double *x, double *mean, double *sd,
                  int32_t *status, double *bound);
