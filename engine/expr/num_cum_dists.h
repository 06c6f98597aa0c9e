// The distribution functions that the further parameter-solving drivers
// evaluate while they search: central F, chi-squared, beta and binomial (thin
// reductions to beta_ratio and gamma_ratio), the noncentral F and noncentral
// chi-squared as Poisson mixtures summed outward from the largest weight,
// the log-gamma those sums use, and the inverse of the incomplete gamma
// ratio (ACM TOMS Algorithm 654, DiDonato and Morris).
//
// Arguments by address. Each distribution function writes cum = P(X <= x)
// and ccum = P(X > x) from one evaluation, so the pair is consistent.
// Nothing reports an error; when gamma_ratio rejects its arguments the
// chi-squared functions pass its 2.0 on in both members, which the drivers
// test for. No state survives a call.
//
// gamma_ratio_inverse: x with P(a, x) = p and Q(a, x) = q; x0 > 0 is taken as
// the start, otherwise the routine forms its own. ierr: the number of
// iteration steps (0 for a closed form or a starting formula); -2 a <= 0;
// -3 the start for a < 1 underflows; -4 p + q differs from 1 by more than
// eps; -6 no convergence in 20 steps; -7 a step gave x <= 0; -8 the accuracy
// of x cannot be assured. With -2, -3 and -4 x is 0.
//
// Needs: beta_ratio (num_beta_ratio.h), gamma_ratio, gamma_fn and
// gamma_prefactor (num_gamma_ratio.h), the kernels of num_special.h.
#pragma once
#include <cstdint>

void cum_f(const double *f, const double *dfn, const double *dfd, double *cum, double *ccum);
void cum_chi2(const double *x, const double *df, double *cum, double *ccum);
void cum_beta(const double *x, const double *y, const double *a, const double *b, double *cum, double *ccum);
// P(S <= s) for S binomial with xn trials, success probability pr, ompr = 1 - pr.
void cum_binomial(const double *s, const double *xn, const double *pr, const double *ompr, double *cum,
                  double *ccum);
void cum_noncentral_f(const double *f, const double *dfn, const double *dfd, const double *pnonc, double *cum,
                      double *ccum);
void cum_noncentral_chi2(const double *x, const double *df, const double *pnonc, double *cum, double *ccum);
// ln Gamma(x) for x > 0, by a rational form on [2, 3] and Stirling's series.
double sf_log_gamma_poly(const double *x);
void gamma_ratio_inverse(const double *a, double *x, const double *x0, const double *p, const double *q,
                         int32_t *ierr);
