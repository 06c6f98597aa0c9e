// The regularized incomplete beta ratio I_x(a, b) and its complement by ACM
// TOMS Algorithm 708 (DiDonato and Morris): the entry with its argument
// checks and choice of method, the power series, the series for tiny
// parameters, the finite sum that shifts a parameter by an integer, the
// continued fraction, and the front factors x^a y^b / B(a, b).
//
// The caller passes x and y = 1 - x separately, so that x near 1 keeps its
// precision. beta_ratio's status: 0 computed, 1 a or b negative, 2 a = b =
// 0, 3 x outside [0, 1], 4 y outside [0, 1], 5 x + y differs from 1 by more
// than 3 eps, 6 x = a = 0, 7 y = b = 0; on a failure w = w1 = 0. The helper
// routines do not check their preconditions (beta_ratio guarantees them).
//
// Needs: num_special.h, num_beta_asym.h.
#pragma once
#include <cstdint>

void beta_ratio(const double *a, const double *b, const double *x, const double *y, double *w,
                double *w1, int32_t *ierr);
// The same routine under the name the distribution functions use.
void incomplete_beta_ratio(const double *a, const double *b, const double *x, const double *y, double *w,
                           double *w1, int32_t *ierr);

double ib_tiny_b_series(const double *a, const double *b, const double *x, const double *eps);
double ib_tiny_a_series(const double *a, const double *b, const double *x, const double *eps);
double ib_power_series(const double *a, const double *b, const double *x, const double *eps);
double ib_finite_sum(const double *a, const double *b, const double *x, const double *y, const int32_t *n,
                     const double *eps);
double ib_cont_fraction(const double *a, const double *b, const double *x, const double *y,
                        const double *lambda, const double *eps);
double ib_front_factor(const double *a, const double *b, const double *x, const double *y);
double ib_front_factor_exp(const int32_t *mu, const double *a, const double *b, const double *x,
                           const double *y);
